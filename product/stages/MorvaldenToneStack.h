#pragma once

#include "framework/dsp/ToneStack.h"

/** The amp's tone stack: a low shelf for "morvalden-low", a peak for "morvalden-mid" and a
    high shelf for "morvalden-high". Each knob moves both the gain and the frequency of its
    band, with more cut than boost; at the middle position (5) all three bands are flat.

    | band   | design     | frequency (n = knob 0..1) | Q                | gain (d = 2n - 1)        |
    | bass   | low shelf  | 300 + 140 n               | 0.7              | +2 dB .. -5 dB           |
    | mid    | peak       | 550 - 50 n                | 1.0              | +3 dB .. -4 dB           |
    | treble | high shelf | 1100 + 1700 n             | 0.55 + 0.02 n    | +8 dB .. -12 dB          |
*/
class MorvaldenToneStack : public ToneStack
{
public:
    void setBass (float value) override;
    void setMid (float value) override;
    void setTreble (float value) override;

    /** How a knob moves its band: frequency and Q from the knob's 0..1 position n, gain from
        d = 2n - 1 times the boost range above the middle, the cut range below it. */
    struct BandLaw
    {
        float frequency, frequencySpan, q, qSpan, boostDb, cutDb;
    };

private:
    using Maker = std::array<float, 6> (*) (double, float, float, float);

    /** Designs one band for a knob value (nothing below 1000 Hz or for a value that is not a number). */
    void design (FilterDesign::SharedBiquad& filter, Maker maker, const BandLaw& law, float value);
};
