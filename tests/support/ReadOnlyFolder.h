#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport
{
    /** While it lives, a folder cannot be written by this process, root or not.

        Permissions do not stop root, so for root the folder is bound read-only onto itself
        in the test program's own mount namespace, where a write fails as on a read-only disk;
        others lose the folder's write permissions. A file is then tried in the folder, and
        only when that fails does `applied` hold; otherwise `whyNot` says what stood in the way. */
    class ReadOnlyFolder
    {
    public:
        /** Gives the test program a mount namespace of its own, so that a read-only mount
            reaches no process outside it (and the processes it starts). Called first thing in
            main: a namespace is taken up by the calling thread and the threads it starts
            afterwards, not by threads already running. Without the right to mount (not root,
            or a container that forbids it) nothing changes. */
        static void enterOwnMountNamespace()
        {
            if (! hasOneThread())
            {
                namespaceProblem() = "the program already ran several threads when it tried to enter a mount namespace of its own";
                return;
            }

            if (::unshare (CLONE_NEWNS) != 0)
            {
                namespaceProblem() = std::string ("a mount namespace of its own was refused (") + std::strerror (errno) + ")";
                return;
            }

            // Private from the root down, so that no mount made here reaches the namespace left.
            if (::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            {
                namespaceProblem() = std::string ("the own mount namespace could not be made private (") + std::strerror (errno) + ")";
                return;
            }

            ownMountNamespace() = true;
        }

        explicit ReadOnlyFolder (const std::filesystem::path& folderToProtect) : folder (folderToProtect)
        {
            struct stat info {};

            if (::stat (folder.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
            {
                whyNot = folder.string() + " is not a folder";
                return;
            }

            if (::geteuid() != 0)
            {
                if (::chmod (folder.c_str(), info.st_mode & ~(mode_t) (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
                {
                    previousMode = info.st_mode & 07777;

                    if (cannotBeWritten())
                    {
                        applied = true;
                        return;
                    }

                    restore();
                    whyNot = "the folder's write permissions were taken away, yet a file could be written in it; ";
                }
                else
                {
                    whyNot = std::string ("the folder's write permissions could not be taken away (") + std::strerror (errno) + "); ";
                }
            }
            else
            {
                whyNot = "root writes whatever a folder's permissions say; ";
            }

            if (! ownMountNamespace())
            {
                whyNot += whyNoMounts();
                return;
            }

            if (::mount (folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
            {
                whyNot += std::string ("the folder could not be bound onto itself (") + std::strerror (errno) + ")";
                return;
            }

            mounted = true;

            if (::mount (nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            {
                whyNot += std::string ("the folder's mount could not be made read-only (") + std::strerror (errno) + ")";
                restore();
                return;
            }

            if (! cannotBeWritten())
            {
                whyNot += "the folder was mounted read-only, yet a file could be written in it";
                restore();
                return;
            }

            applied = true;
            whyNot.clear();
        }

        ~ReadOnlyFolder() { restore(); }

        ReadOnlyFolder (const ReadOnlyFolder&) = delete;
        ReadOnlyFolder& operator= (const ReadOnlyFolder&) = delete;

        bool applied = false;
        std::string whyNot;

        /** Empty where a folder can be made read-only; otherwise why not, as far as can be
            told without trying it on a folder. */
        static std::string whyNotPossible()
        {
            return ::geteuid() != 0 || ownMountNamespace() ? std::string()
                                                            : "root writes whatever a folder's permissions say; " + whyNoMounts();
        }

    private:
        static std::string whyNoMounts()
        {
            return namespaceProblem().empty() ? std::string ("the test program has no mount namespace of its own") : namespaceProblem();
        }

        static bool& ownMountNamespace()
        {
            static bool entered = false;
            return entered;
        }

        static std::string& namespaceProblem()
        {
            static std::string problem;
            return problem;
        }

        static bool hasOneThread()
        {
            std::error_code error;
            const std::filesystem::directory_iterator tasks ("/proc/self/task", error);
            return ! error && std::distance (std::filesystem::begin (tasks), std::filesystem::end (tasks)) == 1;
        }

        /** Whether creating a file in the folder fails as it does in a folder that cannot be written. */
        bool cannotBeWritten() const
        {
            const auto probe = folder / (".read-only-probe-" + std::to_string (::getpid()));
            const auto fd = ::open (probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

            if (fd < 0)
                return errno == EROFS || errno == EACCES || errno == EPERM;

            ::close (fd);
            ::unlink (probe.c_str());
            return false;
        }

        void restore()
        {
            if (mounted && (::umount2 (folder.c_str(), 0) == 0 || ::umount2 (folder.c_str(), MNT_DETACH) == 0))
                mounted = false;

            if (previousMode >= 0 && ::chmod (folder.c_str(), (mode_t) previousMode) == 0)
                previousMode = -1;
        }

        std::filesystem::path folder;
        bool mounted = false;
        int previousMode = -1;
    };
}
