// Renders a fixed guitar-like signal through the whole processor in several settings and
// writes the output as raw 32-bit floats, or compares two such renders: how far a change moved
// the chain's output (largest difference and error-to-signal ratio per setting).
//
//     chain_render out.raw
//     chain_render --compare old.raw new.raw

#include "product/PluginProcessor.h"

#include "tests/support/GuitarSignal.h"
#include "tests/support/PrivateHome.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

namespace
{
    // With 10 s at 48 kHz, numSamples is 480000, exactly 3750 blocks of 128, so render never
    // writes past the end of the signal and every render and compare agrees on the same length.
    constexpr double rate = 48000.0;
    constexpr int blockSize = 128, seconds = 10;
    constexpr int numSamples = seconds * (int) rate;

    struct Setting
    {
        const char* name;
        bool monoInput;
        float gateThresholdDb;
    };

    // Renders are written one after another in this order, and compare slices the file by this
    // order and count, so reordering or adding settings makes older renders incomparable; a change
    // in count is caught by the length check.
    constexpr Setting settings[] = { { "mono input on", true, -100.0f },
                                     { "mono input off", false, -100.0f },
                                     { "mono input on, gate at -60 dB", true, -60.0f },
                                     { "mono input off, gate at -60 dB", false, -60.0f } };

    // Parameters take values in 0 to 1, so the plain value (decibels, switch 0 or 1) is converted
    // first.
    void setParameter (Processor& p, const juce::String& id, float plainValue)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Both output channels of one setting, interleaved. */
    std::vector<float> render (const Setting& setting)
    {
        // Each setting gets a fresh processor, so no state carries over from the previous setting.
        Processor p;
        setParameter (p, STOMP_ON.id, 1.0f);
        setParameter (p, POWERAMP_ON.id, 1.0f);
        setParameter (p, CAB_ON.id, 1.0f);
        setParameter (p, GATE_THRESHOLD_ID, setting.gateThresholdDb);
        setParameter (p, POWERAMP_RESONANCE.id, 4.0f);
        setParameter (p, POWERAMP_PRESENCE.id, 6.0f);
        setParameter (p, PLUGIN_MONO_ID, setting.monoInput ? 1.0f : 0.0f);
        // Parameters are set before prepareToPlay, so the chain starts in the setting's state from
        // its first block.
        p.prepareToPlay (rate, blockSize);

        std::vector<float> out;
        out.reserve ((size_t) numSamples * 2);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;

        // Blocks 750 apart are 2 s apart; boost turns on at block 750, off at 1500, on at 2250,
        // off at 3000. The cabinet mix goes to 0.25, 0.5 and 0.75 at blocks 1100, 2200 and 3300;
        // block 4400, which would give 1.0, is past the last block, 3749.
        for (int start = 0, b = 0; start < numSamples; start += blockSize, ++b)
        {
            // The boost switch and the cabinet mix move now and then, as a player would.
            if (b > 0 && b % 750 == 0)
                setParameter (p, STOMP_BOOST.id, (b / 750) % 2 == 1 ? 1.0f : 0.0f);
            if (b > 0 && b % 1100 == 0)
                setParameter (p, CAB_MIX.id, (float) ((b / 1100) % 5) * 0.25f);

            for (int i = 0; i < blockSize; ++i)
            {
                block.setSample (0, i, testhelpers::guitarLikeSample (rate, start + i));
                // The right channel is the same signal 1200 samples (25 ms) later, at 0.8 of the
                // level.
                block.setSample (1, i, 0.8f * testhelpers::guitarLikeSample (rate, start + i + 1200));
            }

            p.processBlock (block, midi);

            // Left and right alternate per sample, so a setting yields 960000 floats.
            for (int i = 0; i < blockSize; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out.push_back (block.getSample (ch, i));
        }

        return out;
    }

    // Reading stops at the first short read, so trailing bytes short of a float are dropped, and a
    // missing file gives an empty vector that fails the length check.
    std::vector<float> readRaw (const char* path)
    {
        std::ifstream in (path, std::ios::binary);
        std::vector<float> data;
        float value;
        while (in.read (reinterpret_cast<char*> (&value), sizeof value))
            data.push_back (value);
        return data;
    }
}

int main (int argc, char** argv)
{
    // Comparing only reads files, so it runs before and without the JUCE set-up.
    if (argc == 4 && std::string (argv[1]) == "--compare")
    {
        const auto a = readRaw (argv[2]), b = readRaw (argv[3]);
        const auto perSetting = (size_t) numSamples * 2;

        if (a.size() != b.size() || a.size() != perSetting * std::size (settings))
        {
            std::printf ("the renders differ in length (%zu and %zu floats)\n", a.size(), b.size());
            return 1;
        }

        for (size_t s = 0; s < std::size (settings); ++s)
        {
            double error = 0.0, signal = 0.0, largest = 0.0, peak = 0.0;

            // The first file is the reference: differences are new minus old, and the signal
            // energy comes from the old render.
            for (size_t i = s * perSetting; i < (s + 1) * perSetting; ++i)
            {
                const auto d = (double) b[i] - (double) a[i];
                error += d * d;
                signal += (double) a[i] * a[i];
                largest = std::max (largest, std::abs (d));
                peak = std::max (peak, std::abs ((double) a[i]));
            }

            // The added 1e-300 keeps the logarithm finite when the renders are identical, giving
            // about -3000 dB instead of minus infinity.
            std::printf ("%-32s largest difference %.3g (output peak %.3g), error-to-signal ratio %.3g (%.1f dB)\n",
                         settings[s].name, largest, peak, error / signal, 10.0 * std::log10 (error / signal + 1e-300));
        }

        return 0;
    }

    if (argc != 2)
    {
        std::printf ("usage: chain_render out.raw | chain_render --compare old.raw new.raw\n");
        return 2;
    }

    PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;
    std::ofstream out (argv[1], std::ios::binary);

    // Settings are written back to back with no header, so the file's length alone identifies its
    // layout.
    for (const auto& setting : settings)
    {
        const auto samples = render (setting);
        out.write (reinterpret_cast<const char*> (samples.data()), (std::streamsize) (samples.size() * sizeof (float)));
    }

    return 0;
}
