/*
 * Tests that LinkOpener::openLink passes only well-formed http and https addresses to its
 * launcher. Each accepted address goes as a two-part command: the platform's desktop opener, then
 * the address unchanged. A ScopedLauncher swaps in a recording launcher for its own scope, and
 * nested launchers give way to the outer one when they end. The last test checks that
 * VanticLinks::manualAddress joins a product name's words with underscores into an address that
 * isWebLink accepts.
 */
#include "EditorTestSupport.h"

#include "gui/LinkOpener.h"
#include "gui/VanticLinks.h"

using namespace editortest;

namespace
{
   #if JUCE_MAC
    // The opener every launched command is expected to start with: "open" on macOS, "xdg-open"
    // elsewhere.
    const juce::String desktopOpener { "open" };
   #else
    const juce::String desktopOpener { "xdg-open" };
   #endif
}

TEST (LinkOpener, OpensOnlyWebLinksAndPassesThemAsOneArgument)
{
    std::vector<juce::StringArray> started;
    // Records each command instead of starting a process and reports success; the second test
    // shows that this return value becomes openLink's result.
    const LinkOpener::ScopedLauncher launcher ([&] (const juce::StringArray& command)
    {
        started.push_back (command);
        return true;
    });

    // The scheme is matched without regard to case, and characters such as $, backticks, | and ;
    // in a query are allowed because the address travels as one argument, untouched.
    const char* accepted[] = {
        "https://www.vantic-dsp.com/",
        "http://example.com/news?id=3&ref=feed",
        "HTTPS://Example.com/path",
        "https://example.com/?q=$(touch%20x)&a=`id`|b;c",
    };

    for (const auto* address : accepted)
    {
        started.clear();
        EXPECT_TRUE (LinkOpener::openLink (address)) << address;
        ASSERT_EQ (started.size(), 1u) << address;
        ASSERT_EQ (started[0].size(), 2) << address;
        EXPECT_EQ (started[0][0], desktopOpener);
        EXPECT_EQ (started[0][1], address) << "the address is passed untouched";
    }

    // Refused: empty text, other schemes, text that starts with a dash, a scheme with no host, a
    // single slash, a space or newline inside, and a host with no scheme.
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "-h",
        "--help https://example.com",
        "ftp://example.com/file",
        "https://",
        "http:/example.com",
        "https://exa mple.com",
        "https://example.com/\nrm",
        "www.example.com",
    };

    started.clear();

    for (const auto* address : refused)
        EXPECT_FALSE (LinkOpener::openLink (address)) << address;

    // No refused address may reach the launcher at all, not even one that would then be rejected.
    EXPECT_TRUE (started.empty());
}

TEST (LinkOpener, ScopedLaunchersNestAndReportTheirResult)
{
    int outer = 0, inner = 0;
    const LinkOpener::ScopedLauncher first ([&] (const juce::StringArray&) { ++outer; return true; });

    {
        const LinkOpener::ScopedLauncher second ([&] (const juce::StringArray&) { ++inner; return false; });
        // The inner launcher answers false, so openLink reports false; once it goes out of scope
        // the outer launcher answers again.
        EXPECT_FALSE (LinkOpener::openLink ("https://example.com/"));
    }

    EXPECT_TRUE (LinkOpener::openLink ("https://example.com/"));
    EXPECT_EQ (inner, 1);
    EXPECT_EQ (outer, 1);
}

TEST (LinkOpener, ManualAddressNamesTheProductWithUnderscores)
{
    EXPECT_EQ (VanticLinks::manualAddress ("Morvalden"),
               "https://www.vantic-dsp.com/files/manuals/Vantic_DSP_Morvalden_Manual.pdf");
    EXPECT_EQ (VanticLinks::manualAddress ("Morvalden Pro Max"),
               "https://www.vantic-dsp.com/files/manuals/Vantic_DSP_Morvalden_Pro_Max_Manual.pdf");
    EXPECT_TRUE (LinkOpener::isWebLink (VanticLinks::manualAddress ("Morvalden Pro Max")));
}
