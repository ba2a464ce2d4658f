#include <gtest/gtest.h>

#include "tests/support/HeadlessDisplay.h"
#include "tests/support/PrivateHome.h"

int main (int argc, char** argv)
{
    stayHeadlessUnlessGivenADisplay();

    PrivateHome home;

    if (home.path.empty())
        return 1;

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
