#pragma once

// A small VST3 host made from the SDK's hosting sources: it loads a bundle the way a DAW
// does and drives its component and controller through the VST3 interfaces only.

#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h"
#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <memory>
#include <string>
#include <vector>

namespace vst3host
{
    using namespace Steinberg;

    /** One parameter's queue of value changes within a block. */
    class ParamValueQueue final : public U::Implements<U::Directly<Vst::IParamValueQueue>>
    {
    public:
        explicit ParamValueQueue (Vst::ParamID idIn) : id (idIn) {}

        Vst::ParamID PLUGIN_API getParameterId() override { return id; }
        int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
        tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override;

    private:
        Vst::ParamID id;
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    class ParameterChanges final : public U::Implements<U::Directly<Vst::IParameterChanges>>
    {
    public:
        int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;

        void set (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset = 0);
        void clear() { queues.clear(); }

    private:
        std::vector<IPtr<ParamValueQueue>> queues;
    };

    class EventList final : public U::Implements<U::Directly<Vst::IEventList>>
    {
    public:
        int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
        tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override;
        tresult PLUGIN_API addEvent (Vst::Event& e) override;

        std::vector<Vst::Event> events;
    };

    class ComponentHandler final : public U::Implements<U::Directly<Vst::IComponentHandler>>
    {
    public:
        tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
        tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
        tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
    };

    /** The loaded bundle: module, factory and host context, shared by all instances. */
    struct Bundle
    {
        static Bundle& get();

        VST3::Hosting::Module::Ptr module;
        std::string loadError;
        IPtr<Vst::HostApplication> hostApplication;
    };

    /** One plug-in instance: component, processor and controller, connected like a DAW connects them. */
    class PluginInstance
    {
    public:
        explicit PluginInstance (const VST3::UID& componentClass);
        ~PluginInstance();

        bool isValid() const { return component != nullptr && processor != nullptr && controller != nullptr; }

        bool setArrangement (Vst::SpeakerArrangement in, Vst::SpeakerArrangement out);
        bool start (double sampleRate, int maxBlockSize);
        void stop();

        /** Processes one block; inputs.size() and outputs.size() give the channel counts. */
        tresult process (std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int numSamples,
                         ParameterChanges* parameterChanges = nullptr, EventList* inEvents = nullptr, EventList* outEvents = nullptr);

        /** Processes one block on buffers the caller lays out: the input and the output bus pass
            numInputs and numOutputs channels, whatever arrangement was agreed. */
        tresult process (float** inputs, int numInputs, float** outputs, int numOutputs, int numSamples,
                         ParameterChanges* parameterChanges = nullptr, EventList* inEvents = nullptr, EventList* outEvents = nullptr);

        /** Heap allocations and blocking locks the plug-in made on the calling thread during
            the last process call. */
        std::size_t allocationsInLastProcess = 0, locksInLastProcess = 0;

        std::vector<char> getState();
        tresult setState (const std::vector<char>& data);

        IPtr<Vst::IComponent> component;
        IPtr<Vst::IAudioProcessor> processor;
        IPtr<Vst::IEditController> controller;

    private:
        IPtr<ComponentHandler> handler;
        IPtr<Vst::IConnectionPoint> componentConnection, controllerConnection;
        bool active = false;
        double rate = 44100.0;
        int64 projectTime = 0;
    };

    std::string toUtf8 (const Vst::TChar* text);

    /** The plug-in's audio component class: a fixed prefix, then its codes "Vntc" and "Mrvl". */
    constexpr const char* componentCid = "ABCDEF019182FAEB566E74634D72766C";
    VST3::UID componentUid();

    /** A parameter as the controller describes it. */
    struct HostParameter
    {
        Vst::ParamID id;
        std::string title;
        int32 flags;
        double defaultNormalised;
        int32 stepCount;
        std::string units;
    };

    std::vector<HostParameter> listParameters (Vst::IEditController& controller);

    /** The plain value the controller shows for a normalised one (its text read as a number;
        "On" and "Off" as 1 and 0); NaN when it gives no text. */
    double plainValue (Vst::IEditController& controller, Vst::ParamID id, double normalised);

    /** The text the controller shows for a normalised value. */
    std::string valueText (Vst::IEditController& controller, Vst::ParamID id, double normalised);
}
