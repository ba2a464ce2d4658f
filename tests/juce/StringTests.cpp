#include <gtest/gtest.h>

#include "tests/support/GuardedArrays.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// JUCE's text made from bytes that are not UTF-8, as file names bring them from a folder (a
// name is whatever bytes another program gave it). The program links GuardedArrays: a copy that
// writes past its block damages a guard, and a walk past the end of a text reads junk instead
// of a null.

namespace
{
    struct Bytes
    {
        const char* what;
        std::string bytes;
        std::u32string characters; ///< for valid UTF-8, the characters it holds
    };

    std::string repeated (const std::string& part, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += part;

        return result;
    }

    const std::vector<Bytes> table {
        { "lone continuation bytes (a file name a walk of a folder brings)", "a" + repeated ("\x80", 200) + ".xml", {} },
        { "lone continuation bytes after a letter", "x" + repeated ("\xaf", 40), {} },
        { "overlong pairs", repeated ("\xc1\x81", 100), {} },
        { "an overlong null, then text", "\xc0\x80" + repeated ("z", 40), {} },
        { "a sequence cut off at the end", "abc\xe2\x82", {} },
        { "a lead byte at the end", "abc\xf0", {} },
        { "leads of 0xF8 and over", repeated ("\xf8\x88\x80\x80\x80", 40) + repeated ("\xff", 40) + "\xfe", {} },
        { "valid text of one to four bytes per character", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb8",
          U"Gr\u00fc\u00dfe \u65e5\u672c \U0001f3b8" },
    };
}

TEST (String, TextFromAnyBytesKeepsThemAndStaysInsideItsBlocks)
{
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        const auto damagedBefore = GuardedArrays::damagedBlocks();

        {
            // As a walk of a folder makes a file's name: its bytes to their null, all of them.
            const juce::String text (juce::CharPointer_UTF8 (row.bytes.c_str()));
            EXPECT_EQ (std::string (text.toRawUTF8()), row.bytes);
            EXPECT_EQ (text.getNumBytesAsUTF8(), row.bytes.size());
            EXPECT_EQ (juce::String (juce::StringRef (row.bytes.c_str())).toStdString(), row.bytes);

            // Copied out as UTF-8: the size it asks for is what it writes, byte for byte.
            std::vector<char> copy (text.copyToUTF8 (nullptr, 0), 'x');
            EXPECT_EQ (copy.size(), row.bytes.size() + 1);
            EXPECT_EQ (text.copyToUTF8 (copy.data(), copy.size()), copy.size());
            EXPECT_EQ (std::string (copy.data()), row.bytes);

            // Decoded one character at a time: never more characters than its length says.
            const auto wide = text.toUTF32();
            EXPECT_LE (wide.length(), (size_t) text.length());

            if (! row.characters.empty())
            {
                EXPECT_EQ (std::u32string (reinterpret_cast<const char32_t*> (wide.getAddress())), row.characters);
            }

            // Walked to its end character by character, without going past its null.
            EXPECT_EQ (text.paddedRight ('-', text.length() + 3).toStdString(), row.bytes + "---");
        }

        EXPECT_EQ (GuardedArrays::damagedBlocks(), damagedBefore) << "a copy wrote past the end of its block";
    }
}

TEST (String, PartsOfTextThatIsNotUtf8EndAtItsNull)
{
    // A character cut off by the null (and junk after it): a step onto it stops at the null.
    const char bytes[] = "ab\xe2\x82\0\x82\x82zz";
    juce::CharPointer_UTF8 p (bytes);
    p += 2;
    ++p;
    EXPECT_EQ (p.getAddress(), bytes + 4);

    // In text, whose block holds junk after the null: what follows the cut-off character is
    // nothing, however many characters are asked for.
    const juce::String text (juce::CharPointer_UTF8 { bytes });
    EXPECT_EQ (text.length(), 3);
    EXPECT_EQ (text.replaceSection (2, 5, "!").toStdString(), "ab!");
}
