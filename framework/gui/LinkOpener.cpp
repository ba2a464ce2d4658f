#include "gui/LinkOpener.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace
{
    /** Keeps the opener processes it started until they have ended, so each is waited for
        and none is left behind as a zombie. Openers hand the link to the browser and end at
        once; the check runs once a second while any is left. */
    class OpenerProcesses : private juce::Timer,
                            public juce::DeletedAtShutdown
    {
    public:
        ~OpenerProcesses() override
        {
            stopTimer();
            clearSingletonInstance();
        }

        bool start (const juce::StringArray& command)
        {
            auto process = std::make_unique<juce::ChildProcess>();

            if (! process->start (command, 0))
                return false;

            running.push_back (std::move (process));
            startTimer (1000);
            return true;
        }

        JUCE_DECLARE_SINGLETON_INLINE (OpenerProcesses, false)

    private:
        void timerCallback() override
        {
            std::erase_if (running, [] (const auto& process) { return ! process->isRunning(); });

            if (running.empty())
                stopTimer();
        }

        std::vector<std::unique_ptr<juce::ChildProcess>> running;
    };
}

bool LinkOpener::isWebLink (const juce::String& address)
{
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
   #if JUCE_MAC
    return { "open", address };
   #else
    return { "xdg-open", address };
   #endif
}

bool LinkOpener::openLink (const juce::String& address)
{
    if (! isWebLink (address))
        return false;

    return currentLauncher() (commandFor (address));
}

bool LinkOpener::startCommand (const juce::StringArray& command)
{
    return OpenerProcesses::getInstance()->start (command);
}

LinkOpener::Launcher& LinkOpener::currentLauncher()
{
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
