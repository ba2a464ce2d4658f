#pragma once

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstring>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>

namespace testsupport
{
    /** A fresh folder on another file system than the home folder (the machine's shared-memory
        tmpfs), removed when this goes: a folder of the home folder pointed at it stands for a
        disk of its own. available is false when there is no such file system here, and whyNot
        then says so. */
    class OtherFileSystem
    {
    public:
        OtherFileSystem()
        {
            char pattern[] = "/dev/shm/morvalden-test-XXXXXX";
            struct stat home {}, here {};

            if (::mkdtemp (pattern) == nullptr)
            {
                whyNot = std::string ("no folder could be made in /dev/shm (") + std::strerror (errno) + ")";
                return;
            }

            folder = juce::File (pattern);
            available = ::stat (juce::File ("~").getFullPathName().toRawUTF8(), &home) == 0
                        && ::stat (pattern, &here) == 0 && home.st_dev != here.st_dev;

            if (! available)
                whyNot = "/dev/shm is on the same file system as the home folder";
        }

        ~OtherFileSystem()
        {
            if (folder != juce::File())
                folder.deleteRecursively();
        }

        /** Puts a link to the folder in place of target (which is removed first). */
        bool linkAs (const juce::File& target) const
        {
            target.deleteRecursively();
            return target.getParentDirectory().createDirectory() && folder.createSymbolicLink (target, true);
        }

        OtherFileSystem (const OtherFileSystem&) = delete;
        OtherFileSystem& operator= (const OtherFileSystem&) = delete;

        juce::File folder;
        bool available = false;
        std::string whyNot;
    };
}
