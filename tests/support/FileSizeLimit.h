#pragma once

#include <csignal>
#include <sys/resource.h>

namespace testsupport
{
    /** While it lives, no file this process writes may grow beyond the given size, as on a
        disk that is full (root or not); the signal such a write raises is ignored meanwhile,
        so the write fails with an error as it does on a full disk. */
    class FileSizeLimit
    {
    public:
        explicit FileSizeLimit (rlim_t bytes)
        {
            ::getrlimit (RLIMIT_FSIZE, &previous);
            previousHandler = std::signal (SIGXFSZ, SIG_IGN);
            const rlimit limited { bytes < previous.rlim_max ? bytes : previous.rlim_max, previous.rlim_max };
            applied = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
        }

        ~FileSizeLimit()
        {
            ::setrlimit (RLIMIT_FSIZE, &previous);
            std::signal (SIGXFSZ, previousHandler);
        }

        FileSizeLimit (const FileSizeLimit&) = delete;
        FileSizeLimit& operator= (const FileSizeLimit&) = delete;

        bool applied = false;

    private:
        rlimit previous {};
        void (*previousHandler) (int) = SIG_DFL;
    };
}
