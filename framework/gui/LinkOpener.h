#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Opens web links in the user's browser through the desktop's opener (DesktopOpener:
    "xdg-open" on Linux, "open" on macOS), started directly with the address as its one
    argument, never through a shell, so nothing in an address can become a command.

    Only http and https addresses are opened: a link is an absolute web address without
    blanks or control characters (so it cannot pass for an option of the opener either).
    Anything else is refused and nothing is started.

    Message thread only. */
class LinkOpener
{
public:
    /** Starts a command given as its program and arguments; true when it was started. */
    using Launcher = std::function<bool (const juce::StringArray& command)>;

    /** Opens address; false when it is not a web link or the opener could not be started. */
    static bool openLink (const juce::String& address);

    /** True for an absolute http or https address without blanks or control characters. */
    static bool isWebLink (const juce::String& address);

    /** The command that opens address: the desktop's opener and the address. */
    static juce::StringArray commandFor (const juce::String& address);

    /** Replaces how commands are started for as long as it lives (tests, which must not start
        a browser). Scopes nest; the previous launcher comes back when one ends. */
    class ScopedLauncher
    {
    public:
        explicit ScopedLauncher (Launcher launcher);
        ~ScopedLauncher();

    private:
        Launcher previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedLauncher)
    };

    /** The launcher used unless a test replaces it: DesktopOpener::launchDetached, which starts
        the command detached, without a shell. */
    static bool startCommand (const juce::StringArray& command);

private:
    static Launcher& currentLauncher();
};
