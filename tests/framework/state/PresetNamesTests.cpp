/*
 * Checks two PresetNames steps through tables of labelled cases: turning raw file-name bytes into
 * text, and showing hidden, control, direction and replacement characters as "<U+XXXX>"
 * placeholders. Each row's label is streamed into its failure messages, so a failing row names
 * itself.
 */
#include <gtest/gtest.h>

#include "framework/state/PresetNames.h"

namespace
{
    // Expected values with non-ASCII characters go through this so their escapes are read as
    // UTF-8.
    juce::String text (const char* utf8)
    {
        return juce::String::fromUTF8 (utf8);
    }

    // One U+FFFD as text, used to spell the expected replacements, such as "bad" + fffd + fffd +
    // "utf8" for two bad bytes.
    const juce::String fffd = juce::String::charToString (PresetNames::replacementCharacter);

    /** A row of a table of names: what it shows, the name given and the text expected. */
    template <typename Name>
    struct NameCase
    {
        // Label streamed after each expectation. Name is std::string for raw bytes and
        // juce::String for text.
        const char* what;
        Name given;
        juce::String expected;
    };
}

TEST (PresetNames, FileNameBytesBecomeTextWithOneReplacementPerBrokenStretch)
{
    // Counts differ by case: "x\xe2\x82y" loses two bytes to one replacement, while the overlong
    // "\xc0\xaf" gives two and the surrogate "\xed\xa0\x80" gives three.
    const NameCase<std::string> cases[] = {
        { "ASCII", "Lead 2", "Lead 2" },
        { "two-byte characters", "Z\xc3\xbcrich", text ("Z\xc3\xbcrich") },
        { "a four-byte character", "Riff \xf0\x9f\x8e\xb8", text ("Riff \xf0\x9f\x8e\xb8") },
        { "a right-to-left override, which is UTF-8", "rtl\xe2\x80\xaelmx.exe", text ("rtl\xe2\x80\xaelmx.exe") },
        { "bytes that start no character", "bad\xf8\xf8utf8", "bad" + fffd + fffd + "utf8" },
        { "lone continuation bytes", "a\x80\x80\x80" "b", "a" + fffd + fffd + fffd + "b" },
        { "a character cut short by a letter", "x\xe2\x82y", "x" + fffd + "y" },
        { "a character cut short by the end", "end\xf0\x9f\x8e", "end" + fffd },
        { "a character cut short by another's start", "\xe2\x82\xc3\xbc", fffd + text ("\xc3\xbc") },
        { "an overlong slash", "\xc0\xaf", fffd + fffd },
        { "a surrogate", "s\xed\xa0\x80", "s" + fffd + fffd + fffd },
        { "past U+10FFFF", "\xf4\x90\x80\x80", fffd + fffd + fffd + fffd },
        { "the largest code point", "\xf4\x8f\xbf\xbf", text ("\xf4\x8f\xbf\xbf") },
        { "a zero byte ends the name", std::string ("cut\0here", 8), "cut" },
        { "nothing", "", "" },
    };

    for (const auto& c : cases)
    {
        // Data and size are passed, so a zero byte inside the name is seen; the "cut\0here" row
        // expects the text to stop there.
        const auto name = PresetNames::fromFileNameBytes (c.given.data(), c.given.size());
        EXPECT_EQ (name, c.expected) << c.what;
        // Whatever was replaced, the result must itself be valid UTF-8.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), (int) name.getNumBytesAsUTF8())) << c.what;
    }
}

TEST (PresetNames, ControlDirectionAndReplacementCharactersAreShownAsPlaceholders)
{
    const NameCase<juce::String> cases[] = {
        { "a right-to-left override", text ("rtl\xe2\x80\xaelmx.exe"), "rtl<U+202E>lmx.exe" },
        { "an escape sequence", "esc\x1b[31mred", "esc<U+001B>[31mred" },
        { "a newline and a carriage return", "two\nlines\r", "two<U+000A>lines<U+000D>" },
        { "a tab and a delete", "tab\tdel\x7f", "tab<U+0009>del<U+007F>" },
        { "replacements for bytes that are not UTF-8", "bad" + fffd + fffd + "utf8", "bad<U+FFFD><U+FFFD>utf8" },
        { "isolates and embeddings", text ("\xe2\x81\xa6" "a\xe2\x81\xa9\xe2\x80\xaa" "b\xe2\x80\xac"), "<U+2066>a<U+2069><U+202A>b<U+202C>" },
        { "direction marks and the Arabic letter mark", text ("\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c"), "<U+200E><U+200F><U+061C>" },
        { "a C1 control (next line)", text ("a\xc2\x85" "b"), "a<U+0085>b" },
        { "a tag character", text ("flag\xf3\xa0\x81\x81"), "flag<U+E0041>" },
        { "letters of any script", text ("Z\xc3\xbcrich \xd0\x91\xd0\xb0\xd1\x81 \xf0\x9f\x8e\xb8"), text ("Z\xc3\xbcrich \xd0\x91\xd0\xb0\xd1\x81 \xf0\x9f\x8e\xb8") },
        { "a plain name", "Lead 2", "Lead 2" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetNames::shownAs (c.given), c.expected) << c.what;
        // needsPlaceholders must be true exactly when shownAs changes the name; the last two rows
        // check the false side.
        EXPECT_EQ (PresetNames::needsPlaceholders (c.given), c.expected != c.given) << c.what;
    }
}
