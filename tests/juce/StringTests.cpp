#include <gtest/gtest.h>

#include "tests/support/GuardedArrays.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        std::u32string characters; ///< what the bytes read as, one U+FFFD for each part that is not UTF-8
        bool wellFormed;
    };

    template <typename Text>
    Text repeated (const Text& part, int times)
    {
        Text result;

        for (int i = 0; i < times; ++i)
            result += part;

        return result;
    }

    std::u32string replacements (int count)
    {
        return std::u32string ((size_t) count, U'\ufffd');
    }

    const std::vector<Bytes> table {
        { "lone continuation bytes (a file name a walk of a folder brings)", "a" + repeated<std::string> ("\x80", 200) + ".xml",
          U"a" + replacements (200) + U".xml", false },
        { "lone continuation bytes after a letter", "x" + repeated<std::string> ("\xaf", 40), U"x" + replacements (40), false },
        { "lone continuation bytes whose low bits are a separator, a dot and a digit", "a\xaf" "b\xae\xb1", U"a\ufffdb\ufffd\ufffd", false },
        { "overlong pairs", repeated<std::string> ("\xc1\x81", 100), replacements (200), false },
        { "an overlong null, then text", "\xc0\x80" + repeated<std::string> ("z", 40), replacements (2) + repeated<std::u32string> (U"z", 40), false },
        { "overlong forms of three and four bytes", "<\xe0\x80\xaf|\xf0\x80\x80\xaf>", U"<" + replacements (3) + U"|" + replacements (4) + U">", false },
        { "surrogates", "\xed\xa0\x80\xed\xbf\xbf.", replacements (6) + U".", false },
        { "values above U+10FFFF", "\xf4\x90\x80\x80 \xf7\xbf\xbf\xbf", replacements (4) + U" " + replacements (4), false },
        { "leads that begin no character", "\xc0\xc1\xf5\xf6\xf7", replacements (5), false },
        { "leads of 0xF8 and over", repeated<std::string> ("\xf8\x88\x80\x80\x80", 40) + repeated<std::string> ("\xff", 40) + "\xfe",
          replacements (241), false },
        { "sequences cut short by the next lead byte", "\xe2\x82\xe2\x82\xac \xf0\x9f\x8e\xc3\xa9 \xf0\x9f" "A",
          U"\ufffd\u20ac \ufffd\u00e9 \ufffdA", false },
        { "a sequence cut off at the end", "abc\xe2\x82", U"abc\ufffd", false },
        { "a lead byte at the end", "abc\xf0", U"abc\ufffd", false },
        { "valid text of one to four bytes per character", "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb8",
          U"Gr\u00fc\u00dfe \u65e5\u672c \U0001f3b8", true },
        { "valid characters at the edges of each length, and U+FFFD itself",
          "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbd\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
          U"\u007f\u0080\u07ff\u0800\ud7ff\ue000\ufffd\uffff\U00010000\U0010ffff", true },
    };

    std::string bytesOf (const juce::String& s)    { return s.toStdString(); }

    /** Makes a file or a folder under a name given as bytes, which need not be UTF-8. */
    bool makeNamedByBytes (const std::string& path, bool folder)
    {
        if (folder)
            return ::mkdir (path.c_str(), 0755) == 0;

        const auto fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd < 0)
            return false;

        ::close (fd);
        return true;
    }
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
            EXPECT_EQ (bytesOf (text), row.bytes);
            EXPECT_EQ (text.getNumBytesAsUTF8(), row.bytes.size());
            EXPECT_EQ (bytesOf (juce::String (juce::StringRef (row.bytes.c_str()))), row.bytes);
            EXPECT_EQ (bytesOf (juce::String::fromUTF8 (row.bytes.data(), (int) row.bytes.size())), row.bytes);
            EXPECT_EQ (juce::CharPointer_UTF8::isValidString (row.bytes.data(), (int) row.bytes.size()), row.wellFormed);

            // Copied out as UTF-8: the size it asks for is what it writes, byte for byte.
            std::vector<char> copy (text.copyToUTF8 (nullptr, 0), 'x');
            EXPECT_EQ (copy.size(), row.bytes.size() + 1);
            EXPECT_EQ (text.copyToUTF8 (copy.data(), copy.size()), copy.size());
            EXPECT_EQ (std::string (copy.data()), row.bytes);

            // Copied as a number of characters, within JUCE's text, the bytes stay as they are.
            EXPECT_EQ (bytesOf (juce::String (text.getCharPointer(), (size_t) text.length())), row.bytes);
            EXPECT_EQ (bytesOf ((text + "/").dropLastCharacters (1)), row.bytes);

            // Decoded: each part that is not UTF-8 reads as one U+FFFD, none as another character
            // or as a null before the end.
            EXPECT_EQ (text.length(), (int) row.characters.size());
            const auto wide = text.toUTF32();
            EXPECT_EQ (std::u32string (reinterpret_cast<const char32_t*> (wide.getAddress())), row.characters);

            // Walked to its end character by character, without going past its null.
            EXPECT_EQ (bytesOf (text.paddedRight ('-', text.length() + 3)), row.bytes + "---");
        }

        EXPECT_EQ (GuardedArrays::damagedBlocks(), damagedBefore) << "a copy wrote past the end of its block";
    }
}

TEST (String, EveryStepThroughTextReadsTheSameCharacters)
{
    // getAndAdvance(), operator* with operator++, and operator-- from the end take the same steps.
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.what);
        const juce::String text (juce::CharPointer_UTF8 (row.bytes.c_str()));
        const auto start = text.getCharPointer();

        std::vector<const char*> steps;
        std::u32string read;

        for (auto p = start; ! p.isEmpty(); ++p)
        {
            steps.push_back (p.getAddress());
            read += (char32_t) *p;
        }

        EXPECT_EQ (read, row.characters) << "operator* and operator++";

        std::vector<const char*> advanced;
        read.clear();

        for (auto p = start;;)
        {
            advanced.push_back (p.getAddress());

            if (const auto c = p.getAndAdvance())
                read += (char32_t) c;
            else
                break;
        }

        advanced.pop_back();
        EXPECT_EQ (read, row.characters) << "getAndAdvance";
        EXPECT_EQ (advanced, steps) << "getAndAdvance";

        std::vector<const char*> backwards;

        for (auto p = start.findTerminatingNull(); p > start;)
            backwards.insert (backwards.begin(), (--p).getAddress());

        EXPECT_EQ (backwards, steps) << "operator--";
    }
}

TEST (String, TextsOfDifferentBytesNeverCompareEqual)
{
    // Names that read alike (U+FFFD, or before, "." and "/") but are different files. Ordered
    // by compare(), every pair keeps that order both ways round.
    std::vector<juce::String> names;

    for (const auto* bytes : { "\xae", "\xaf", ".", "/", "\xef\xbf\xbd", "\xc0\xae", "\xae\xae", "..", "a\xaf" "b", "a/b", "a\xae" "b",
                               "a\xef\xbf\xbd" "b", "\xe2\x82", "\xe2\x82\xac", "\xe2\x82" "A", "\xc1\xa1", "a" })
        names.push_back (juce::String (juce::CharPointer_UTF8 (bytes)));

    std::sort (names.begin(), names.end(), [] (const auto& a, const auto& b) { return a.compare (b) < 0; });

    for (size_t i = 0; i < names.size(); ++i)
    {
        for (size_t j = 0; j < names.size(); ++j)
        {
            const auto& a = names[i];
            const auto& b = names[j];
            SCOPED_TRACE (testing::PrintToString (bytesOf (a)) + " and " + testing::PrintToString (bytesOf (b)));
            const auto order = i < j ? -1 : (i > j ? 1 : 0);

            EXPECT_EQ (a.compare (b), order);
            EXPECT_EQ (a == b, i == j);
            EXPECT_EQ (a.equalsIgnoreCase (b), i == j);
            EXPECT_EQ (a.compareIgnoreCase (b) == 0, i == j);
        }
    }

    // Valid text compares as before: by its characters, case ignored where asked.
    const auto utf8 = [] (const char* bytes) { return juce::String (juce::CharPointer_UTF8 (bytes)); };
    EXPECT_LT (utf8 ("z").compare (utf8 ("\xc3\xa9")), 0);
    EXPECT_LT (utf8 ("\xc3\xa9").compare (utf8 ("\xe6\x97\xa5")), 0);
    EXPECT_LT (utf8 ("\xef\xbf\xbd").compare (utf8 ("\xf0\x9f\x8e\xb8")), 0);
    EXPECT_TRUE (utf8 ("GR\xc3\xbc\xc3\xa9").equalsIgnoreCase (utf8 ("gr\xc3\xbc\xc3\xa9")));
    EXPECT_TRUE (utf8 ("Gr\xc3\xbc\xc3\x9f" "e").startsWithIgnoreCase (utf8 ("gR\xc3\xbc")));
    EXPECT_FALSE (utf8 ("Gr\xc3\xbc\xc3\x9f" "e").startsWithIgnoreCase (utf8 ("gR\xc3\xbd")));
    EXPECT_EQ (utf8 ("x\xaf\xe6\x97\xa5").indexOf (utf8 ("\xe6\x97\xa5")), 2);

    // A search finds the bytes themselves, not what reads alike.
    EXPECT_EQ (utf8 ("a\xaf" "b").indexOf (utf8 ("\xaf" "b")), 1);
    EXPECT_FALSE (utf8 ("a\xaf" "b").contains (utf8 ("\xae")));
    EXPECT_FALSE (utf8 ("a\xaf" "b").contains ("/"));
    EXPECT_FALSE (utf8 ("a\xaf" "b").contains (utf8 ("\xef\xbf\xbd")));
    EXPECT_TRUE (utf8 ("\xae\xae").startsWith (utf8 ("\xae")));
    EXPECT_FALSE (utf8 ("\xae\xae").startsWith (utf8 ("\xaf")));
    EXPECT_FALSE (utf8 ("\xae\xae").startsWith (".."));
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

TEST (File, NamesThatAreNotUtf8AreWholeNamesInTheirFolder)
{
    // Names another program gave, which read as a separator ("a\xafb" as "a/b"), as "." and
    // "..", and as a letter ("x\xc1\xa1" as "xa"). "\xae\xae" is a folder with a file of its
    // own, so that deleting the whole folder goes into it.
    const auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("names-not-utf8");
    ASSERT_TRUE (folder.createDirectory());
    const auto folderPath = bytesOf (folder.getFullPathName());
    const std::string subfolder = "\xae\xae";
    const std::vector<std::string> names { "a\xaf" "b", subfolder, "\xae", "x\xc1\xa1" };

    for (const auto& name : names)
        ASSERT_TRUE (makeNamedByBytes (folderPath + "/" + name, name == subfolder)) << testing::PrintToString (name);

    ASSERT_TRUE (makeNamedByBytes (folderPath + "/" + subfolder + "/\xaf", false));

    std::vector<std::string> listed, expected;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
    {
        listed.push_back (bytesOf (file.getFullPathName()));
        SCOPED_TRACE (testing::PrintToString (listed.back()));
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_EQ (bytesOf (file.getParentDirectory().getFullPathName()), folderPath);
        EXPECT_EQ (folderPath + "/" + bytesOf (file.getFileName()), listed.back()) << "not the whole name";
    }

    for (const auto& name : names)
    {
        SCOPED_TRACE (testing::PrintToString (name));
        expected.push_back (folderPath + "/" + name);

        const auto file = folder.getChildFile (juce::String (juce::CharPointer_UTF8 (name.c_str())));
        EXPECT_EQ (bytesOf (file.getFullPathName()), expected.back());
        EXPECT_EQ (bytesOf (file.getFileName()), name);
        EXPECT_EQ (file.isDirectory(), name == subfolder);
        EXPECT_EQ (file.existsAsFile(), name != subfolder);
    }

    std::sort (listed.begin(), listed.end());
    std::sort (expected.begin(), expected.end());
    EXPECT_EQ (listed, expected);

    EXPECT_TRUE (folder.deleteRecursively());
    EXPECT_FALSE (std::filesystem::exists (folderPath));

    std::error_code ignored;
    std::filesystem::remove_all (folderPath, ignored);
}
