/*
 * Tests how the preset manager writes impulse-response slots into the plugin's XML state and reads
 * them back: each slot's name, folder, sample rate and samples, custom attribute names per slot,
 * the older single-response form, the rejection of malformed stored samples, and the folder
 * fallback of ExternalIRProcessorManager. Each test gets a fresh Processor, and its presetManager
 * does the saving and loading. SetUp first checks that the settings file lies inside the private
 * test home, then clears the last-directory setting so one test's folder cannot satisfy another's
 * expectation.
 */
#include "framework/state/ExternalIRProcessorManager.h"
#include "framework/state/ImpulseResponseState.h"
#include "framework/state/SettingsManager.h"
#include "tests/framework/state/StateTestSupport.h"

#include <algorithm>

using namespace statetest;

namespace
{
    // Noise from a fixed seed, so every run gets the same samples, scaled to at most 0.9 and faded
    // by exp(-4 i / length). For example, the last of 1000 samples is scaled by about e^-4 ≈
    // 0.018.
    juce::AudioBuffer<float> decayingNoise (int length)
    {
        juce::AudioBuffer<float> buffer (1, length);
        juce::Random random (42);

        for (int i = 0; i < length; ++i)
            buffer.setSample (0, i, 0.9f * (random.nextFloat() * 2.0f - 1.0f) * std::exp (-4.0f * (float) i / (float) length));

        return buffer;
    }

    // The root has no attributes, so any attribute count seen later holds only what the save calls
    // added.
    std::unique_ptr<juce::XmlElement> emptyState() { return std::make_unique<juce::XmlElement> ("PARAMETERS"); }
}

class ImpulseResponseState : public testing::Test
{
protected:
    void SetUp() override
    {
        // Stops the test before the next line can remove a setting from a settings file outside
        // the test home.
        ASSERT_TRUE (isInsidePrivateHome (SettingsManager::getInstance()->getSettingsFile()));
        // Without this, a folder stored by an earlier test could make the Last-IR-Directory check
        // pass on its own.
        SettingsManager::getInstance()->removeSetting (ExternalIRProcessorManager::lastDirectorySetting);
    }

    Processor processor;
    StateAndPresetManager& manager = processor.presetManager;
};

TEST_F (ImpulseResponseState, ASlotRoundTripsThroughTheStateXml)
{
    ExternalIRProcessorManager saved (4);
    saved.setAllIRData (2, 48000.0, "Room", "/irs/rooms");
    auto ir = decayingNoise (1000);

    auto xml = emptyState();
    // Only slot 2 is written, and each attribute name ends with the slot index.
    manager.saveIRToXmlWithIRManager (xml, &saved, 2, &ir);

    EXPECT_EQ (xml->getStringAttribute ("irNameID2"), "Room");
    EXPECT_EQ (xml->getStringAttribute ("irDirectoryID2"), "/irs/rooms");
    EXPECT_EQ (xml->getDoubleAttribute ("irSampleRateID2"), 48000.0);
    // The buffer text starts with a decimal byte count before the dot.
    EXPECT_TRUE (xml->getStringAttribute ("irBufferID2").upToFirstOccurrenceOf (".", false, false).containsOnly ("0123456789"));
    // Name, directory, rate and buffer: nothing else is added to the element.
    EXPECT_EQ (xml->getNumAttributes(), 4);

    ExternalIRProcessorManager restored (4);
    int reportedSlot = -1;
    // Records which slot the load reports as loaded.
    restored.onIRLoaded = [&] (int slot) { reportedSlot = slot; };
    VanticBuffer dest;

    manager.loadIRFromXmlWithIRManager (xml, &restored, 2, &dest);

    EXPECT_EQ (reportedSlot, 2);
    EXPECT_EQ (restored.irNames[2], "Room");
    EXPECT_EQ (restored.irDirectories[2], "/irs/rooms");
    EXPECT_EQ (restored.irSampleRates[2], 48000.0);
    // A load also stores the slot's folder as the last folder used.
    EXPECT_EQ (SettingsManager::getInstance()->getStringSettingFor ("Last-IR-Directory"), "/irs/rooms");

    ASSERT_EQ (dest.getNumChannels(), 1);
    ASSERT_EQ (dest.getNumSamples(), 1000);

    // The tolerance is one step of 1/32767, so the decoded samples may differ from the originals
    // only by rounding at that step.
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR (dest.getSample (0, i), ir.getSample (0, i), 1.0f / 32767.0f) << i;
}

TEST_F (ImpulseResponseState, CustomNamesApplyToTheirSlotAndOtherSlotsKeepTheDefaults)
{
    manager.setCustomIRStatePrefixes (1, "cabName", "cabFolder", "cabRate", "cabSamples");
    manager.setCustomIRStatePrefixes (7, "bad", "bad", "bad", "bad"); // outside the four slots: ignored

    ExternalIRProcessorManager saved (2);
    saved.setAllIRData (0, 44100.0, "Zero", "/a");
    saved.setAllIRData (1, 44100.0, "One", "/b");
    auto ir = decayingNoise (64);

    auto xml = emptyState();
    manager.saveIRToXmlWithIRManager (xml, &saved, 0, &ir);
    manager.saveIRToXmlWithIRManager (xml, &saved, 1, &ir);

    // Slot 1 uses its custom name, while slot 0 keeps the default irNameID0.
    EXPECT_EQ (xml->getStringAttribute ("cabName"), "One");
    EXPECT_EQ (xml->getStringAttribute ("irNameID0"), "Zero");
    EXPECT_FALSE (xml->hasAttribute ("bad"));

    // The state with both slots still reads as a whole document.
    juce::MemoryBlock block;
    // Serialises the element to binary; reading it back must give a parsed element again.
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    EXPECT_NE (juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()), nullptr);

    ExternalIRProcessorManager restored (2);
    VanticBuffer dest;
    // The load of slot 1 has to read the custom names to find "One" and its 64 samples.
    manager.loadIRFromXmlWithIRManager (xml, &restored, 1, &dest);
    EXPECT_EQ (restored.irNames[1], "One");
    EXPECT_EQ (dest.getNumSamples(), 64);
}

TEST_F (ImpulseResponseState, TheOlderSingleResponseFormRoundTripsAt44100)
{
    juce::String name ("Old"), folder ("/old"), none;
    auto ir = decayingNoise (500);

    auto xml = emptyState();
    // The rate passed here is 96000, yet a load at 44100 returns the same 500 samples, so this
    // form is read back as 44100 Hz.
    manager.saveIRToXmlOld (xml, &name, {}, &folder, {}, &ir, {}, 96000.0);
    EXPECT_EQ (xml->getStringAttribute ("irNameID"), "Old");
    EXPECT_EQ (xml->getStringAttribute ("irDirectoryID"), "/old");
    EXPECT_TRUE (xml->hasAttribute ("irBufferID"));

    juce::String readName, readFolder;
    VanticBuffer atSameRate, atDoubleRate;
    manager.loadIRFromXmlOld (xml, &readName, {}, &readFolder, {}, &atSameRate, {}, 44100.0);
    // A load at 88200 resamples by a factor of 2, which turns the 500 stored samples into 1000.
    manager.loadIRFromXmlOld (xml, &readName, {}, &readFolder, {}, &atDoubleRate, {}, 88200.0);

    EXPECT_EQ (readName, "Old");
    EXPECT_EQ (readFolder, "/old");
    EXPECT_EQ (atSameRate.getNumSamples(), 500);
    EXPECT_EQ (atDoubleRate.getNumSamples(), 1000);

    // Nothing is written without a name, a folder and samples.
    auto untouched = emptyState();
    juce::AudioBuffer<float> empty;
    // An empty name writes nothing; the next line does the same with an empty buffer.
    manager.saveIRToXmlOld (untouched, &none, {}, &folder, {}, &ir, {}, 0.0);
    manager.saveIRToXmlOld (untouched, &name, {}, &folder, {}, &empty, {}, 0.0);
    EXPECT_EQ (untouched->getNumAttributes(), 0);
}

TEST_F (ImpulseResponseState, StoredSamplesThatCannotBeTrustedLeaveTheBufferAlone)
{
    auto ir = decayingNoise (256);
    juce::MemoryBlock wav;
    // 44 bytes is the size of a plain WAV header, so a larger block also holds sample data.
    saveBufferToMemoryBlock (ir, wav, 44100.0, manager.wavFormat);
    ASSERT_GT (wav.getSize(), 44u);

    // The same file claiming a data chunk of two gigabytes.
    auto lyingHeader = wav;
    auto* begin = static_cast<char*> (lyingHeader.getData());
    // Finds the data chunk's id; the four bytes after it hold the chunk's size.
    auto* dataChunk = std::search (begin, begin + lyingHeader.getSize(), "data", "data" + 4);
    ASSERT_NE (dataChunk, begin + lyingHeader.getSize());
    // WAV sizes are little-endian, so the value is byte-swapped on big-endian hosts.
    const juce::uint32 huge = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 0x7ffffff0);
    std::memcpy (dataChunk + 4, &huge, 4);

    const std::pair<const char*, juce::String> stored[] = {
        { "count larger than the text", "999999999999.AAAA" },
        { "negative count", "-5.AAAAAAAA" },
        { "count beyond 64 bits", "123456789012345678901234.AA" },
        { "no count", ".AAAA" },
        { "no dot", "AAAAAAAA" },
        { "empty", "" },
        { "not a WAV", juce::MemoryBlock ("RIFF....WAVEjunk", 16).toBase64Encoding() },
    };

    for (const auto& [what, text] : stored)
    {
        SCOPED_TRACE (what);
        juce::MemoryBlock decoded;
        // Decoding either fails or gives no more bytes than the text has characters, so a large
        // claimed count cannot make it allocate more.
        EXPECT_TRUE (! decodeStoredBase64 (text, decoded) || decoded.getSize() <= (size_t) text.length());

        auto xml = emptyState();
        xml->setAttribute ("irBufferID0", text);

        // The 0.5 marker and the three-sample length show whether the load wrote to the buffer or
        // resized it.
        VanticBuffer dest (1, 3);
        dest.clear();
        dest.setSample (0, 1, 0.5f);
        ExternalIRProcessorManager irs (1);
        manager.loadIRFromXmlWithIRManager (xml, &irs, 0, &dest);

        EXPECT_EQ (dest.getNumSamples(), 3);
        EXPECT_EQ (dest.getSample (0, 1), 0.5f);
    }

    // A lying header is read no further than the bytes that are there.
    auto xml = emptyState();
    xml->setAttribute ("irBufferID0", lyingHeader.toBase64Encoding());
    VanticBuffer dest;
    ExternalIRProcessorManager irs (1);
    manager.loadIRFromXmlWithIRManager (xml, &irs, 0, &dest);
    // The sample count is bounded by the bytes actually present, not by the claimed chunk size.
    EXPECT_LE ((size_t) dest.getNumSamples(), lyingHeader.getSize());

    // An empty buffer is not turned into a file.
    juce::AudioBuffer<float> empty;
    juce::MemoryBlock untouched ("keep", 4);
    saveBufferToMemoryBlock (empty, untouched, 44100.0, manager.wavFormat);
    EXPECT_EQ (untouched, juce::MemoryBlock ("keep", 4));
}

TEST_F (ImpulseResponseState, AFolderlessSlotFallsBackToTheLastFolderUsed)
{
    ExternalIRProcessorManager irs (2);
    EXPECT_EQ (irs.getIRDirectoryFor (0), "");

    irs.setAllIRData (1, 44100.0, "Hall", "/irs/halls");
    // Slot 0 has no folder, so it falls back to the folder set most recently on slot 1.
    EXPECT_EQ (irs.getIRDirectoryFor (0), "/irs/halls");
    EXPECT_EQ (irs.getIRDirectoryFor (1), "/irs/halls");

    // An index past the end appends one entry; the lists grow from 2 to 3, not to index 5.
    irs.setAllIRData (5, 48000.0, "Past the end", "/far");
    EXPECT_EQ (irs.irNames.size(), 3);
    EXPECT_EQ (irs.irSampleRates.getLast(), 48000.0);
}
