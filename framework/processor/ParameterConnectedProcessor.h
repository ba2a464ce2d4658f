#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "framework/processor/PrepareRecord.h"

/** One host parameter as a stage sees it: the raw value in the parameter tree, the value
    the stage applied last, and the id it was looked up by.

    A value counts as changed when the raw value differs from the one applied last; a value
    that is not a number always differs, so it is never mistaken for "unchanged".
*/
struct CachedParameter
{
    std::atomic<float>* raw = nullptr;
    float last = 0.0f;
    juce::String id;

    /** Looks the parameter up and remembers its current value as applied. */
    void connect (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId)
    {
        id = parameterId;
        raw = tree.getRawParameterValue (parameterId);
        jassert (raw != nullptr);
        last = current();
    }

    float current() const noexcept { return raw->load (std::memory_order_relaxed); }

    bool hasChanged() const noexcept { return ! juce::exactlyEqual (current(), last); }

    /** Stores the current value as applied and returns it. */
    float take() noexcept
    {
        last = current();
        return last;
    }

    /** Stores the current value when it differs from the one applied last; true when it did. */
    bool takeIfChanged() noexcept
    {
        const auto value = current();

        if (juce::exactlyEqual (value, last))
            return false;

        last = value;
        return true;
    }
};

/** A stage of the signal chain, bound to the host parameters it needs.

    Construction connects the parameters; prepareWithVanticSpec prepares the stage for a
    rate, block size and channel count and applies every parameter; once per block
    updateParametersAsNeeded applies only what changed since the last block, whether or not
    the stage is switched on. The processor drives each stage through its own processing
    functions; JUCE's prepare and process are not part of the road.
*/
class ParameterConnectedProcessor : public juce::dsp::ProcessorBase
{
public:
    explicit ParameterConnectedProcessor (juce::AudioProcessorValueTreeState& tree) : apvts (tree) {}

    void prepare (const juce::dsp::ProcessSpec&) override {}
    void process (const juce::dsp::ProcessContextReplacing<float>&) override {}

    virtual void prepareWithVanticSpec (const VanticSpec& spec) = 0;
    virtual void connectAllParameters() = 0;
    virtual void updateAllParameters() = 0;
    virtual void updateParametersAsNeeded() = 0;

protected:
    juce::AudioProcessorValueTreeState& apvts;
};

/** A switch parameter counts as on above one half. */
inline bool isSwitchOn (float rawValue) noexcept { return rawValue > 0.5f; }
