/*
 * Checks that a string is an http or https address and, if it is, passes the opener program and
 * the address to the current launcher. A ScopedLauncher can swap that launcher out for as long as
 * it lives.
 */
#include "gui/LinkOpener.h"

#include "gui/DesktopOpener.h"

bool LinkOpener::isWebLink (const juce::String& address)
{
    // An empty address, or one over 4096 characters, is refused before it is parsed.
    if (address.isEmpty() || address.length() > 4096)
        return false;

    for (auto c : address)
        if (c <= ' ' || c == 0x7f)
            return false;

    const juce::URL url (address);
    const auto scheme = url.getScheme().toLowerCase();

    return (scheme == "http" || scheme == "https")
        && address.startsWithIgnoreCase (scheme + "://")
        && url.getDomain().isNotEmpty();
}

juce::StringArray LinkOpener::commandFor (const juce::String& address)
{
    return { DesktopOpener::program(), address };
}

bool LinkOpener::openLink (const juce::String& address)
{
    if (! isWebLink (address))
        return false;

    return currentLauncher() (commandFor (address));
}

bool LinkOpener::startCommand (const juce::StringArray& command)
{
   #if JUCE_WINDOWS
    // No desktop opener program there: the shell's URL handler takes the address as one item.
    return command.size() == 2 && juce::URL (command[1]).launchInDefaultBrowser();
   #else
    return DesktopOpener::launchDetached (command);
   #endif
}

LinkOpener::Launcher& LinkOpener::currentLauncher()
{
    // One launcher per process, made on first use.
    static Launcher launcher = &LinkOpener::startCommand;
    return launcher;
}

LinkOpener::ScopedLauncher::ScopedLauncher (Launcher launcher)
    : previous (std::exchange (currentLauncher(), std::move (launcher)))
{
}

LinkOpener::ScopedLauncher::~ScopedLauncher()
{
    currentLauncher() = std::move (previous);
}
