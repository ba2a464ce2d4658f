#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/support/HeadlessDisplay.h"
#include "tests/support/PrivateHome.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SmallStackThread.h"

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    // Before any thread starts, so that every thread of the program shares the namespace.
    testsupport::ReadOnlyFolder::enterOwnMountNamespace();

    stayHeadlessUnlessGivenADisplay();

    PrivateHome home;

    if (home.path.empty())
    {
        std::fprintf (stderr, "could not make a private HOME for the tests\n");
        return 1;
    }

    testing::InitGoogleTest (&argc, argv);

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();

    // Work a test left running past its time limit may still use JUCE: the program ends with
    // that test's failure, already reported, without shutting JUCE down under the work.
    if (testhelpers::workLeftRunning)
    {
        home.remove();
        std::fflush (nullptr);
        std::_Exit (EXIT_FAILURE);
    }

    return result;
}
