#include "XTestDisplay.h"

// Before any test of this program makes a window: the window-manager atoms a desktop
// session would have.
static testing::Environment* const windowManagerAtoms = testing::AddGlobalTestEnvironment (new shelltest::WindowManagerAtoms);
