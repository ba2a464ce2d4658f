#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

/** Measures of a rendered signal that tests and benchmarks share. No JUCE: the VST3 host's tests
    use them too. Indices may be of any integer type; [from, to) must lie inside x. */
namespace signalmeasures
{
    /** Frequency from the interpolated upward zero crossings over [from, to); 0 with fewer than
        two crossings. */
    template <typename From, typename To>
    double measuredFrequency (const std::vector<float>& x, From from, To to, double rate)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (auto i = (size_t) from + 1; i < (size_t) to; ++i)
        {
            if (x[i - 1] <= 0.0f && x[i] > 0.0f)
            {
                last = (double) (i - 1) + x[i - 1] / (x[i - 1] - x[i]);

                if (crossings++ == 0)
                    first = last;
            }
        }

        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    /** True when every sample of every channel is a normal number or zero: no NaN, no
        infinity, no subnormal. */
    inline bool allNormalOrZero (const std::vector<std::vector<float>>& channels)
    {
        for (const auto& channel : channels)
            for (auto x : channel)
                if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                    return false;

        return true;
    }

    /** Root mean square over [from, to). */
    template <typename From, typename To>
    double rms (const std::vector<float>& x, From from, To to)
    {
        double sum = 0.0;

        for (auto i = (size_t) from; i < (size_t) to; ++i)
            sum += (double) x[i] * x[i];

        return std::sqrt (sum / (double) ((size_t) to - (size_t) from));
    }
}
