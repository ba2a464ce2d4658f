#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A half spectrum (bins 0 to N/2 of a real signal of N samples) kept as separate real and
    imaginary parts, the layout in which the partitioned convolutions' multiply-adds run as
    plain vector loops. */
struct SplitSpectrum
{
    std::vector<float> re, im;

    void setSize (int bins)
    {
        re.assign ((size_t) bins, 0.0f);
        im.assign ((size_t) bins, 0.0f);
    }

    void clear() noexcept
    {
        std::fill (re.begin(), re.end(), 0.0f);
        std::fill (im.begin(), im.end(), 0.0f);
    }

    int getNumBins() const noexcept { return (int) re.size(); }

    /** this += x * h, bin by bin. */
    void addProduct (const SplitSpectrum& x, const SplitSpectrum& h) noexcept
    {
        auto* accRe = re.data();
        auto* accIm = im.data();
        const auto* xRe = x.re.data();
        const auto* xIm = x.im.data();
        const auto* hRe = h.re.data();
        const auto* hIm = h.im.data();
        const auto bins = getNumBins();

        for (int bin = 0; bin < bins; ++bin)
        {
            accRe[bin] += xRe[bin] * hRe[bin] - xIm[bin] * hIm[bin];
            accIm[bin] += xRe[bin] * hIm[bin] + xIm[bin] * hRe[bin];
        }
    }

    /** this = a * wa + b * wb, bin by bin. */
    void setWeightedSum (const SplitSpectrum& a, float wa, const SplitSpectrum& b, float wb) noexcept
    {
        for (size_t bin = 0; bin < re.size(); ++bin)
        {
            re[bin] = a.re[bin] * wa + b.re[bin] * wb;
            im[bin] = a.im[bin] * wa + b.im[bin] * wb;
        }
    }
};

/** Real transforms of one power-of-two size between samples and SplitSpectrum, on JUCE's FFT
    (FFTW here, the system's FFT on macOS). The work buffer is made by prepare: forward and
    inverse then allocate nothing. */
class RealTransform
{
public:
    void prepare (int fftSize)
    {
        size = fftSize;
        fft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 (fftSize)));
        work.assign ((size_t) (2 * fftSize), 0.0f);
        numTransforms = 0;
    }

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    /** The forward and inverse transforms made since prepare. */
    juce::int64 getNumTransforms() const noexcept { return numTransforms; }

    /** The spectrum of size samples. */
    void forward (const float* samples, SplitSpectrum& result) noexcept { forward (samples, size, result); }

    /** The spectrum of the first count samples (at most size) followed by silence. */
    void forward (const float* samples, int count, SplitSpectrum& result) noexcept
    {
        count = juce::jlimit (0, size, count);
        std::copy (samples, samples + count, work.begin());
        std::fill (work.begin() + count, work.end(), 0.0f);
        fft->performRealOnlyForwardTransform (work.data(), true);
        ++numTransforms;

        for (int bin = 0; bin < getNumBins(); ++bin)
        {
            result.re[(size_t) bin] = work[(size_t) (2 * bin)];
            result.im[(size_t) bin] = work[(size_t) (2 * bin + 1)];
        }
    }

    /** The size samples of a spectrum; returns them in the work buffer, valid until the next
        transform. */
    const float* inverse (const SplitSpectrum& spectrum) noexcept
    {
        const auto bins = getNumBins();

        for (int bin = 0; bin < bins; ++bin)
        {
            work[(size_t) (2 * bin)] = spectrum.re[(size_t) bin];
            work[(size_t) (2 * bin + 1)] = spectrum.im[(size_t) bin];
        }

        // The conjugate-symmetric upper half too, whichever FFT engine reads it.
        for (int bin = bins; bin < size; ++bin)
        {
            work[(size_t) (2 * bin)] = spectrum.re[(size_t) (size - bin)];
            work[(size_t) (2 * bin + 1)] = -spectrum.im[(size_t) (size - bin)];
        }

        fft->performRealOnlyInverseTransform (work.data());
        ++numTransforms;
        return work.data();
    }

private:
    int size = 0;
    juce::int64 numTransforms = 0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<float> work;
};
