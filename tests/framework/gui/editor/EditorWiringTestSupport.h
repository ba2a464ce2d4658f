#pragma once

#include "tests/framework/gui/editor/EditorTestSupport.h"
#include "tests/framework/midi/MidiTestSupport.h"
#include "tests/support/NoNewsFromTheNetwork.h"

namespace wiringtest
{
    using namespace editortest;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 400;
    constexpr int samplesPerTick = 1600; // one tick of the editor's 30 Hz timer at 48 kHz

    /** A prepared stereo processor with the test editor open, fed audio and MIDI through its
        block road as a host feeds it, and ticked as the product's timer ticks. */
    struct EditorRig
    {
        explicit EditorRig (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
            : processor (makeProcessor (type))
        {
            useInputs (*processor, juce::AudioChannelSet::stereo());
            processor->prepareToPlay (sampleRate, blockSize);
            open();
        }

        ~EditorRig() { editor.reset(); }

        void open() { editor = openEditor (*processor); }
        void close() { editor.reset(); }

        TestEditor& e() { return *editor; }

        /** One block of silence carrying messages at consecutive sample positions. */
        void play (std::initializer_list<juce::MidiMessage> messages)
        {
            juce::AudioBuffer<float> audio (2, blockSize);
            juce::MidiBuffer midi;
            int at = 0;

            for (const auto& m : messages)
                midi.addEvent (m, at++);

            audio.clear();
            processor->processBlock (audio, midi);
        }

        /** A tick's worth of a sine through the block road, then one timer tick of the open
            editor. Returns the loudest output sample. */
        float tick (double frequency, float amplitude = 0.5f)
        {
            const auto loudest = testhelpers::playSine (*processor, frequency, amplitude, sampleRate, samplesPerTick,
                                                        blockSize, position);

            if (editor != nullptr)
                editor->tick();

            return loudest;
        }

        float plainValue (const juce::String& id) const { return processor->apvts.getRawParameterValue (id)->load(); }

        /** A change as the host or MIDI makes it, outside the undo history's transactions. */
        void set (const juce::String& id, float plain)
        {
            auto* parameter = processor->apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        /** A change as a knob attachment makes it: a new undo step, then one gesture. */
        void turn (const juce::String& id, float plain)
        {
            processor->undoManager.beginNewTransaction();
            auto* parameter = processor->apvts.getParameter (id);
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
            parameter->endChangeGesture();
        }

        std::unique_ptr<TestProcessor> processor;
        OpenEditor editor;
        int position = 0;
    };

    /** Runs the message loop until everything posted so far, and what that posts in turn,
        has run. */
    inline void settle()
    {
        for (int round = 0; round < 6; ++round)
            guitest::drainMessages();
    }
}
