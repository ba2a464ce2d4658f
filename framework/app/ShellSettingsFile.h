#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "framework/state/StateAndPresetManager.h"

/** The stand-alone app's settings file ("Morvalden.settings", at the place
    juce::VanticStandaloneFilterWindow::getSettingsOptions names), opened so that no file in
    its place can crash the app, hang it or make it start from defaults without a word.

    JUCE's properties file trusts what it reads, and so do the readers of its values: a device
    set-up is handed to JUCE's recursive XML parser, the saved sound to a base64 decoder that
    allocates whatever size the text claims, and every value that looks like XML is parsed
    again when the file is written. So the file is judged before JUCE opens it, value by value,
    by what the app itself writes there. A file that fails is set aside as "<name>.bad" (see
    StateFiles::setAsideWhateverIsAt), and the app starts from its defaults. */
namespace ShellSettingsFile
{
    /** The largest settings file read. A real one holds a few kilobytes, nearly all of it the
        saved sound. */
    constexpr size_t maxFileBytes = 256 * 1024;

    /** The largest saved sound (the processor's state, "filterState") in bytes, which its
        base64 text states in front of the characters: the largest state the processor reads
        (a real one is about 1 KB). A larger one would pass here only to be refused by the
        processor, and the sound would be lost without a trace when the file is next written;
        as it is, the file is set aside with it. */
    constexpr int maxSavedSoundBytes = (int) StateAndPresetManager::maxStateBytes;

    /** The largest device set-up ("audioSetup"), as XML text: the devices, the rate, the block
        size and the MIDI inputs in use take a few hundred bytes. */
    constexpr int maxDeviceSetupBytes = 16 * 1024;

    static_assert ((size_t) (maxSavedSoundBytes * 8 + 5) / 6 + (size_t) maxDeviceSetupBytes < maxFileBytes / 2,
                   "the largest saved sound and device set-up fit in a settings file with room to spare");

    /** Whether a file holds settings that the app and JUCE can read without harm: JUCE's
        properties in their XML form (read by StateFiles' careful parser, at most maxFileBytes);
        every value bounded as the careful parser bounds a document (at most
        StateFiles::maxLessThanSigns '<' once its entities are read, no declarations), because
        JUCE parses each value that looks like XML when it writes the file; the device set-up
        an XML element of at most maxDeviceSetupBytes; the saved sound in the exact form JUCE
        writes (its size, a dot and that many bytes in base64), of at most maxSavedSoundBytes,
        and a readable state once decoded (a sound cut short or garbled fails here). */
    bool isReadable (const juce::File& file);

    /** Opens the settings for this run. Whatever stands at the file's place and is not a
        readable settings file (isReadable: cut short, garbled, hostile, or no regular file at
        all, such as a named pipe, which would block JUCE's open forever) is first moved aside,
        so that its bytes are kept and the app starts from its defaults, which it saves as
        usual. When it cannot be moved, the settings of this run are neither read nor written:
        the thing in the file's place is never opened, and nothing is written over it. */
    std::unique_ptr<juce::PropertiesFile> open();
}
