#include "tests/support/XTestDisplay.h"

// Before any test of this program makes a window.
static testing::Environment* const windowManagerAtoms = testing::AddGlobalTestEnvironment (new shelltest::WindowManagerAtoms);
