#include "framework/state/GlobalSettingsManager.h"
#include "framework/state/SettingsManager.h"
#include "tests/framework/state/StateTestSupport.h"
#include "tests/support/ReadOnlyFolder.h"

#include <functional>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

using namespace statetest;

namespace
{
    juce::File productSettingsFile() { return privateHome().getChildFile (".config/Vantic DSP/Morvalden/Settings.xml"); }
    juce::File makerSettingsFile() { return privateHome().getChildFile (".config/Vantic DSP/Settings.xml"); }

    /** The file's bytes (as a string, which compares empty contents without fuss). */
    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block.isEmpty() ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** True when place is a symbolic link to target, as written. */
    bool linksTo (const juce::File& place, const std::string& target)
    {
        char buffer[PATH_MAX] = {};
        const auto length = ::readlink (place.getFullPathName().toRawUTF8(), buffer, sizeof (buffer));
        return length >= 0 && std::string (buffer, (size_t) length) == target;
    }

    /** Both stores forgotten and their files removed, as on a first run. */
    void firstRun()
    {
        SettingsManager::deleteInstance();
        GlobalSettingsManager::deleteInstance();
        productSettingsFile().getParentDirectory().getParentDirectory().deleteRecursively();
    }

    /** The store read afresh from whatever its file now holds. */
    SettingsManager& reopenProductStore()
    {
        SettingsManager::deleteInstance();
        return *SettingsManager::getInstance();
    }
}

class Settings : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (isInsidePrivateHome (productSettingsFile()));
        firstRun();
    }

    void TearDown() override { firstRun(); }
};

TEST_F (Settings, FirstUseCreatesBothFilesWithEmptyRoots)
{
    auto* product = SettingsManager::getInstance();
    auto* maker = GlobalSettingsManager::getInstance();

    EXPECT_EQ (product->getSettingsFile(), productSettingsFile());
    EXPECT_EQ (maker->getSettingsFile(), makerSettingsFile());
    EXPECT_FALSE (product->hasError());
    EXPECT_FALSE (maker->hasError());

    for (const auto& [file, root] : { std::pair (productSettingsFile(), "Morvalden"), std::pair (makerSettingsFile(), "Data") })
    {
        SCOPED_TRACE (root);
        const auto text = file.loadFileAsString();
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;

        const auto xml = juce::parseXML (file);
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName (root));
        EXPECT_EQ (xml->getNumAttributes(), 0);
    }
}

TEST_F (Settings, ValuesAreStoredAsAttributesAndReadBack)
{
    auto* store = SettingsManager::getInstance();

    EXPECT_FALSE (store->settingExists ("last_update_news_checked"));
    EXPECT_EQ (store->getIntSettingFor ("last_update_news_checked"), 0);

    store->setIntSetting ("last_update_news_checked", 0);
    EXPECT_TRUE (store->settingExists ("last_update_news_checked"));

    store->setIntSetting ("count", -17);
    store->setBoolSetting ("flag", true);
    store->setDoubleSetting ("ratio", 0.125);
    store->setStringSetting ("Last-IR-Directory", juce::CharPointer_UTF8 ("/music/\xc3\xa4 \"IRs\" <&>"));

    const auto xml = juce::parseXML (productSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("flag"), "1");
    EXPECT_EQ (xml->getStringAttribute ("count"), "-17");

    auto& reopened = reopenProductStore();
    EXPECT_EQ (reopened.getIntSettingFor ("count"), -17);
    EXPECT_TRUE (reopened.getBoolSettingFor ("flag"));
    EXPECT_DOUBLE_EQ (reopened.getDoubleSettingFor ("ratio"), 0.125);
    EXPECT_EQ (reopened.getStringSettingFor ("Last-IR-Directory"), juce::String (juce::CharPointer_UTF8 ("/music/\xc3\xa4 \"IRs\" <&>")));
    EXPECT_EQ (reopened.getStringSettingFor ("missing"), "");
    EXPECT_FALSE (reopened.getBoolSettingFor ("missing"));
    EXPECT_EQ (reopened.getDoubleSettingFor ("missing"), 0.0);
}

TEST_F (Settings, EveryChangeRewritesTheWholeFileFromMemory)
{
    auto* store = GlobalSettingsManager::getInstance();
    store->setIntSetting ("last_news_checked", 3);

    // Another program edits the file; the next change writes what this process holds.
    makerSettingsFile().replaceWithText ("<?xml version=\"1.0\"?><Data foreign=\"1\" last_news_checked=\"99\"/>");
    store->setIntSetting ("group_TolveSeries_last_product_news_checked", 5);

    const auto xml = juce::parseXML (makerSettingsFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("foreign"));
    EXPECT_EQ (xml->getIntAttribute ("last_news_checked"), 3);
    EXPECT_EQ (xml->getIntAttribute ("group_TolveSeries_last_product_news_checked"), 5);

    store->removeSetting ("last_news_checked");
    EXPECT_FALSE (store->settingExists ("last_news_checked"));
    EXPECT_FALSE (juce::parseXML (makerSettingsFile())->hasAttribute ("last_news_checked"));
    EXPECT_TRUE (makerSettingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*temp*").isEmpty());
}

TEST_F (Settings, RemovingAMissingKeyOrAnInvalidKeyWritesNothing)
{
    auto* store = SettingsManager::getInstance();
    store->setIntSetting ("kept", 1);

    const auto old = juce::Time (2001, 0, 1, 0, 0);
    ASSERT_TRUE (productSettingsFile().setLastModificationTime (old));
    const auto before = bytesOf (productSettingsFile());

    store->removeSetting ("missing");
    store->setIntSetting ("not a valid name", 1);
    store->setStringSetting ("", "x");

    EXPECT_EQ (productSettingsFile().getLastModificationTime(), old);
    EXPECT_EQ (bytesOf (productSettingsFile()), before);
    EXPECT_EQ (reopenProductStore().getIntSettingFor ("kept"), 1);
}

TEST_F (Settings, AFileThatIsNoSettingsFileIsKeptAsideAndTheStoreStartsFromDefaults)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    std::string tooLarge ("<Morvalden a=\"");
    tooLarge.append (SettingsStore::maxFileBytes, 'x');
    tooLarge.append ("\"/>");

    const std::pair<const char*, std::string> contents[] = {
        { "garbage", "not xml at all" },
        { "empty", "" },
        { "truncated", "<?xml version=\"1.0\"?><Morvalden a=\"1\" b=\"2" },
        { "entities", "<?xml version=\"1.0\"?><!DOCTYPE M [<!ENTITY a \"aaaa\">]><Morvalden a=\"&a;\"/>" },
        { "external entity", "<!DOCTYPE M SYSTEM \"/etc/passwd\"><Morvalden/>" },
        { "invalid UTF-8", "<Morvalden a=\"\xff\xfe\"/>" },
        { "UTF-16", std::string ("\xff\xfe<\0M\0/\0>\0", 10) },
        { "deep nesting", deep },
        { "too large", tooLarge },
    };

    // Both stores, each with its own file and root.
    const std::function<SettingsStore&()> stores[] = {
        []() -> SettingsStore& { return reopenProductStore(); },
        []() -> SettingsStore& {
            GlobalSettingsManager::deleteInstance();
            return *GlobalSettingsManager::getInstance();
        },
    };
    const std::pair<juce::File, const char*> places[] = { { productSettingsFile(), "Morvalden" }, { makerSettingsFile(), "Data" } };

    for (int which = 0; which < 2; ++which)
    {
        const auto& [file, root] = places[which];
        const auto kept = file.getSiblingFile (file.getFileName() + ".bad");

        for (const auto& [what, content] : contents)
        {
            SCOPED_TRACE (juce::String (root) + ", " + what);
            firstRun();
            file.getParentDirectory().createDirectory();
            file.create(); // replaceWithData would delete the file for empty content
            file.appendData (content.data(), content.size());

            auto& store = stores[which]();

            // The bytes are kept as they were, beside a fresh file with the store's empty root.
            EXPECT_EQ (bytesOf (kept), content);
            EXPECT_FALSE (store.hasError());
            EXPECT_FALSE (store.settingExists ("a"));
            EXPECT_EQ (store.getIntSettingFor ("a"), 0);

            const auto fresh = juce::parseXML (file);
            ASSERT_NE (fresh, nullptr);
            EXPECT_TRUE (fresh->hasTagName (root));
            EXPECT_EQ (fresh->getNumAttributes(), 0);

            // Changes are saved as usual, and the kept file is left alone.
            store.setIntSetting ("a", 5);
            EXPECT_EQ (stores[which]().getIntSettingFor ("a"), 5);
            EXPECT_EQ (bytesOf (kept), content);
        }
    }

    // A byte-order mark in front of good settings is fine.
    firstRun();
    productSettingsFile().getParentDirectory().createDirectory();
    const std::string withMark ("\xef\xbb\xbf<Morvalden a=\"7\"/>");
    productSettingsFile().replaceWithData (withMark.data(), withMark.size());
    EXPECT_EQ (reopenProductStore().getIntSettingFor ("a"), 7);
    EXPECT_FALSE (productSettingsFile().getSiblingFile ("Settings.xml.bad").exists());
}

TEST_F (Settings, AFileKeptFromAnEarlierMishapIsNeverReplaced)
{
    const auto folder = productSettingsFile().getParentDirectory();
    ASSERT_TRUE (folder.createDirectory());

    // Each unreadable file of a later run goes to the next free name.
    const char* const broken[] = { "first", "second", "third" };

    for (const auto* content : broken)
    {
        SCOPED_TRACE (content);
        ASSERT_TRUE (productSettingsFile().replaceWithText (content));
        auto& store = reopenProductStore();
        EXPECT_FALSE (store.hasError());
        store.setIntSetting ("written", 1);
    }

    EXPECT_EQ (folder.getChildFile ("Settings.xml.bad").loadFileAsString(), juce::String ("first"));
    EXPECT_EQ (folder.getChildFile ("Settings.xml.2.bad").loadFileAsString(), juce::String ("second"));
    EXPECT_EQ (folder.getChildFile ("Settings.xml.3.bad").loadFileAsString(), juce::String ("third"));
    EXPECT_EQ (reopenProductStore().getIntSettingFor ("written"), 1);
}

TEST_F (Settings, APipeOrAFolderInTheFilesPlaceIsKeptBesideAFileWrittenInItsPlace)
{
    // What a mistake or another program may leave where a settings file belongs. None is
    // read (JUCE's open of a pipe would wait for a writer forever); each is kept as it is.
    struct Thing
    {
        const char* what;
        std::function<bool (const juce::File&)> make, isIt;
    };

    const Thing things[] = {
        { "a named pipe",
          [] (const juce::File& place) { return ::mkfifo (place.getFullPathName().toRawUTF8(), 0600) == 0; },
          [] (const juce::File& place) {
              struct stat info;
              return ::lstat (place.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
          } },
        { "a folder with a file in it",
          [] (const juce::File& place) { return place.createDirectory() && place.getChildFile ("inside").replaceWithText ("kept"); },
          [] (const juce::File& place) { return place.getChildFile ("inside").loadFileAsString() == "kept"; } },

        // A link is kept as the link it was, wherever it leads: to a pipe, nowhere (a folder
        // not mounted yet), or round in a loop.
        { "a link to a named pipe",
          [] (const juce::File& place) {
              const auto pipe = place.getSiblingFile ("pipe");
              return ::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) == 0 && ::symlink ("pipe", place.getFullPathName().toRawUTF8()) == 0;
          },
          [] (const juce::File& place) { return linksTo (place, "pipe"); } },
        { "a link that leads nowhere",
          [] (const juce::File& place) { return ::symlink ("/nowhere/Settings.xml", place.getFullPathName().toRawUTF8()) == 0; },
          [] (const juce::File& place) { return linksTo (place, "/nowhere/Settings.xml"); } },
        { "a link to itself",
          [] (const juce::File& place) { return ::symlink (place.getFileName().toRawUTF8(), place.getFullPathName().toRawUTF8()) == 0; },
          [] (const juce::File& place) { return linksTo (place, "Settings.xml"); } },
    };

    for (const auto& [file, root] : { std::pair (productSettingsFile(), "Morvalden"), std::pair (makerSettingsFile(), "Data") })
    {
        for (const auto& thing : things)
        {
            // Once with the usual name free, once beside a file kept from an earlier mishap.
            for (const auto earlierMishap : { false, true })
            {
                SCOPED_TRACE (juce::String (root) + ", " + thing.what + (earlierMishap ? ", beside an earlier kept file" : ""));
                firstRun();
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (thing.make (file));

                const auto earlier = file.getSiblingFile (file.getFileName() + ".bad");

                if (earlierMishap)
                {
                    ASSERT_TRUE (earlier.replaceWithText ("earlier"));
                }

                // The plug-in opens: its news check reads both stores.
                const auto processor = std::make_unique<Processor>();
                SettingsStore& store = root == juce::String ("Data") ? static_cast<SettingsStore&> (*GlobalSettingsManager::getInstance())
                                                                     : *SettingsManager::getInstance();

                const auto kept = earlierMishap ? file.getSiblingFile (file.getFileName() + ".2.bad") : earlier;
                EXPECT_TRUE (thing.isIt (kept)) << kept.getFullPathName() << " is not what stood in the file's place";

                if (earlierMishap)
                {
                    EXPECT_EQ (earlier.loadFileAsString(), "earlier");
                }

                // A regular file with the store's empty root stands in its place, and changes are
                // saved to it as usual.
                EXPECT_FALSE (store.hasError());
                if (! StateFiles::isRegularFile (file)) // reading it could wait for ever
                {
                    ADD_FAILURE() << "no regular file in the settings file's place";
                    continue;
                }

                const auto fresh = juce::parseXML (file);
                ASSERT_NE (fresh, nullptr);
                EXPECT_TRUE (fresh->hasTagName (root));

                store.setIntSetting ("a", 5);
                EXPECT_EQ (juce::parseXML (file)->getIntAttribute ("a"), 5);
            }
        }
    }
}

TEST_F (Settings, SomethingThatCannotBeSetAsideIsNeverWrittenOver)
{
    // A folder where the file should be, in a folder that cannot be written: nothing can be
    // moved there or written. The store works without a file and leaves the folder as it is.
    ASSERT_TRUE (productSettingsFile().getChildFile ("inside").create());

    const testsupport::ReadOnlyFolder readOnly (productSettingsFile().getParentDirectory().getFullPathName().toStdString());

    if (! readOnly.applied)
        GTEST_SKIP() << "the settings folder could not be made read-only: " << readOnly.whyNot;

    auto& store = reopenProductStore();
    EXPECT_TRUE (store.hasError());
    store.setIntSetting ("a", 5);

    EXPECT_TRUE (productSettingsFile().isDirectory());
    EXPECT_TRUE (productSettingsFile().getChildFile ("inside").existsAsFile());
    EXPECT_FALSE (productSettingsFile().getSiblingFile ("Settings.xml.bad").exists());
}

TEST_F (Settings, ALargeFileNeitherHoldsUpThePluginNorIsRead)
{
    // count distinct names, in descending order (each new name goes to the front of JUCE's
    // sorted pool of names, the parser's slowest case), after a real setting; padded with
    // blanks to bytes.
    auto settingsOf = [] (const char* root, int count, size_t bytes) {
        const std::string first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const std::string rest = "0123456789" + first;
        const auto restSize = (int) rest.size();

        std::string text = std::string ("<") + root + " last_news_checked=\"7\"";
        text.reserve (bytes);

        for (int i = count; --i >= 0;)
            text += std::string (" ") + first[(size_t) (i / (restSize * restSize))] + rest[(size_t) (i / restSize % restSize)]
                    + rest[(size_t) (i % restSize)] + "=\"\"";

        text.append (bytes - 2 - juce::jmin (bytes - 2, text.size()), ' ');
        return text + "/>";
    };

    struct Case
    {
        const char* what;
        int names;
        size_t bytes;
        bool read;
    };

    const Case cases[] = {
        { "as many names as the largest file read holds", (int) (SettingsStore::maxFileBytes - 40) / 7, SettingsStore::maxFileBytes, true },
        { "130,000 names in 1 MB", 130000, (size_t) 1 << 20, false },
    };

    for (const auto& c : cases)
    {
        for (const auto& [file, root] : { std::pair (productSettingsFile(), "Morvalden"), std::pair (makerSettingsFile(), "Data") })
        {
            SCOPED_TRACE (juce::String (c.what) + ", " + root);
            firstRun();
            const auto text = settingsOf (root, c.names, c.bytes);
            ASSERT_TRUE (file.getParentDirectory().createDirectory());
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

            // The news check reads both stores as the plug-in opens.
            const auto start = juce::Time::getMillisecondCounterHiRes();
            auto processor = std::make_unique<Processor>();
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 5000.0);

            SettingsStore& store = file == productSettingsFile() ? static_cast<SettingsStore&> (*SettingsManager::getInstance())
                                                                 : *GlobalSettingsManager::getInstance();
            EXPECT_EQ (store.getIntSettingFor ("last_news_checked"), c.read ? 7 : 0);

            // One that is not read is kept aside as it was.
            const auto kept = bytesOf (file.getSiblingFile (file.getFileName() + ".bad"));
            EXPECT_TRUE (c.read ? kept.empty() : kept == text) << kept.size() << " bytes kept";
        }
    }
}
