#pragma once

#include <cstdlib>

/** Test programs that are not given a display (DISPLAY unset) would otherwise reach for
    display :0, which JUCE takes by default: whatever X server happens to sit there on a
    developer's machine, or a private test server of another program, would then get windows
    and could end the test by going away. A display name that no server answers keeps such a
    program headless, as it is on a machine without X. Programs run under with-xvfb.sh have
    their own DISPLAY and keep it. */
inline void stayHeadlessUnlessGivenADisplay()
{
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
        ::setenv ("DISPLAY", ":65000", 1);
}
