#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** Preset names as text: made from the bytes of a file's name, put in list order, and shown.

    A name is the text the list shows and looks presets up by. It is always valid UTF-8, also
    for a file whose name is not (the file itself is reached through the bytes of its name,
    PresetFileList); how it is drawn is shownAs, so no placeholder ever becomes a name or a
    path. */
namespace PresetNames
{
    /** U+FFFD, which stands for bytes of a file name that are not UTF-8. */
    constexpr juce::juce_wchar replacementCharacter = 0xfffd;

    /** The bytes of a file's name as text: UTF-8 as it stands, and every stretch of bytes
        that is not UTF-8 as one replacementCharacter (a byte that starts no character, or the
        longest start of a character that is cut short, so a cut-off character costs one
        replacement and the byte that cut it is read afresh). Stops at a zero byte. */
    juce::String fromFileNameBytes (const char* bytes, size_t size);

    /** What orders names in the preset list: the name with its case folded (the same in every
        locale a host may set) and every run of the digits 0 to 9 as a number, compared by its
        value ("Lead 2" before "Lead 10"; "Lead 02" and "Lead 2" have one key). The list puts
        names of one key in the order of their characters, so every two different names have
        one order. */
    std::u32string orderKey (const juce::String& name);

    /** True for a character that a name is never shown with as it stands: a control
        character, an invisible character that changes how the text around it is shown
        (StateFiles::isInvisibleOrFormatCharacter: the direction marks, embeddings, overrides
        and isolates among them), and replacementCharacter, which the product's fonts have no
        glyph for. */
    bool needsPlaceholder (juce::juce_wchar c);

    /** True when shownAs changes name. */
    bool needsPlaceholders (const juce::String& name);

    /** The name as it is drawn: every character needsPlaceholder picks as "<U+" and its code
        in hexadecimal (at least four digits), then ">": "rtl<U+202E>lmx.exe",
        "bad<U+FFFD>utf8". Everything else as it stands; the placeholders are plain ASCII,
        which every font of the product has. */
    juce::String shownAs (const juce::String& name);
}
