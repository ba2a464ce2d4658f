#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

/** A benchmark's command line: the seconds of audio (a number, at least 1) and "calls" for
    its call-length table alone. */
struct BenchArguments
{
    double seconds;
    bool callsOnly = false;

    BenchArguments (int argc, char** argv, double defaultSeconds) : seconds (defaultSeconds)
    {
        for (int i = 1; i < argc; ++i)
        {
            if (std::string (argv[i]) == "calls")
                callsOnly = true;
            else
                seconds = std::max (1.0, std::atof (argv[i]));
        }
    }
};
