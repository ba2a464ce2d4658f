#pragma once

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport
{
    /** One system call of a thread, stopped at its entry or at its exit. */
    struct SystemCall
    {
        unsigned long long number = 0;
        bool entry = true;
        std::array<unsigned long long, 6> arguments {}; ///< at its exit too
        long long result = 0;                           ///< at its exit
    };

    /** Holds one thread of a child process (one this process started) at each of its system
        calls, through ptrace, so that a test can stop it at an exact point of its work and
        end it there, as a crash or a kill would. The process's other threads run freely.
        Linux only. */
    class SyscallTrap
    {
    public:
        /** Takes hold of the thread (its id; a process's first thread has the process's id).
            When that is refused (ptrace not allowed here), attached is false and whyNot
            says why. */
        explicit SyscallTrap (pid_t thread) : tid (thread)
        {
            if (::ptrace (PTRACE_SEIZE, tid, nullptr, (void*) (long) PTRACE_O_TRACESYSGOOD) != 0)
            {
                whyNot = "ptrace (PTRACE_SEIZE): " + std::string (std::strerror (errno));
                return;
            }

            attached = true;

            // Held from the next moment it can be, so that it only runs on from here as told.
            int status = 0;

            if (::ptrace (PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0 || ::waitpid (tid, &status, __WALL) != tid || ! WIFSTOPPED (status))
            {
                whyNot = "ptrace (PTRACE_INTERRUPT): " + std::string (std::strerror (errno));
                attached = false;
                return;
            }

            stopped = true;

            if (WSTOPSIG (status) != (SIGTRAP | 0x80) && (status >> 16) != PTRACE_EVENT_STOP)
                pendingSignal = WSTOPSIG (status);
        }

        /** Lets go of the thread when it still runs; it goes on as if nothing happened. */
        ~SyscallTrap()
        {
            if (! attached)
                return;

            if (! stopped)
            {
                ::ptrace (PTRACE_INTERRUPT, tid, nullptr, nullptr);

                for (int status = 0; ::waitpid (tid, &status, __WALL) == tid;)
                {
                    if (! WIFSTOPPED (status))
                        return; // it ended meanwhile

                    if (WSTOPSIG (status) != (SIGTRAP | 0x80) && (status >> 16) != PTRACE_EVENT_STOP)
                        pendingSignal = WSTOPSIG (status);

                    break;
                }
            }

            ::ptrace (PTRACE_DETACH, tid, nullptr, (void*) (long) pendingSignal);
        }

        /** Lets the thread run, looking at each of its system calls at entry and exit, until
            stopAt returns true for one: the thread then stays stopped there (at an entry, the
            call has not run yet). False when the thread ended or the limit passed first. */
        bool runUntil (const std::function<bool (const SystemCall&)>& stopAt, std::chrono::milliseconds limit)
        {
            const auto deadline = std::chrono::steady_clock::now() + limit;
            SystemCall call;

            while (attached)
            {
                if (::ptrace (PTRACE_SYSCALL, tid, nullptr, (void*) (long) pendingSignal) != 0)
                    return false;

                stopped = false;
                pendingSignal = 0;
                int status = 0;

                while (::waitpid (tid, &status, __WALL | WNOHANG) != tid)
                {
                    if (std::chrono::steady_clock::now() > deadline)
                        return false;

                    std::this_thread::sleep_for (std::chrono::microseconds (50));
                }

                if (! WIFSTOPPED (status))
                {
                    attached = false; // it ended
                    return false;
                }

                stopped = true;

                if (WSTOPSIG (status) != (SIGTRAP | 0x80))
                {
                    // A signal on its way to the thread goes on with it; a stop of ours does not.
                    if ((status >> 16) != PTRACE_EVENT_STOP)
                        pendingSignal = WSTOPSIG (status);

                    continue;
                }

                __ptrace_syscall_info info {};

                if (::ptrace (PTRACE_GET_SYSCALL_INFO, tid, (void*) sizeof (info), &info) <= 0)
                    continue;

                if (info.op == PTRACE_SYSCALL_INFO_ENTRY)
                {
                    call.number = info.entry.nr;
                    call.entry = true;

                    for (size_t i = 0; i < call.arguments.size(); ++i)
                        call.arguments[i] = info.entry.args[i];
                }
                else if (info.op == PTRACE_SYSCALL_INFO_EXIT)
                {
                    call.entry = false;
                    call.result = info.exit.rval;
                }
                else
                {
                    continue;
                }

                if (stopAt (call))
                    return true;
            }

            return false;
        }

        /** A text in the stopped thread's memory, such as a path a system call is given (up to
            its end or 4096 bytes). */
        std::string readText (unsigned long long address) const
        {
            std::string text;
            const auto memory = ::open (("/proc/" + std::to_string (tid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);

            if (memory < 0)
                return text;

            char buffer[4096];
            const auto n = ::pread (memory, buffer, sizeof (buffer), (off_t) address);
            ::close (memory);

            if (n > 0)
                text.assign (buffer, strnlen (buffer, (size_t) n));

            return text;
        }

        /** Ends the thread's whole process where the thread is stopped, by SIGKILL: the call
            it stands at the entry of never runs. Its end is left to whoever waits for the
            process. */
        void kill()
        {
            ::kill (tid, SIGKILL);
            attached = false;
        }

        bool attached = false;
        std::string whyNot;

    private:
        pid_t tid;
        bool stopped = false;
        int pendingSignal = 0;
    };
}
