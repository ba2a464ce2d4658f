#pragma once

#include <gtest/gtest.h>

#include "tests/framework/state/StateTestSupport.h"
#include "product/PluginProcessor.h"
#include "tests/support/TestHelpers.h"
#include "framework/midi/MidiCodeDisplay.h"
#include "framework/midi/MidiLearnController.h"
#include "framework/midi/MidiMapManager.h"
#include "framework/state/StateFiles.h"

namespace miditest
{
    inline juce::File mapFile() { return StateFiles::getProductDocumentsFolder().getChildFile ("MidiMap.xml"); }

    /** The attributes of the map file as it is on disk now, "id=code" in file order. */
    inline juce::StringArray attributesOnDisk()
    {
        juce::StringArray result;

        if (auto xml = juce::XmlDocument::parse (mapFile()))
            for (int i = 0; i < xml->getNumAttributes(); ++i)
                result.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));

        return result;
    }

    /** A MIDI menu without a component: records what the store and the learn show on it. */
    struct FakeMenu : MidiCodeDisplay
    {
        void setNewMidiCodeText (const juce::String& code) override { text = code; }
        void resetNoMidiCode() override { text = "---"; }
        void midiLearnEnded() override { ++learnsEnded; }

        juce::String text;
        int learnsEnded = 0;
    };

    /** Base of tests that use the MIDI map: refuses to run unless the map file lies inside
        the private HOME, and starts every test without a map file and without a live store. */
    class MidiMapFileTest : public testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (statetest::isInsidePrivateHome (mapFile())) << mapFile().getFullPathName();
            mapFile().getParentDirectory().createDirectory();
            mapFile().deleteFile();
        }

        static void writeMapFile (const juce::String& text)
        {
            mapFile().getParentDirectory().createDirectory();
            ASSERT_TRUE (mapFile().replaceWithText (text));
        }
    };

    inline juce::MidiMessage cc (int number, int value, int channel = 1)
    {
        return juce::MidiMessage::controllerEvent (channel, number, value);
    }

    inline juce::MidiMessage pc (int program, int channel = 1)
    {
        return juce::MidiMessage::programChange (channel, program);
    }

    /** A processor prepared for short stereo blocks, fed MIDI through its block road. */
    struct MidiTestProcessor : Processor
    {
        static constexpr int blockSize = 64;

        MidiTestProcessor()
        {
            prepareToPlay (48000.0, blockSize);
            audio.setSize (2, blockSize);
        }

        /** One block carrying messages at consecutive sample positions. */
        void play (std::initializer_list<juce::MidiMessage> messages)
        {
            juce::MidiBuffer midi;
            int position = 0;

            for (const auto& m : messages)
                midi.addEvent (m, position++);

            audio.clear();
            processBlock (audio, midi);
        }

        float plainValue (const juce::String& id) const { return apvts.getRawParameterValue (id)->load(); }

        float normalisedValue (const juce::String& id) const { return apvts.getParameter (id)->getValue(); }

        void setPlainValue (const juce::String& id, float value)
        {
            auto* parameter = apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        juce::AudioBuffer<float> audio;
    };
}
