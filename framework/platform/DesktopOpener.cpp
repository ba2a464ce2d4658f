#include "framework/platform/DesktopOpener.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>
#include <vector>

namespace DesktopOpener
{
    juce::String program()
    {
#if JUCE_MAC
        return "open";
#elif JUCE_LINUX || JUCE_BSD
        return "xdg-open";
#else
        return {};
#endif
    }

    juce::StringArray commandFor (const juce::File& target)
    {
        if (program().isEmpty())
            return {};

        return { program(), target.getFullPathName() };
    }

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    bool launchDetached (const juce::StringArray& arguments)
    {
        if (arguments.isEmpty() || arguments[0].isEmpty())
            return false;

        // Everything the child needs is made before the fork: after it, only calls that are
        // safe in the child of a threaded process.
        std::vector<std::string> storage;

        for (const auto& a : arguments)
            storage.push_back (a.toStdString());

        std::vector<char*> argv;

        for (auto& s : storage)
            argv.push_back (s.data());

        argv.push_back (nullptr);

        // The grandchild reports a failed exec through this pipe; a successful exec closes it.
        int report[2];

        if (::pipe (report) != 0)
            return false;

        for (auto fd : report)
            ::fcntl (fd, F_SETFD, FD_CLOEXEC);

        const auto child = ::fork();

        if (child < 0)
        {
            ::close (report[0]);
            ::close (report[1]);
            return false;
        }

        if (child == 0)
        {
            // The intermediate child ends at once, so the program is nobody's child to wait for.
            const auto grandchild = ::fork();

            if (grandchild == 0)
            {
                ::setsid();

                sigset_t none;
                sigemptyset (&none);
                ::sigprocmask (SIG_SETMASK, &none, nullptr);
                ::signal (SIGTERM, SIG_DFL);
                ::signal (SIGINT, SIG_DFL);
                ::signal (SIGPIPE, SIG_DFL);

                if (const auto devNull = ::open ("/dev/null", O_RDWR); devNull >= 0)
                {
                    ::dup2 (devNull, STDIN_FILENO);
                    ::dup2 (devNull, STDOUT_FILENO);

                    if (devNull > STDERR_FILENO)
                        ::close (devNull);
                }

                ::execvp (argv[0], argv.data());

                const int error = errno;
                [[maybe_unused]] const auto written = ::write (report[1], &error, sizeof (error));
                ::_exit (127);
            }

            ::_exit (grandchild < 0 ? 1 : 0);
        }

        ::close (report[1]);

        int status = 0;
        while (::waitpid (child, &status, 0) < 0 && errno == EINTR)
        {}

        int execError = 0;
        ssize_t got;
        while ((got = ::read (report[0], &execError, sizeof (execError))) < 0 && errno == EINTR)
        {}
        ::close (report[0]);

        return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
    }
#else
    bool launchDetached (const juce::StringArray&)
    {
        return false;
    }
#endif

    bool isOpenableWebAddress (const juce::String& address)
    {
        const auto lower = address.toLowerCase();
        const auto schemeLength = lower.startsWith ("https://") ? 8 : lower.startsWith ("http://") ? 7
                                                                                                   : 0;

        if (schemeLength == 0 || address.length() <= schemeLength || address.length() > 4096)
            return false;

        // A host must follow the scheme.
        if (juce::String ("/?#@:").containsChar (address[schemeLength]))
            return false;

        for (auto p = address.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (c <= 0x20 || c >= 0x7f)
                return false;
        }

        return true;
    }

    juce::StringArray commandForWebAddress (const juce::String& address)
    {
        if (! isOpenableWebAddress (address) || program().isEmpty())
            return {};

        return { program(), address };
    }

    bool openWebAddress (const juce::String& address)
    {
        if (! isOpenableWebAddress (address))
            return false;

#if JUCE_WINDOWS
        // The shell's URL opener takes the address as one item; no command line is parsed.
        return juce::URL (address).launchInDefaultBrowser();
#else
        return launchDetached (commandForWebAddress (address));
#endif
    }

    bool open (const juce::File& target)
    {
#if JUCE_WINDOWS
        // The shell's document opener takes the path as one item; no command line is parsed.
        return target.startAsProcess();
#else
        return launchDetached (commandFor (target));
#endif
    }
}
