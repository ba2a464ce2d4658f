/*
 * Tests that the shell's settings-file check accepts the settings files the app writes and refuses
 * input at or just past each of its limits. SettingsText writes a real settings file through
 * JUCE's PropertiesFile, parses it back, and lets a case change one value, the root tag or the
 * padding before turning it back into bytes. judgedReadable puts those bytes in a fixed file and
 * asks ShellSettingsFile::isReadable. The second test checks that the saved-sound size limit
 * agrees with the processor's own state reading at the cap and one byte past it.
 */
#include <gtest/gtest.h>

#include "framework/app/ShellSettingsFile.h"
#include "framework/app/VanticStandaloneFilterWindow.h"
#include "tests/framework/state/StateTestSupport.h"

namespace
{
    // One path under the private home, written both by SettingsText and by judgedReadable, so each
    // write replaces the last one.
    juce::File settingsPlace() { return statetest::privateHome().getChildFile ("shell-settings-file").getChildFile ("Morvalden.settings"); }

    /** The sound a user left: the product's own state with the output gain at -12 dB. */
    const juce::MemoryBlock& realSound()
    {
        // Built once per test program: a processor with output-gain at -12 gives its host state,
        // so a later read can show the value came through.
        static const auto sound = [] {
            Processor processor;
            statetest::setPlain (processor, "output-gain", -12.0f);
            return statetest::hostState (processor);
        }();

        return sound;
    }

    /** A device set-up as the device settings write it, padded by an attribute of no meaning
        to exactly `bytes` bytes of the text the settings hold (at least its unpadded size). */
    juce::String deviceSetupText (int bytes = 0)
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Default ALSA Output");
        setup.setAttribute ("audioInputDeviceName", "Default ALSA Input");
        setup.setAttribute ("audioDeviceRate", 48000.0);
        setup.setAttribute ("audioDeviceBufferSize", 256);

        // Single line and no header, so the byte count measured here is the one the padding aims
        // at.
        const auto textOf = [&setup] { return setup.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()); };

        // With bytes at 0 the set-up gets no padding attribute at all.
        if (bytes > 0)
        {
            // The padding is first added empty so the measured text already counts its name,
            // quotes and blank. The x's then fill exactly the rest: an empty-padded set-up of 200
            // bytes with bytes at 256 gets 56 x's.
            setup.setAttribute ("padding", "");
            setup.setAttribute ("padding", juce::String::repeatedString ("x", bytes - (int) textOf().getNumBytesAsUTF8()));
        }

        return textOf();
    }

    /** The app's settings file as JUCE's properties file writes it, holding a device set-up,
        a saved sound and the input mute; the changes below are made to its parsed text and
        written back in the same form. */
    class SettingsText
    {
    public:
        SettingsText()
        {
            const auto place = settingsPlace();
            place.getParentDirectory().createDirectory();
            // Deleted first because a PropertiesFile loads what its file already holds, and a
            // value left by an earlier write would end up in this one.
            place.deleteFile();

            juce::PropertiesFile written (place, juce::VanticStandaloneFilterWindow::getSettingsOptions());
            // Parsed to an element, so setValue stores the set-up as nested XML, the form the
            // device settings write.
            written.setValue ("audioSetup", juce::parseXML (deviceSetupText()).get());
            // JUCE's base64 form is the byte count, a dot, then the characters; the cases below
            // cut and alter these parts.
            written.setValue ("filterState", realSound().toBase64Encoding());
            written.setValue ("shouldMuteInput", true);
            written.save();

            // Read back from disk, so every case starts from the text JUCE actually wrote.
            document = juce::parseXML (place);
        }

        /** The value name set to text: as an element when asElement (JUCE writes a value that
            is XML so), else in its "val" attribute, escaped. */
        SettingsText& with (const juce::String& name, const juce::String& text, bool asElement = false)
        {
            // An existing value is changed in place; an absent one, such as "padding", is appended
            // as a new VALUE element.
            auto* value = document->getChildByAttribute ("name", name);

            if (value == nullptr)
            {
                value = document->createNewChildElement ("VALUE");
                value->setAttribute ("name", name);
            }

            // Both forms are cleared, so a value switched between element and attribute never
            // holds both.
            value->deleteAllChildElements();
            value->removeAttribute ("val");

            if (asElement)
                value->addChildElement (juce::parseXML (text).release());
            else
                value->setAttribute ("val", text);

            return *this;
        }

        // Only the tag changes and the values stay, so the root rule is the only one this can
        // break.
        SettingsText& withRoot (const juce::String& tag)
        {
            document->setTagName (tag);
            return *this;
        }

        juce::String value (const juce::String& name) const
        {
            const auto* value = document->getChildByAttribute ("name", name);
            // An absent value, or one held as an element, reads as empty, since only "val" is
            // read.
            return value != nullptr ? value->getStringAttribute ("val") : juce::String();
        }

        juce::MemoryBlock bytes() const
        {
            juce::MemoryOutputStream out;
            document->writeTo (out);
            return out.getMemoryBlock();
        }

        /** The file made exactly `size` bytes long by a value of no meaning. */
        juce::MemoryBlock bytesPaddedTo (size_t size)
        {
            // Padded in two steps, as deviceSetupText does: the empty value's own markup is
            // counted first, then size minus that many x's are added. An x is one UTF-8 byte and
            // needs no escaping, so maxFileBytes + 1 gives a file exactly one byte over.
            with ("padding", "");
            const auto unpadded = bytes().getSize();
            return with ("padding", juce::String::repeatedString ("x", (int) (size - unpadded))).bytes();
        }

    private:
        std::unique_ptr<juce::XmlElement> document;
    };

    /** Whether the settings file judges these bytes readable. */
    bool judgedReadable (const juce::MemoryBlock& bytes)
    {
        // Deleted before appendData, so the file holds exactly these bytes and nothing the last
        // case left.
        const auto place = settingsPlace();
        place.deleteFile();
        place.getParentDirectory().createDirectory();
        place.appendData (bytes.getData(), bytes.getSize());
        return ShellSettingsFile::isReadable (place);
    }

    /** The saved sound's size, as its text states it in front of the dot. */
    juce::String statedSize (const juce::String& sound) { return sound.upToFirstOccurrenceOf (".", false, false); }
    // The encoded characters after the dot.
    juce::String characters (const juce::String& sound) { return sound.fromFirstOccurrenceOf (".", false, false); }

    // Leading zeros lengthen the stated size without changing its value, so a four-digit size
    // asked for six digits gets two zeros. Only the digit-count rule then decides.
    juce::String withStatedSizeOfDigits (const juce::String& sound, int digits)
    {
        return juce::String::repeatedString ("0", digits - statedSize (sound).length()) + sound;
    }

    // The second test expects the processor to read a state of this many bytes and refuse one
    // more.
    constexpr auto stateCap = StateAndPresetManager::maxStateBytes;
}

TEST (ShellSettingsFile, EachRuleTakesWhatTheAppWritesAndRefusesWhatLiesPastIt)
{
    // The saved sound as the app writes it; the cases that alter its parts start from it.
    const auto sound = SettingsText().value ("filterState");
    // The real state is padded with a comment to exactly that many bytes, so it stays a readable
    // state and only its size decides.
    const auto soundOfBytes = [] (size_t bytes) { return testsupport::paddedWithAComment (realSound(), bytes).toBase64Encoding(); };
    // The "no state" case fills this many characters with A's, so size, count and alphabet all
    // pass and only the decoded bytes fail.
    const auto bytesForCharacters = (int) characters (sound).length();

    struct Case
    {
        const char* what;
        const char* rule;
        juce::MemoryBlock file;
        bool readable;
    };

    // Most rules pair a case at the limit, expected readable, with one just past it, expected
    // refused.
    const Case cases[] = {
        { "the settings as the app writes them", "all", SettingsText().bytes(), true },

        { "a file as large as a settings file may be", "file size", SettingsText().bytesPaddedTo (ShellSettingsFile::maxFileBytes), true },
        { "a file a byte larger", "file size", SettingsText().bytesPaddedTo (ShellSettingsFile::maxFileBytes + 1), false },

        { "another root than a properties file's", "root", SettingsText().withRoot ("SETTINGS").bytes(), false },

        // JUCE parses every value that looks like XML when it writes the file.
        { "a value nested as deep as a document may be", "a value's '<'", SettingsText().with ("lastStateFile", juce::String::repeatedString ("<a>", StateFiles::maxLessThanSigns)).bytes(), true },
        { "a value nested a level deeper", "a value's '<'", SettingsText().with ("lastStateFile", juce::String::repeatedString ("<a>", StateFiles::maxLessThanSigns + 1)).bytes(), false },
        { "a value that names a document type and entities in its text", "declarations", SettingsText().with ("lastStateFile", "<a>DOCTYPE ENTITY</a>").bytes(), true },
        { "a value declaring a document type", "no document type", SettingsText().with ("lastStateFile", "<!DOCTYPE a SYSTEM \"/dev/zero\"><a/>").bytes(), false },
        { "a value declaring a document type in lower case", "no document type", SettingsText().with ("lastStateFile", "<!doctype a><a/>").bytes(), false },
        { "a value declaring an entity", "no entity", SettingsText().with ("lastStateFile", "<!ENTITY e \"x\"><a>&e;</a>").bytes(), false },

        { "no device set-up", "device set-up", SettingsText().with ("audioSetup", "").bytes(), true },
        { "a device set-up as large as one may be", "device set-up size", SettingsText().with ("audioSetup", deviceSetupText (ShellSettingsFile::maxDeviceSetupBytes), true).bytes(), true },
        { "a device set-up a byte larger", "device set-up size", SettingsText().with ("audioSetup", deviceSetupText (ShellSettingsFile::maxDeviceSetupBytes + 1), true).bytes(), false },
        // Within the file's and the set-up's size: only the nesting bounds stand in the way of
        // JUCE's recursive parser.
        { "a device set-up nested 5,000 deep", "a value's '<', and the set-up's parser", SettingsText().with ("audioSetup", juce::String::repeatedString ("<a>", 5000)).bytes(), false },
        { "a device set-up cut short", "device set-up parses", SettingsText().with ("audioSetup", deviceSetupText().dropLastCharacters (2)).bytes(), false },
        { "a device set-up of another element", "device set-up element", SettingsText().with ("audioSetup", "<AUDIOSETUP deviceType=\"ALSA\"/>", true).bytes(), false },

        { "no saved sound", "saved sound", SettingsText().with ("filterState", "").bytes(), true },
        { "a saved sound of no bytes", "saved sound", SettingsText().with ("filterState", "0.").bytes(), true },
        { "a saved sound of no bytes without its dot", "the dot", SettingsText().with ("filterState", "0").bytes(), false },
        { "a saved sound that is only a dot", "a stated size", SettingsText().with ("filterState", ".").bytes(), false },
        { "a saved sound whose size has six digits", "the size's digits", SettingsText().with ("filterState", withStatedSizeOfDigits (sound, 6)).bytes(), true },
        { "a saved sound whose size has seven digits", "the size's digits", SettingsText().with ("filterState", withStatedSizeOfDigits (sound, 7)).bytes(), false },
        { "a saved sound whose size starts with a blank", "a size of digits only", SettingsText().with ("filterState", " " + sound).bytes(), false },
        { "a saved sound that states a negative size", "a size of digits only", SettingsText().with ("filterState", "-1.").bytes(), false },
        { "a saved sound as large as a state may be", "saved sound size", SettingsText().with ("filterState", soundOfBytes (stateCap)).bytes(), true },
        { "a saved sound a byte larger", "saved sound size", SettingsText().with ("filterState", soundOfBytes (stateCap + 1)).bytes(), false },
        { "a saved sound of 66,000 bytes", "saved sound size", SettingsText().with ("filterState", soundOfBytes (66000)).bytes(), false },
        { "a saved sound with a character more than its size takes", "the number of characters", SettingsText().with ("filterState", sound + "A").bytes(), false },
        { "a saved sound with a character fewer", "the number of characters", SettingsText().with ("filterState", sound.dropLastCharacters (1)).bytes(), false },
        { "a saved sound with a character outside the alphabet", "the alphabet", SettingsText().with ("filterState", sound.dropLastCharacters (1) + "*").bytes(), false },
        { "a saved sound whose bytes are no state", "a readable state", SettingsText().with ("filterState", statedSize (sound) + "." + juce::String::repeatedString ("A", bytesForCharacters)).bytes(), false },
    };

    for (const auto& [what, rule, file, readable] : cases)
    {
        // Each failure names its case and the rule it aims at.
        SCOPED_TRACE (juce::String (what) + " (" + rule + ")");
        // A case that yielded no bytes would not test the rule it names.
        ASSERT_GT (file.getSize(), 0u);
        EXPECT_EQ (judgedReadable (file), readable);
    }
}

TEST (ShellSettingsFile, ASavedSoundIsTakenExactlyWhenTheProcessorReadsIt)
{
    // One limit: a sound the file check lets through that the processor then refuses would be
    // lost without a trace when the settings are next written.
    for (const auto bytes : { stateCap, stateCap + 1 })
    {
        SCOPED_TRACE (juce::String (bytes) + " bytes");
        // The padding must hit the size exactly, or comparing at the cap proves nothing.
        const auto padded = testsupport::paddedWithAComment (realSound(), bytes);
        ASSERT_EQ (padded.getSize(), bytes);

        Processor processor;
        const auto processorReadsIt = statetest::setHostState (processor, padded);
        EXPECT_EQ (processorReadsIt, bytes <= stateCap);
        // The file check must match the processor either way: a sound let through that the
        // processor then refuses would be lost.
        EXPECT_EQ (judgedReadable (SettingsText().with ("filterState", padded.toBase64Encoding()).bytes()), processorReadsIt);

        if (processorReadsIt)
        {
            // Only a state that was read is checked: its gain survives the padding comment.
            EXPECT_NEAR (statetest::plain (processor, "output-gain"), -12.0f, 1e-4f);
        }
    }
}
