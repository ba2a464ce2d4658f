// The embedded amp models against the reference amplifier they were trained to imitate,
// run through the product's own inference.

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include "tests/support/BuildPaths.h"
#include "BinaryData.h"
#include "framework/neural/VanticNeural.h"

#include <cmath>

namespace
{
    using Model = vantic::nn::LstmModel<32>;

    const char* const modelNames[] = { "FLAT", "BOOST", "FLAT_PWR", "BOOST_PWR" };

    std::unique_ptr<Model> loadEmbedded (const juce::String& name)
    {
        int size = 0;
        const auto* data = BinaryData::getNamedResource ((name + "_json").toRawUTF8(), size);
        if (data == nullptr)
            return nullptr;

        auto model = std::make_unique<Model>();
        if (vantic::nn::loadModelJson (*model, std::string_view (data, (size_t) size)) != vantic::nn::LoadStatus::ok)
            return nullptr;

        model->prepare (1.0f);
        model->reset();
        return model;
    }

    /** A mono fixture file; empty, with a failure, unless it is mono at `sampleRate`. */
    std::vector<float> readFixture (const juce::String& fileName, double sampleRate = 44100.0)
    {
        const auto file = juce::File (buildpaths::neuralFixtures).getChildFile (fileName);
        auto stream = file.createInputStream();
        if (stream == nullptr)
        {
            ADD_FAILURE() << "cannot read " << file.getFullPathName();
            return {};
        }

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
        if (reader == nullptr || reader->numChannels != 1 || ! juce::exactlyEqual (reader->sampleRate, sampleRate))
        {
            ADD_FAILURE() << fileName << " is not mono at " << sampleRate << " Hz";
            return {};
        }

        juce::AudioBuffer<float> buffer (1, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, false);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    /** The stage output x + y for a constant conditioning gain, from a zeroed state. */
    std::vector<float> run (Model& model, const std::vector<float>& input, float gain)
    {
        model.reset();
        std::vector<float> out (input.size());
        model.process (input.data(), gain, out.data(), (int) input.size());
        for (size_t i = 0; i < input.size(); ++i)
            out[i] += input[i];
        return out;
    }

    /** Error-to-signal ratio of the output against the target, after the warm-up samples. */
    double esr (const std::vector<float>& target, const std::vector<float>& output, size_t warmUp)
    {
        double error = 0, energy = 0;
        for (size_t i = warmUp; i < target.size(); ++i)
        {
            error += (double) (target[i] - output[i]) * (target[i] - output[i]);
            energy += (double) target[i] * target[i];
        }
        return error / energy;
    }

    juce::String gainTag (int percent)
    {
        return "_g" + juce::String (percent).paddedLeft ('0', 3);
    }

    /** Total harmonic distortion of a steady 1 kHz tone, from the DFT at its harmonics. */
    double thd (const std::vector<float>& signal, size_t from, size_t length, double sampleRate)
    {
        auto power = [&] (double frequency) {
            double re = 0, im = 0;
            for (size_t i = 0; i < length; ++i)
            {
                const auto phase = juce::MathConstants<double>::twoPi * frequency * (double) i / sampleRate;
                re += signal[from + i] * std::cos (phase);
                im += signal[from + i] * std::sin (phase);
            }
            return re * re + im * im;
        };

        double harmonics = 0;
        for (int k = 2; k <= 10; ++k)
            harmonics += power (1000.0 * k);

        return std::sqrt (harmonics / power (1000.0));
    }
}

TEST (AmpModels, EmbeddedModelsFollowTheReferenceAmplifier)
{
    const auto input = readFixture ("heldout_input.wav");
    ASSERT_GT (input.size(), 10000u);

    const int gains[] = { 0, 25, 50, 75, 100 };

    for (const auto* name : modelNames)
    {
        auto model = loadEmbedded (name);
        ASSERT_NE (model, nullptr) << name;

        for (int g : gains)
        {
            const auto target = readFixture ("heldout_" + juce::String (name) + gainTag (g) + ".wav");
            ASSERT_EQ (target.size(), input.size()) << name << " " << g;

            const auto figure = esr (target, run (*model, input, (float) g / 100.0f), 1000);
            EXPECT_LE (figure, 0.03) << name << " at gain " << g / 100.0;
            RecordProperty ((std::string (name) + "_g" + std::to_string (g)).c_str(), std::to_string (figure));
        }
    }
}

TEST (AmpModels, FollowTheReferenceAmplifierAtOtherHostRates)
{
    // The start of the held-out clip, resampled to the host rate, against the reference
    // amplifier run at that rate. The models are run as the gain stage runs them there (the
    // recurrence stretched by rate / 44.1 kHz); each must stay within twice its own 44.1 kHz
    // figure over the same stretch of the clip. The reference is causal, so that figure
    // comes from the start of the full-length files.
    const auto clip = readFixture ("heldout_input.wav");
    const size_t length = 11025; // 0.25 s at 44.1 kHz
    ASSERT_GE (clip.size(), length);
    const std::vector<float> input (clip.begin(), clip.begin() + (long) length);
    const size_t warmUp = 1000;

    for (const auto* name : modelNames)
    {
        auto model = loadEmbedded (name);
        ASSERT_NE (model, nullptr) << name;

        for (int g : { 0, 50, 100 })
        {
            const auto gain = (float) g / 100.0f;
            auto target = readFixture ("heldout_" + juce::String (name) + gainTag (g) + ".wav");
            ASSERT_GE (target.size(), length);
            target.resize (length);

            model->prepare (1.0f);
            const auto base = esr (target, run (*model, input, gain), warmUp);
            RecordProperty ((std::string (name) + gainTag (g).toStdString() + "_44100").c_str(), std::to_string (base));

            for (double rate : { 48000.0, 96000.0, 192000.0 })
            {
                const auto prefix = "rate" + juce::String ((int) rate);
                const auto inputAtRate = readFixture (prefix + "_input.wav", rate);
                const auto targetAtRate = readFixture (prefix + "_" + name + gainTag (g) + ".wav", rate);
                ASSERT_EQ (inputAtRate.size(), (size_t) std::lround (0.25 * rate));
                ASSERT_EQ (targetAtRate.size(), inputAtRate.size());

                model->prepare ((float) (rate / 44100.0));
                const auto figure = esr (targetAtRate, run (*model, inputAtRate, gain),
                                         (size_t) std::lround ((double) warmUp * rate / 44100.0));

                EXPECT_LE (figure, 2.0 * base) << name << " at gain " << gain << ", " << rate << " Hz";
                RecordProperty ((std::string (name) + gainTag (g).toStdString() + "_" + std::to_string ((int) rate)).c_str(),
                                std::to_string (figure));
            }
        }
    }
}

TEST (AmpModels, GainTurnsACleanToneIntoADistortedOne)
{
    // 1 kHz at -12 dBFS; the measurement takes 100 whole periods after half a second.
    const double rate = 44100.0;
    std::vector<float> sine (44100);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) (std::pow (10.0, -12.0 / 20.0) * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * (double) i / rate));

    std::map<std::string, std::pair<double, double>> figures;

    for (const auto* name : modelNames)
    {
        auto model = loadEmbedded (name);
        ASSERT_NE (model, nullptr) << name;

        const auto clean = thd (run (*model, sine, 0.0f), 22050, 4410, rate);
        const auto driven = thd (run (*model, sine, 1.0f), 22050, 4410, rate);
        figures[name] = { clean, driven };

        EXPECT_LT (clean, 0.05) << name;
        EXPECT_GT (driven, 0.20) << name;
    }

    EXPECT_GT (figures["BOOST"].first, figures["FLAT"].first);
    EXPECT_GT (figures["BOOST"].second, figures["FLAT"].second);
    EXPECT_GT (figures["BOOST_PWR"].first, figures["FLAT_PWR"].first);
    EXPECT_GT (figures["BOOST_PWR"].second, figures["FLAT_PWR"].second);
}
