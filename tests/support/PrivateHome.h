#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdlib.h>

/** Points HOME (and the XDG folders derived from it) at a fresh temporary folder for
    the life of the test program, so no test touches a real user's files. */
struct PrivateHome
{
    PrivateHome()
    {
        char pattern[] = "/tmp/morvalden-test-home-XXXXXX";

        if (const auto* made = ::mkdtemp (pattern))
        {
            path = made;
            ::setenv ("HOME", made, 1);

            for (const auto* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR" })
                ::unsetenv (name);
        }
    }

    ~PrivateHome() { remove(); }

    /** Removes the folder and all it holds. */
    void remove()
    {
        std::error_code ignored;

        if (! path.empty())
            std::filesystem::remove_all (path, ignored);

        path.clear();
    }

    PrivateHome (const PrivateHome&) = delete;
    PrivateHome& operator= (const PrivateHome&) = delete;

    std::filesystem::path path;
};
