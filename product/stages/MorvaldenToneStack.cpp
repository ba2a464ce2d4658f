#include "MorvaldenToneStack.h"

#include "DecibelGain.h"

float MorvaldenToneStack::bandGainDb (float value, float boostRangeDb, float cutRangeDb) const noexcept
{
    const auto d = 2.0f * normalisedKnob (value) - 1.0f;
    return d * (d >= 0.0f ? boostRangeDb : cutRangeDb);
}

void MorvaldenToneStack::setBass (float value)
{
    if (! FilterDesign::canDesignAt (sampleRate) || ! std::isfinite (value))
        return;

    const auto n = normalisedKnob (value);
    const auto frequency = FilterDesign::limitFrequency (sampleRate, 300.0f + 140.0f * n);
    const auto gain = DecibelGain::toFactor (bandGainDb (value, 2.0f, 5.0f));

    FilterDesign::assign (bassFilter, FilterDesign::Design::makeLowShelf (sampleRate, frequency, 0.7f, gain));
}

void MorvaldenToneStack::setMid (float value)
{
    if (! FilterDesign::canDesignAt (sampleRate) || ! std::isfinite (value))
        return;

    const auto n = normalisedKnob (value);
    const auto frequency = FilterDesign::limitFrequency (sampleRate, 550.0f - 50.0f * n);
    const auto gain = DecibelGain::toFactor (bandGainDb (value, 3.0f, 4.0f));

    FilterDesign::assign (midFilter, FilterDesign::Design::makePeakFilter (sampleRate, frequency, 1.0f, gain));
}

void MorvaldenToneStack::setTreble (float value)
{
    if (! FilterDesign::canDesignAt (sampleRate) || ! std::isfinite (value))
        return;

    const auto n = normalisedKnob (value);
    const auto frequency = FilterDesign::limitFrequency (sampleRate, 1100.0f + 1700.0f * n);
    const auto gain = DecibelGain::toFactor (bandGainDb (value, 8.0f, 12.0f));

    FilterDesign::assign (trebleFilter, FilterDesign::Design::makeHighShelf (sampleRate, frequency, 0.55f + 0.02f * n, gain));
}
