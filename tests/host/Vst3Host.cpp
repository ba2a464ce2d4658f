/*
 * Loads the VST3 bundle once and drives one plug-in instance the way a DAW does, with small
 * host-side parameter queues and event lists that the plug-in reads or fills during process().
 * PluginInstance creates and initializes the component, then its controller, connects the two and
 * hands the controller the component's state. start() must come before process(), and the
 * destructor calls stop() before it tears anything down. Each process() call advances a project
 * clock and records how many allocations and locks the plug-in made inside it. Free helpers read
 * parameter lists and value texts from a controller.
 */
#include "tests/host/Vst3Host.h"

#include "public.sdk/source/vst/utility/stringconvert.h"

#include "tests/support/BuildPaths.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/LockCounter.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace vst3host
{
    tresult PLUGIN_API ParamValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
    {
        // An index out of range gives kResultFalse and leaves sampleOffset and value untouched.
        if (index < 0 || index >= (int32) points.size())
            return kResultFalse;

        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultTrue;
    }

    tresult PLUGIN_API ParamValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
    {
        // The counter is paused so that the vector growing here, which is host work, is not
        // counted against the plug-in in process().
        const AllocationCounter::Pause hostWork;
        // Points are appended in call order, not sorted by sample offset, and the new point's
        // position is returned.
        index = (int32) points.size();
        points.emplace_back (sampleOffset, value);
        return kResultTrue;
    }

    Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
    {
        // An index out of range gives null rather than kResultFalse.
        return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
    {
        const AllocationCounter::Pause hostWork;

        // There is one queue per parameter id. set (id, 0.2) followed by set (id, 0.7) leaves one
        // queue holding two points.
        for (size_t i = 0; i < queues.size(); ++i)
            if (queues[i]->getParameterId() == id)
            {
                index = (int32) i;
                return queues[i].get();
            }

        index = (int32) queues.size();
        queues.push_back (owned (new ParamValueQueue (id)));
        return queues.back().get();
    }

    void ParameterChanges::set (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset)
    {
        int32 index = 0;

        // index first receives the queue's position and is then overwritten with the point's
        // position. Neither value is used afterwards.
        if (auto* queue = addParameterData (id, index))
            queue->addPoint (sampleOffset, value, index);
    }

    tresult PLUGIN_API EventList::getEvent (int32 index, Vst::Event& e)
    {
        if (index < 0 || index >= (int32) events.size())
            return kResultFalse;

        e = events[(size_t) index];
        return kResultTrue;
    }

    tresult PLUGIN_API EventList::addEvent (Vst::Event& e)
    {
        // The event is copied on the host side, so this allocation is left out of the count, as in
        // addPoint.
        const AllocationCounter::Pause hostWork;
        events.push_back (e);
        return kResultTrue;
    }

    //==============================================================================
    Bundle& Bundle::get()
    {
        // The lambda runs only on the first call. Every later call returns the same Bundle,
        // including a failed load with a null module and its loadError.
        static Bundle bundle = [] {
            Bundle b;
            // The bundle folder holds Contents/<architecture>/<binary>; a path in the environment
            // lets the same test load an installed copy.
            const char* fromEnvironment = std::getenv ("MORVALDEN_VST3_BUNDLE");
            // Three parent steps climb from the binary past its architecture folder and Contents
            // up to the bundle folder that Module::create is given.
            const auto path = fromEnvironment != nullptr
                                  ? std::string (fromEnvironment)
                                  : std::filesystem::path (buildpaths::vst3Binary).parent_path().parent_path().parent_path().string();
            b.module = VST3::Hosting::Module::create (path, b.loadError);
            b.hostApplication = owned (new Vst::HostApplication());
            return b;
        }();

        return bundle;
    }

    //==============================================================================
    PluginInstance::PluginInstance (const VST3::UID& componentClass)
    {
        auto& bundle = Bundle::get();

        // An early return here or below leaves the instance without a component or without a
        // controller, and no handler or connection is set.
        if (bundle.module == nullptr)
            return;

        const auto& factory = bundle.module->getFactory();
        component = factory.createInstance<Vst::IComponent> (componentClass);

        if (component == nullptr || component->initialize (bundle.hostApplication) != kResultOk)
        {
            component = nullptr;
            return;
        }

        processor = U::cast<Vst::IAudioProcessor> (component);

        TUID controllerCid;
        if (component->getControllerClassId (controllerCid) == kResultTrue)
        {
            controller = factory.createInstance<Vst::IEditController> (VST3::UID (controllerCid));

            // A controller that fails to initialize is dropped, so the setup steps after this are
            // skipped.
            if (controller != nullptr && controller->initialize (bundle.hostApplication) != kResultOk)
                controller = nullptr;
        }

        if (controller == nullptr)
            return;

        handler = owned (new ComponentHandler());
        controller->setComponentHandler (handler);

        componentConnection = U::cast<Vst::IConnectionPoint> (component);
        controllerConnection = U::cast<Vst::IConnectionPoint> (controller);

        // Connecting both directions lets messages pass from component to controller and back. The
        // destructor undoes both connections.
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }

        // A DAW hands the controller the component's state right after creation.
        const auto state = getState();
        auto stream = owned (new MemoryStream (const_cast<char*> (state.data()), (TSize) state.size()));
        controller->setComponentState (stream);
    }

    PluginInstance::~PluginInstance()
    {
        // Processing stops before the connections and the controller are released, and the
        // component is terminated last.
        stop();

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }

        if (controller != nullptr)
        {
            // The handler is cleared before terminate() so the controller cannot call back into it
            // while it shuts down.
            controller->setComponentHandler (nullptr);
            controller->terminate();
        }

        if (component != nullptr)
            component->terminate();
    }

    bool PluginInstance::setArrangement (Vst::SpeakerArrangement in, Vst::SpeakerArrangement out)
    {
        // Only one input bus and one output bus are set.
        return processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue;
    }

    bool PluginInstance::start (double sampleRate, int maxBlockSize)
    {
        // Restarting a running instance deactivates it first, so setupProcessing is called on an
        // inactive component.
        stop();

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };

        if (processor->setupProcessing (setup) != kResultOk)
            return false;

        for (auto direction : { Vst::kInput, Vst::kOutput })
        {
            // Bus 0 of both audio and events is activated in each direction before setActive.
            component->activateBus (Vst::kAudio, direction, 0, true);
            component->activateBus (Vst::kEvent, direction, 0, true);
        }

        // On failure active stays false, so stop() and the destructor do nothing.
        if (component->setActive (true) != kResultOk)
            return false;

        processor->setProcessing (true);
        active = true;
        rate = sampleRate;
        // The project clock restarts at sample 0 with each start.
        projectTime = 0;
        return true;
    }

    void PluginInstance::stop()
    {
        if (! active)
            return;

        processor->setProcessing (false);
        component->setActive (false);
        active = false;
    }

    tresult PluginInstance::process (std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs,
                                     int numSamples, ParameterChanges* parameterChanges,
                                     EventList* inEvents, EventList* outEvents)
    {
        // Each channel vector must hold at least numSamples floats. The pointers stay valid only
        // while the vectors are not resized.
        std::vector<float*> inPointers, outPointers;

        for (auto& channel : inputs)
            inPointers.push_back (channel.data());

        for (auto& channel : outputs)
            outPointers.push_back (channel.data());

        return process (inPointers.data(), (int) inPointers.size(), outPointers.data(), (int) outPointers.size(), numSamples,
                        parameterChanges, inEvents, outEvents);
    }

    tresult PluginInstance::process (float** inputs, int numInputs, float** outputs, int numOutputs, int numSamples,
                                     ParameterChanges* parameterChanges, EventList* inEvents, EventList* outEvents)
    {
        Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = (int32) numInputs;
        inBus.channelBuffers32 = inputs;
        outBus.numChannels = (int32) numOutputs;
        outBus.channelBuffers32 = outputs;

        Vst::ProcessContext context {};
        // The transport is playing at 120 BPM, and projectTimeSamples is read before it advances.
        // Two 512-sample calls after start report 0 and then 512.
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
        context.sampleRate = rate;
        context.tempo = 120.0;
        context.projectTimeSamples = projectTime;

        // Parameter changes the plug-in writes out are collected here and dropped when the call
        // returns.
        ParameterChanges outParameterChanges;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        // There is always exactly one bus in each direction. numInputs and numOutputs are the
        // channel counts of those buses.
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = parameterChanges;
        data.outputParameterChanges = &outParameterChanges;
        data.inputEvents = inEvents;
        data.outputEvents = outEvents;
        data.processContext = &context;

        projectTime += numSamples;

        // Only the plug-in's own allocations count: the host's queues and lists above pause it.
        const AllocationCounter allocations;
        const LockCounter locks;
        const auto result = processor->process (data);
        // The counts are read right after the call and before the counters go out of scope, so
        // only the plug-in's own process() is measured.
        allocationsInLastProcess = allocations.count();
        locksInLastProcess = locks.count();
        return result;
    }

    std::vector<char> PluginInstance::getState()
    {
        auto stream = owned (new MemoryStream());

        // A failed getState gives an empty vector, which looks the same as an empty state.
        if (component->getState (stream) != kResultOk)
            return {};

        return { stream->getData(), stream->getData() + stream->getSize() };
    }

    tresult PluginInstance::setState (const std::vector<char>& data)
    {
        // The copy gives the stream a writable buffer, since MemoryStream takes a non-const
        // pointer. The caller's vector is left unchanged.
        auto copy = data;
        auto stream = owned (new MemoryStream (copy.data(), (TSize) copy.size()));
        return component->setState (stream);
    }

    std::string toUtf8 (const Vst::TChar* text)
    {
        return Steinberg::Vst::StringConvert::convert (text);
    }

    // The component's class id is parsed from the text form held in componentCid.
    VST3::UID componentUid() { return *VST3::UID::fromString (std::string (componentCid)); }

    std::vector<HostParameter> listParameters (Vst::IEditController& controller)
    {
        std::vector<HostParameter> result;

        for (int32 i = 0; i < controller.getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            // Indices whose info cannot be read are skipped, so the list may be shorter than
            // getParameterCount().
            if (controller.getParameterInfo (i, info) == kResultOk)
                result.push_back ({ info.id, toUtf8 (info.title), info.flags, info.defaultNormalizedValue, info.stepCount,
                                    toUtf8 (info.units) });
        }

        return result;
    }

    std::string valueText (Vst::IEditController& controller, Vst::ParamID id, double normalised)
    {
        Vst::String128 text {};
        // An empty string means the controller gave no text for this value.
        if (controller.getParamStringByValue (id, normalised, text) != kResultOk)
            return {};

        return toUtf8 (text);
    }

    double plainValue (Vst::IEditController& controller, Vst::ParamID id, double normalised)
    {
        const auto s = valueText (controller, id, normalised);

        if (s.empty())
            return std::nan ("");
        // Switch texts map to 1 and 0. Any other text is read by strtod up to its first
        // non-number, so "-6.0 dB" gives -6.0, and a text with no leading number gives 0.
        if (s == "On")
            return 1.0;
        if (s == "Off")
            return 0.0;
        return std::strtod (s.c_str(), nullptr);
    }
}
