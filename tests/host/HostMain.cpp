#include <gtest/gtest.h>

#include "tests/support/HeadlessDisplay.h"
#include "tests/support/PrivateHome.h"

#include <filesystem>
#include <fstream>

int main (int argc, char** argv)
{
    stayHeadlessUnlessGivenADisplay();

    PrivateHome home;

    if (home.path.empty())
        return 1;

    // Every plug-in instance asks the maker's site for news when it is made: the maker's
    // settings in the private home point it at a closed port of this machine instead, so the
    // tests (which make instances by the thousand) stay off the network.
    const auto makerSettings = home.path / ".config" / "Vantic DSP" / "Settings.xml";
    std::filesystem::create_directories (makerSettings.parent_path());
    std::ofstream (makerSettings) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Data news_feed_address=\"http://127.0.0.1:9\"/>\n";

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
