#include "framework/app/ShellSettingsFile.h"

#include "framework/app/VanticStandaloneFilterWindow.h"
#include "framework/state/StateFiles.h"

#include <algorithm>

namespace ShellSettingsFile
{
    namespace
    {
        /** A value as JUCE's properties file reads it: the text of its element, or its "val"
            attribute. */
        juce::String valueText (const juce::XmlElement& value)
        {
            if (const auto* element = value.getFirstChildElement())
                return element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

            return value.getStringAttribute ("val");
        }

        /** Whether JUCE's parser may read a value: as few '<' as a document from outside may
            hold, and no declarations (whose entities JUCE's parser would expand). */
        bool isBoundedForTheParser (const juce::String& text)
        {
            const auto* utf8 = text.toRawUTF8();
            const auto lessThanSigns = std::count (utf8, utf8 + text.getNumBytesAsUTF8(), '<');

            return lessThanSigns <= StateFiles::maxLessThanSigns
                   && ! text.containsIgnoreCase ("<!DOCTYPE")
                   && ! text.containsIgnoreCase ("<!ENTITY");
        }

        bool isReadableDeviceSetup (const juce::String& text)
        {
            if (text.isEmpty())
                return true;

            if (text.getNumBytesAsUTF8() > (size_t) maxDeviceSetupBytes)
                return false;

            const auto setup = StateFiles::parseUntrustedXml (text);
            return setup != nullptr && setup->hasTagName ("DEVICESETUP");
        }

        /** The saved sound as juce::MemoryBlock::toBase64Encoding writes it: the block's size
            in decimal, a dot, then exactly the characters that many bytes take, from JUCE's
            alphabet. Nothing else is handed to JUCE's decoder, which allocates whatever size
            the text states (a negative one included) and writes as many characters as follow. */
        bool isReadableSavedSound (const juce::String& text)
        {
            if (text.isEmpty())
                return true;

            static constexpr const char* alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";

            if (! text.containsChar ('.'))
                return false;

            const auto size = text.upToFirstOccurrenceOf (".", false, false);
            const auto characters = text.fromFirstOccurrenceOf (".", false, false);

            if (size.isEmpty() || size.length() > 6 || ! size.containsOnly ("0123456789"))
                return false;

            const auto bytes = size.getIntValue();

            if (bytes > maxSavedSoundBytes || characters.length() != (bytes * 8 + 5) / 6 || ! characters.containsOnly (alphabet))
                return false;

            if (bytes == 0)
                return true;

            juce::MemoryBlock state;
            return state.fromBase64Encoding (text)
                   && StateFiles::parseUntrustedXmlFromBinary (state.getData(), (int) state.getSize()) != nullptr;
        }
    }

    bool isReadable (const juce::File& file)
    {
        const auto root = StateFiles::parseUntrustedXmlFile (file, maxFileBytes);

        if (root == nullptr || ! root->hasTagName ("PROPERTIES"))
            return false;

        for (const auto* value : root->getChildWithTagNameIterator ("VALUE"))
        {
            const auto name = value->getStringAttribute ("name");
            const auto text = valueText (*value);

            if (! isBoundedForTheParser (text))
                return false;

            if (name == "audioSetup" && ! isReadableDeviceSetup (text))
                return false;

            if (name == "filterState" && ! isReadableSavedSound (text))
                return false;
        }

        return true;
    }

    std::unique_ptr<juce::PropertiesFile> open()
    {
        const auto options = juce::VanticStandaloneFilterWindow::getSettingsOptions();
        const auto file = options.getDefaultFile();
        const auto somethingThere = file.exists() || file.isSymbolicLink();

        if (somethingThere && ! isReadable (file) && StateFiles::setAsideWhateverIsAt (file) == juce::File())
            return std::make_unique<juce::PropertiesFile> (juce::File(), options);

        // What is there now was read whole by the careful reader, or nothing is.
        return std::make_unique<juce::PropertiesFile> (file, options);
    }
}
