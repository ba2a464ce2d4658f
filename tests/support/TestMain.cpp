#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "tests/support/HeadlessDisplay.h"
#include "tests/support/PrivateHome.h"
#include "tests/support/ReadOnlyFolder.h"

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
    return RUN_ALL_TESTS();
}
