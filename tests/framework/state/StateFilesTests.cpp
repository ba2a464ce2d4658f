#include <gtest/gtest.h>

#include "framework/state/StateFiles.h"
#include "tests/support/HiddenNesting.h"
#include "tests/support/SmallStackThread.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    juce::String textOf (const std::string& utf8)
    {
        return juce::String::fromUTF8 (utf8.data(), (int) utf8.size());
    }

    int lessThanSigns (const std::string& text)
    {
        return (int) std::count (text.begin(), text.end(), '<');
    }

    /** A root with `children` empty children: children + 2 '<'. */
    juce::String flatDocument (int children)
    {
        return "<PARAMETERS>" + juce::String::repeatedString ("<PARAM/>", children) + "</PARAMETERS>";
    }
}

TEST (StateFiles, AReadOfATerminalInAFilesPlaceNeverMakesItTheProcesssTerminal)
{
    // A terminal in place of a preset or a settings file (a link to one) is refused once open,
    // but its open alone gives a process that leads a session without a terminal (one started
    // in a sandbox's new session) that terminal as its own: its hang-up would then end the app.
    const auto terminal = ::posix_openpt (O_RDWR | O_NOCTTY);

    if (terminal < 0 || ::grantpt (terminal) != 0 || ::unlockpt (terminal) != 0 || ::ptsname (terminal) == nullptr)
        GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror (errno);

    const std::string terminalPath = ::ptsname (terminal);

    // A child that leads a session of its own reads the terminal's path.
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        if (::setsid() < 0)
            ::_exit (1);

        juce::MemoryBlock data;

        if (StateFiles::readFileCapped (terminalPath.c_str(), data, 1024))
            ::_exit (2);

        const auto own = ::open ("/dev/tty", O_RDONLY | O_NOCTTY | O_NONBLOCK);
        ::_exit (own >= 0 ? 3 : 0);
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ::close (terminal);
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "0: as it should be; 1: no session; 2: the terminal was read; 3: it became the process's terminal";
}

TEST (StateFiles, NestingHiddenFromATagReaderIsRefused)
{
    // Deep enough to overflow any thread's stack in JUCE's recursive parser; parsed on the
    // small stack a host may give, so a parser that followed the nesting ends the test
    // program on any machine, whatever stack its main thread has.
    std::vector<std::pair<const char*, juce::String>> documents;

    for (const auto& [hidingPlace, text] : hiddennesting::documents (hiddennesting::levelsPastAnyStack))
        documents.emplace_back (hidingPlace, textOf (text));

    std::vector<const char*> parsed;

    ASSERT_TRUE (testhelpers::runOnThreadWithStack (testhelpers::smallHostStackBytes, [&] {
        for (const auto& [hidingPlace, text] : documents)
            if (StateFiles::parseUntrustedXml (text) != nullptr)
                parsed.push_back (hidingPlace);
    }));

    EXPECT_TRUE (parsed.empty()) << parsed.front();
}

TEST (StateFiles, TheDeepestDocumentsAllowedParseOnASmallStack)
{
    // Behind each hiding place, as many unclosed levels as the cap leaves: JUCE's parser
    // recurses once for nearly every '<' before it finds the document unfinished.
    std::vector<juce::String> deepest;
    const auto shallow = hiddennesting::documents (0);

    for (size_t i = 0; i < shallow.size(); ++i)
    {
        const auto text = hiddennesting::documents (StateFiles::maxLessThanSigns - lessThanSigns (shallow[i].text))[i].text;
        ASSERT_EQ (lessThanSigns (text), StateFiles::maxLessThanSigns) << shallow[i].hidingPlace;
        deepest.push_back (textOf (text));
    }

    int parsedDeep = 0;
    std::unique_ptr<juce::XmlElement> flatAtCap, flatOverCap;

    ASSERT_TRUE (testhelpers::runOnThreadWithStack (testhelpers::smallHostStackBytes, [&] {
        for (const auto& text : deepest)
            parsedDeep += StateFiles::parseUntrustedXml (text) != nullptr ? 1 : 0;

        flatAtCap = StateFiles::parseUntrustedXml (flatDocument (StateFiles::maxLessThanSigns - 2));
        flatOverCap = StateFiles::parseUntrustedXml (flatDocument (StateFiles::maxLessThanSigns - 1));
    }));

    EXPECT_EQ (parsedDeep, 0); // none is a finished document

    // The cap counts every '<': a document at it is read, one above it is not.
    ASSERT_NE (flatAtCap, nullptr);
    EXPECT_EQ (flatAtCap->getNumChildElements(), StateFiles::maxLessThanSigns - 2);
    EXPECT_EQ (flatOverCap, nullptr);
}

TEST (StateFiles, CommentsAndSectionsAreReadAsTheParserReadsThem)
{
    // Tags inside a comment or a CDATA section are text to the parser, so they neither open
    // nor close anything: a document that only looks complete because of them is refused,
    // and one that is complete despite them is read.
    const std::pair<const char*, bool> cases[] = {
        { "<root><!-- </root> -->&#x", false },
        { "<root><![CDATA[ </root> ]]>", false },
        { "<root><!-- </root>", false },
        { "<root><![CDATA[ </root>", false },
        { "<root><!-- <a> --></root>", true },
        { "<root><![CDATA[<a><b>]]></root>", true },
        { "<root><a><!-- </a> --></a></root>", true },
        { "<root><?pi <a> ?></root>", true },
        { "<root a=\"1\" <!-- > <b> --> ></root>", true },
    };

    for (const auto& [text, read] : cases)
        EXPECT_EQ (StateFiles::parseUntrustedXml (text) != nullptr, read) << text;
}

TEST (XmlDocument, AnEntityAtTheEndOfTheTextIsNotReadPastIt)
{
    // The text's storage goes on past its terminating zero with markup of its own: a reader
    // that steps over the zero finds an element there.
    const char* endings[] = { "&#x", "&#x4", "&#", "&#6", "&lt", "&amp", "&" };

    for (const auto* ending : endings)
    {
        juce::String text (juce::String ("<root>") + ending);
        const auto length = (size_t) text.getNumBytesAsUTF8();
        const char beyond[] = "<beyond/></root>";

        text.preallocateBytes (length + sizeof (beyond) + 16);
        auto* bytes = text.getCharPointer().getAddress();
        ASSERT_EQ (bytes[length], 0);
        std::memcpy (bytes + length + 1, beyond, sizeof (beyond));

        juce::XmlDocument document (text);
        const auto root = document.getDocumentElement();
        EXPECT_TRUE (root == nullptr || root->getChildByName ("beyond") == nullptr) << ending;
    }
}
