/*
 * Designs the three tone-stack bands from knob values. Each setter passes its band's filter, a
 * filter-maker function and a fixed BandLaw to design. design turns the knob into a position n and
 * a signed offset d, derives the frequency, Q and gain, and assigns the new coefficients to the
 * shared biquad.
 */
#include "product/stages/MorvaldenToneStack.h"

#include "framework/processor/DecibelGain.h"

namespace
{
    using BandLaw = MorvaldenToneStack::BandLaw;

    // The fields are frequency, frequencySpan, q, qSpan, boostDb and cutDb. The mid span is
    // negative, so its centre falls as the knob rises. Only the treble band moves its Q.
    constexpr BandLaw bassLaw { 300.0f, 140.0f, 0.7f, 0.0f, 2.0f, 5.0f };
    constexpr BandLaw midLaw { 550.0f, -50.0f, 1.0f, 0.0f, 3.0f, 4.0f };
    constexpr BandLaw trebleLaw { 1100.0f, 1700.0f, 0.55f, 0.02f, 8.0f, 12.0f };
}

void MorvaldenToneStack::design (FilterDesign::SharedBiquad& filter, Maker maker, const BandLaw& law, float value)
{
    // When either check fails, the band keeps its previous coefficients.
    if (! FilterDesign::canDesignAt (sampleRate) || ! std::isfinite (value))
        return;

    const auto n = normalisedKnob (value);
    // d runs from -1 to 1. cutDb is positive, so a negative d yields a cut. For example, bass at n
    // = 0.25 gives d = -0.5, a gain of -2.5 dB and a frequency of 335 Hz.
    const auto d = 2.0f * n - 1.0f;
    const auto gain = DecibelGain::toFactor (d * (d >= 0.0f ? law.boostDb : law.cutDb));
    const auto frequency = FilterDesign::limitFrequency (sampleRate, law.frequency + law.frequencySpan * n);

    FilterDesign::assign (filter, maker (sampleRate, frequency, law.q + law.qSpan * n, gain));
}

void MorvaldenToneStack::setBass (float value) { design (bassFilter, FilterDesign::Design::makeLowShelf, bassLaw, value); }
void MorvaldenToneStack::setMid (float value) { design (midFilter, FilterDesign::Design::makePeakFilter, midLaw, value); }
void MorvaldenToneStack::setTreble (float value) { design (trebleFilter, FilterDesign::Design::makeHighShelf, trebleLaw, value); }
