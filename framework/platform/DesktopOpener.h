#pragma once

#include <juce_core/juce_core.h>

/** Opens files and folders with the desktop's own handler (the file manager for a folder),
    and web addresses with the default browser.

    The handler is started directly with the path as its one argument, never through a
    shell, so no character of a path can become a command. It runs detached: nothing waits
    for it and it outlives the app. */
namespace DesktopOpener
{
    /** The desktop's opener: "xdg-open" on Linux, "open" on macOS; empty where the platform
        has no such program. */
    juce::String program();

    /** The program and its single argument: "xdg-open" and the path on Linux, "open" and the
        path on macOS. Empty where the platform has no such program. */
    juce::StringArray commandFor (const juce::File& target);

    /** Starts arguments[0] (looked up in PATH) with the rest as its arguments, in a session
        of its own, with default signal handling and standard input and output on /dev/null.
        Returns once the program has started: true when it could be started. */
    bool launchDetached (const juce::StringArray& arguments);

    /** Opens target with the desktop's handler; false when that could not be started. */
    bool open (const juce::File& target);

    /** True for an "http://" or "https://" address with a host and nothing but printable,
        non-blank ASCII characters: the only addresses openWebAddress hands on. */
    bool isOpenableWebAddress (const juce::String& address);

    /** The program and its single argument that open address in the default browser
        ("xdg-open" / "open" and the address); empty for an address that is not openable or
        where the platform has no such program. */
    juce::StringArray commandForWebAddress (const juce::String& address);

    /** Opens address in the default browser; false when it is not an openable web address
        or the browser could not be started. */
    bool openWebAddress (const juce::String& address);
}
