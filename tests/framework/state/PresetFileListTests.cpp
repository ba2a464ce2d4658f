#include "tests/framework/state/StateTestSupport.h"

#include "framework/state/PresetFileList.h"
#include "framework/state/PresetNames.h"

#include <random>
#include <sys/stat.h>

using namespace statetest;

namespace
{
    const juce::String replaced = juce::String::charToString (PresetNames::replacementCharacter);

    /** Empty files of these names (bytes) with ".xml", made in a shuffled order. */
    testing::AssertionResult makeFiles (std::vector<std::string> stems, const char* extension = ".xml")
    {
        std::shuffle (stems.begin(), stems.end(), std::mt19937 (7));

        for (const auto& stem : stems)
            if (auto made = writeFileNamedByBytes (stem + extension, {}); ! made)
                return made;

        return testing::AssertionSuccess();
    }
}

class PresetFileListTest : public PresetFolderTest
{};

TEST_F (PresetFileListTest, ListsByNameIgnoringCaseWithNumbersByValue)
{
    // Names that tie when case is ignored ("A", "a") or that hold one number ("Lead 02",
    // "Lead 2") still have one order: by their characters.
    const juce::StringArray expected { "1st", "2nd", "10th", "_x", "A", "a", "b", "c", "Lead 02", "Lead 2", "lead 3", "Lead 10", "Lead 10b", "x1y", "x01y0", "Zed 9", "zed 10", "zed 0010.5", juce::String::fromUTF8 ("\xc3\x9c" "ber") };

    std::vector<std::string> stems;

    for (const auto& name : expected)
        stems.push_back (name.toStdString());

    ASSERT_TRUE (makeFiles (stems));

    const auto list = PresetFileList::scan (presetFolder());
    EXPECT_EQ (list.getNames(), expected);

    // As many times as it is read.
    EXPECT_TRUE (PresetFileList::scan (presetFolder()) == list);
}

TEST_F (PresetFileListTest, ANameThatIsNotUtf8IsListedAsTextAndItsFileIsReachedByItsOwnBytes)
{
    const std::string fileName = "bad\xf8\xf8utf8.xml";
    const auto content = presetFileData ("bad", { { "output-gain", -7.0f } });
    ASSERT_TRUE (writeFileNamedByBytes (fileName, content));
    ASSERT_TRUE (writeFileNamedByBytes ("good.xml", {}));

    const auto list = PresetFileList::scan (presetFolder());
    ASSERT_EQ (list.getNames(), juce::StringArray ("bad" + replaced + replaced + "utf8", "good"));
    EXPECT_EQ (list[0].path, presetFolderPath (fileName));

    juce::MemoryBlock read;
    ASSERT_TRUE (PresetFileList::read (list[0], read, 64 * 1024));
    EXPECT_EQ (read, content);

    int error = -1;
    ASSERT_TRUE (PresetFileList::deleteFile (list[0], error));
    EXPECT_EQ (error, 0);
    EXPECT_FALSE (existsInPresetFolder (fileName));
    EXPECT_TRUE (existsInPresetFolder ("good.xml"));

    // Gone: neither read nor removed, and the system's reason is kept.
    EXPECT_FALSE (PresetFileList::read (list[0], read, 64 * 1024));
    EXPECT_FALSE (PresetFileList::deleteFile (list[0], error));
    EXPECT_EQ (error, ENOENT);
}

TEST_F (PresetFileListTest, EachNameIsListedOnceForTheFileItNames)
{
    // Files that read as one name: the extension in other cases, and a name that is not UTF-8
    // beside one that holds U+FFFD. The name is listed once, for the file it names itself,
    // else for the first by its bytes. A file called ".xml" alone has no name.
    ASSERT_TRUE (makeFiles ({ "Lead", "Twin\xef\xbf\xbd", "Twin\xf8" }));
    ASSERT_TRUE (makeFiles ({ "Lead", "Solo", "Pair" }, ".XML"));
    ASSERT_TRUE (makeFiles ({ "Pair" }, ".Xml"));
    ASSERT_TRUE (writeFileNamedByBytes (".xml", {}));

    const auto list = PresetFileList::scan (presetFolder());
    ASSERT_EQ (list.getNames(), juce::StringArray ("Lead", "Pair", "Solo", "Twin" + replaced));

    struct Case
    {
        juce::String name;
        std::string fileName;
    };
    const Case cases[] = {
        { "Lead", "Lead.xml" },
        { "Pair", "Pair.XML" },
        { "Solo", "Solo.XML" },
        { "Twin" + replaced, "Twin\xef\xbf\xbd.xml" },
    };

    for (const auto& c : cases)
    {
        const auto* entry = list.find (c.name);
        ASSERT_NE (entry, nullptr) << c.name;
        EXPECT_EQ (entry->path, presetFolderPath (c.fileName)) << c.name;
    }

    EXPECT_EQ (list.find ("lead"), nullptr) << "found by its exact name only";
}

TEST_F (PresetFileListTest, AFileWrittenLaterTakesItsPlaceInTheOrder)
{
    ASSERT_TRUE (makeFiles ({ "Lead 10", "Lead 2", "Bass" }));
    ASSERT_TRUE (makeFiles ({ "Lead 3" }, ".XML"));
    auto list = PresetFileList::scan (presetFolder());
    ASSERT_EQ (list.getNames(), juce::StringArray ("Bass", "Lead 2", "Lead 3", "Lead 10"));

    list.add (presetFolder().getChildFile ("lead 4.xml"));
    list.add (presetFolder().getChildFile ("Air.xml"));
    list.add (presetFolder().getChildFile ("Lead 3.xml")); // in place of the entry "Lead 3"
    EXPECT_EQ (list.getNames(), juce::StringArray ("Air", "Bass", "Lead 2", "Lead 3", "lead 4", "Lead 10"));
    EXPECT_EQ (list.find ("Lead 3")->path, presetFolderPath ("Lead 3.xml"));

    list.remove (*list.find ("Lead 2"));
    EXPECT_EQ (list.getNames(), juce::StringArray ("Air", "Bass", "Lead 3", "lead 4", "Lead 10"));
}
