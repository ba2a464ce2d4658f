/*
 * Gives tests an AudioProcessor whose only content is an AudioProcessorValueTreeState, built from
 * the caller's layout with the type "PARAMETERS" and no undo manager. Every other override is an
 * empty stub, so the processor makes no sound, has no editor and saves no state.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace testhelpers
{
    /** A processor that only holds a parameter tree, for tests of parameters and of the
        widgets attached to them. */
    struct ParameterHolder : juce::AudioProcessor
    {
        /* The base class is constructed before state, so state can register its parameters with
           *this. */
        explicit ParameterHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout)
            : state (*this, nullptr, "PARAMETERS", std::move (layout)) {}

        /** With buses of its own instead of JUCE's default stereo input and output. */
        ParameterHolder (juce::AudioProcessorValueTreeState::ParameterLayout layout, const BusesProperties& buses)
            : juce::AudioProcessor (buses),
              state (*this, nullptr, "PARAMETERS", std::move (layout)) {}

        using juce::AudioProcessor::processBlock;

        const juce::String getName() const override { return {}; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        /* The audio is left untouched, so output equals input. */
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        /* State is neither written nor read; tests reach the values through state. */
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        /* Public, so that tests and ParameterHost read and attach to it directly. */
        juce::AudioProcessorValueTreeState state;
    };
}
