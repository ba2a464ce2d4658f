#include "framework/state/GlobalSettingsManager.h"
#include "framework/state/SettingsManager.h"
#include "tests/framework/state/StateTestSupport.h"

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

TEST_F (Settings, AFileThatIsNoSettingsFileIsNeverOverwritten)
{
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";

    // GCC 12 at -O3 mistakes the moves of the long strings below for copies through a short string's inline buffer.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Warray-bounds", "-Wstringop-overflow")
    const std::pair<const char*, std::string> contents[] = {
        { "garbage", "not xml at all" },
        { "empty", "" },
        { "truncated", "<?xml version=\"1.0\"?><Morvalden a=\"1\" b=\"2" },
        { "entities", "<?xml version=\"1.0\"?><!DOCTYPE M [<!ENTITY a \"aaaa\">]><Morvalden a=\"&a;\"/>" },
        { "external entity", "<!DOCTYPE M SYSTEM \"/etc/passwd\"><Morvalden/>" },
        { "invalid UTF-8", "<Morvalden a=\"\xff\xfe\"/>" },
        { "UTF-16", std::string ("\xff\xfe<\0M\0/\0>\0", 10) },
        { "deep nesting", deep },
        { "too large", "<Morvalden a=\"" + std::string (SettingsStore::maxFileBytes, 'x') + "\"/>" },
    };
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    for (const auto& [what, content] : contents)
    {
        SCOPED_TRACE (what);
        productSettingsFile().getParentDirectory().createDirectory();
        productSettingsFile().deleteFile();
        productSettingsFile().create(); // replaceWithData would delete the file for empty content
        productSettingsFile().appendData (content.data(), content.size());

        auto& store = reopenProductStore();
        EXPECT_TRUE (store.hasError());
        EXPECT_FALSE (store.settingExists ("a"));
        EXPECT_EQ (store.getStringSettingFor ("a"), "");
        EXPECT_EQ (store.getIntSettingFor ("a"), 0);

        store.setIntSetting ("a", 5);
        store.setStringSetting ("b", "x");
        store.removeSetting ("a");

        EXPECT_EQ (bytesOf (productSettingsFile()), content);
    }

    // A byte-order mark in front of good settings is fine.
    const std::string withMark ("\xef\xbb\xbf<Morvalden a=\"7\"/>");
    productSettingsFile().replaceWithData (withMark.data(), withMark.size());
    EXPECT_EQ (reopenProductStore().getIntSettingFor ("a"), 7);
}
