#pragma once

// What the system says about a process's threads: how many there are and how often each one
// has given up the processor (voluntary and forced context switches), read from /proc. The
// benchmarks use it to count the threads an instance adds and the wake-ups of an idle app,
// so these figures come from the system and not from what the code believes it started.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace processthreads
{
    struct ThreadSample
    {
        std::string name;
        long long switches = 0; // voluntary + involuntary context switches so far
    };

    inline std::string taskFolder (int pid)
    {
        return pid <= 0 ? std::string ("/proc/self/task") : "/proc/" + std::to_string (pid) + "/task";
    }

    /** Thread id -> name and context switches so far, for one process (0: this one). */
    inline std::map<int, ThreadSample> sampleThreads (int pid = 0)
    {
        std::map<int, ThreadSample> result;
        std::error_code error;

        for (const auto& entry : std::filesystem::directory_iterator (taskFolder (pid), error))
        {
            ThreadSample sample;
            std::ifstream status (entry.path() / "status");

            for (std::string line; std::getline (status, line);)
            {
                if (line.rfind ("Name:", 0) == 0)
                    sample.name = line.substr (line.find_first_not_of (" \t", 5));
                else if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                    sample.switches += std::stoll (line.substr (line.find (':') + 1));
            }

            result[std::stoi (entry.path().filename().string())] = sample;
        }

        return result;
    }

    inline int countThreads (int pid = 0) { return (int) sampleThreads (pid).size(); }

    struct Wakeups
    {
        int tid = 0;
        std::string name;
        double perSecond = 0.0;
    };

    /** Wake-ups per second of every thread of a process over a window, busiest first. A
        thread wakes once for every time it gave up the processor, so the context switches
        over the window count its wake-ups. */
    inline std::vector<Wakeups> measureWakeups (int pid, std::chrono::milliseconds window)
    {
        const auto before = sampleThreads (pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for (window);
        const auto after = sampleThreads (pid);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        std::vector<Wakeups> result;

        for (const auto& [tid, sample] : after)
        {
            const auto earlier = before.find (tid);
            const auto from = earlier != before.end() ? earlier->second.switches : 0;
            result.push_back ({ tid, sample.name, (double) (sample.switches - from) / seconds });
        }

        std::sort (result.begin(), result.end(), [] (const auto& a, const auto& b) { return a.perSecond > b.perSecond; });
        return result;
    }
}
