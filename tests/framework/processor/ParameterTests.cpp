/*
 * Checks the parameter set the processor shows a host against a fixed table: order, IDs, names,
 * ranges, defaults and parameter classes. A second test switches the global wrapper type to
 * Standalone only around the layout call, so the standalone-only studio parameter appears, and
 * restores it at once. A third pins the ordered list of IDs the preset manager stores and makes
 * sure the set-up parameters stay out of it.
 */
#include <gtest/gtest.h>

#include "framework/processor/PluginParameters.h"
#include "tests/support/ParameterHolder.h"
#include "product/PluginProcessor.h"

namespace
{
    // One row of the expected table; its position in the array must match the parameter's index in
    // the host's list.
    struct ExpectedParameter
    {
        const char* id;
        // The exact text getName (100) must return, case included, so "input transpose" is lower
        // case on purpose.
        const char* hostName;
        // Plain (unnormalised) range bounds, step and default; bool parameters appear as 0 to 1
        // with a step of 1.
        float start, end, interval, defaultValue;
    };

    // The host-facing parameter set, in the order the host sees it.
    const ExpectedParameter expectedParameters[] = {
        { "input-gain", "Input Gain", -12.0f, 12.0f, 0.1f, 0.0f },
        { "output-gain", "Output Gain", -12.0f, 12.0f, 0.1f, 0.0f },
        { "gate-threshold", "Gate Threshold", -100.0f, 0.0f, 0.1f, -100.0f },
        { "input-transpose", "input transpose", -12.0f, 12.0f, 1.0f, 0.0f },
        { "stomp-on", "Stomp: On", 0.0f, 1.0f, 1.0f, 1.0f },
        { "power-amp-on", "Power Amp: On", 0.0f, 1.0f, 1.0f, 1.0f },
        { "cab-on", "Cab: On", 0.0f, 1.0f, 1.0f, 1.0f },
        { "morvalden-boost", "Morvalden: Boost", 0.0f, 1.0f, 1.0f, 0.0f },
        { "morvalden-low", "Morvalden: Low", 0.0f, 10.0f, 0.1f, 5.0f },
        { "morvalden-mid", "Morvalden: Mid", 0.0f, 10.0f, 0.1f, 5.0f },
        { "morvalden-high", "Morvalden: High", 0.0f, 10.0f, 0.1f, 5.0f },
        { "morvalden-volume", "Morvalden: Volume", 0.0f, 10.0f, 0.1f, 5.0f },
        { "morvalden-gain", "Morvalden: Gain", 0.0f, 10.0f, 0.1f, 5.0f },
        { "power-amp-resonance", "Power Amp: Resonance", 0.0f, 10.0f, 0.1f, 0.0f },
        { "power-amp-presence", "Power Amp: Presence", 0.0f, 10.0f, 0.1f, 0.0f },
        { "cab-mix", "Cab: Mix", 0.0f, 1.0f, 0.01f, 0.5f },
        { "mono-input", "Mono Input", 0.0f, 1.0f, 1.0f, 1.0f },
        { "tunerPitch", "Tuner Pitch", 370.0f, 520.0f, 1.0f, 440.0f },
    };

    // Returns the processor's own parameter list, whose order is the order the host sees.
    juce::Array<juce::AudioProcessorParameter*> hostParameters (juce::AudioProcessor& processor)
    {
        return processor.getParameters();
    }
}

TEST (Parameters, HostSeesTheParameterSetInOrderWithNamesRangesAndDefaults)
{
    Processor processor;
    const auto params = hostParameters (processor);

    // The count must match before indexing, or the loop below would read past the end of the
    // table.
    ASSERT_EQ (params.size(), (int) std::size (expectedParameters));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr) << expected.id;

        SCOPED_TRACE (expected.id);
        EXPECT_EQ (ranged->getParameterID(), juce::String (expected.id));
        // The length of 100 is large enough that no name in the table is shortened.
        EXPECT_EQ (ranged->getName (100), juce::String (expected.hostName));
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_TRUE (ranged->getLabel().isEmpty());

        const auto& range = ranged->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.interval, expected.interval);
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        // The default is stored normalised, so it is mapped back to plain units first;
        // gate-threshold's default of -100 on -100..0 is stored as 0.0 and comes back as -100.
        EXPECT_NEAR (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected.defaultValue, 1e-4f);
        // The value tree must already hold each default right after construction, before any host
        // sets a value.
        EXPECT_NEAR (*processor.apvts.getRawParameterValue (expected.id), expected.defaultValue, 1e-4f);
    }

    // Index 3 is input-transpose, the one integer parameter.
    EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (params[3]), nullptr);

    // Indices 4 to 7 are the three on switches and the boost; 16 is mono-input.
    for (int i : { 4, 5, 6, 7, 16 })
        EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[i]), nullptr) << i;

    // A processor built this way has no studio environment parameter; only the standalone layout
    // below adds it.
    EXPECT_EQ (processor.apvts.getParameter (STUDIO_ENV_ID), nullptr);
}

TEST (Parameters, StandaloneLayoutAddsStudioEnvironmentBeforeTunerPitch)
{
    const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    // The wrapper type is a global, so it is put back right after the layout is built, or later
    // tests would see the standalone layout.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    auto layout = PluginParameters::createParameterLayout();
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;

    // The holder takes ownership of the layout's parameters so they can be listed without a
    // processor.
    testhelpers::ParameterHolder holder (std::move (layout));

    const auto params = holder.getParameters();
    // The 18 host parameters plus studioEnv make 19.
    ASSERT_EQ (params.size(), 19);

    auto* studio = dynamic_cast<juce::AudioParameterBool*> (params[17]);
    ASSERT_NE (studio, nullptr);
    EXPECT_EQ (studio->getParameterID(), "studioEnv");
    EXPECT_EQ (studio->getName (100), "Studio Environment");
    EXPECT_FALSE (studio->get());
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[16])->getParameterID(), "mono-input");
    EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (params[18])->getParameterID(), "tunerPitch");
}

TEST (Parameters, PresetManagerListHoldsEveryParameterThatShapesTheSound)
{
    const auto ids = PluginParameters::getPresetManagerParameters();

    const juce::StringArray expected { "input-gain", "output-gain", "gate-threshold", "input-transpose",
                                       "stomp-on", "power-amp-on", "cab-on",
                                       "morvalden-boost", "morvalden-low", "morvalden-mid", "morvalden-high",
                                       "morvalden-volume", "morvalden-gain",
                                       "power-amp-resonance", "power-amp-presence",
                                       "cab-on", "cab-mix" };
    // The whole arrays are compared, so order and duplicates count, not only membership.
    EXPECT_EQ (ids, expected);

    // These three set up the player's rig or environment rather than the sound, so a preset must
    // not carry them.
    for (const auto* setUpId : { "mono-input", "tunerPitch", "studioEnv" })
        EXPECT_FALSE (ids.contains (setUpId)) << setUpId;
}
