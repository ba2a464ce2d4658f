/*
 * Checks the top bar's two level meters. It covers their placement and captions around the centre
 * line, how a peak sample maps to a level on a 60 dB scale, the 20-tick clip hold, and the
 * 0.95-per-tick decay of the held peak with its fade near the bottom. It also checks the direction
 * each meter grows. setInOutLevels is the one entry point: each call is one tick that passes the
 * input and output peaks to the two meters, and the tests then read their level, heldPeak and
 * clipHold. Pixel checks use snapshot on a bar large enough for the features to span many pixels.
 */
#include "tests/framework/gui/editor/EditorTestSupport.h"

#include "framework/processor/PluginParameters.h"

using namespace editortest;
using namespace guitest;

namespace
{
    struct TopSectionParameters : testhelpers::ParameterHolder
    {
        // Builds the plugin's full parameter layout, so the section is constructed on a complete
        // value-tree state.
        TopSectionParameters() : ParameterHolder (PluginParameters::createParameterLayout()) {}
    };

    /** A top bar large enough for its meters to be measured in pixels: 360 × 30 meters. */
    struct TopBar
    {
        TopBar()
        {
            // 2000 × 300 gives meters 0.18 × 2000 = 360 wide and 0.1 × 300 = 30 high.
            section.setBoundsFloat (0.0f, 0.0f, 2000.0f, 300.0f);
            section.setVisible (true);
        }

        /** The colour in the middle of the meter's lit band at a share of its width from the
            end it grows from. */
        juce::Colour litPixel (VanticTolveLevelMeter& meter, float fromStart = 0.1f)
        {
            const auto image = snapshot (meter);
            // A mirrored meter grows from its left end, so fromStart counts from x = 0; otherwise
            // it counts from the right end. With 0.1 on a 360-wide unmirrored meter, the probe
            // lands at x = 324.
            const auto x = meter.mirrored ? fromStart * meter.widthFloat : (1.0f - fromStart) * meter.widthFloat;
            return pixel (image, x, 0.5f * meter.heightFloat);
        }

        TopSectionParameters parameters;
        // Declared after parameters, because the section needs their state when it is built.
        VanticTolveTopSection section { parameters.state };
    };

    // Expected colours for the clip hold, the unlit track and the lit part.
    const juce::Colour crimson { 0xffdc143c };
    const juce::Colour meterBackground { 32, 32, 32 };
    const juce::Colour lit { 220, 220, 220 };
}

TEST (VanticTolveTopSection, MetersIndicatorsAndCaptionsSitAroundTheLogo)
{
    TopSectionParameters parameters;
    VanticTolveTopSection section (parameters.state);
    section.setBoundsFloat (0.0f, 28.24f, 1250.0f, 88.25f);
    const auto W = 1250.0f, H = 88.25f, oy = section.offsetFloat.y, cy = oy + H / 2;
    // Meters are 0.18 × 1250 = 225 wide and 0.1 × 88.25 = 8.825 high, centred vertically on cy.
    const auto mw = 0.18f * W, mh = 0.1f * H, top = cy - mh / 2;

    // The input meter centres at 0.32 W = 400 and the output meter at 0.68 W = 850.
    EXPECT_TRUE (rectNear (floatBounds (section.inputMeter), { 0.32f * W - mw / 2, top, mw, mh }));
    EXPECT_TRUE (rectNear (floatBounds (section.outputMeter), { 0.68f * W - mw / 2, top, mw, mh }));
    // Each indicator is a fifth of a meter wide and 0.07 H tall, sits directly above its meter,
    // and is inset 0.065 meter widths from the meter's outer end.
    EXPECT_TRUE (rectNear (floatBounds (section.inputIndicator), { 0.32f * W - mw / 2 + 0.065f * mw, top - 0.07f * H, 0.2f * mw, 0.07f * H }));
    EXPECT_TRUE (rectNear (floatBounds (section.outputIndicator), { 0.68f * W + mw / 2 - 0.065f * mw - 0.2f * mw, top - 0.07f * H, 0.2f * mw, 0.07f * H }));

    const auto lh = 0.09f * H;
    // Captions are ten of their own heights wide, half a height below the meter, and aligned to
    // the meter's outer end.
    EXPECT_TRUE (rectNear (floatBounds (section.inputLabel), { 0.32f * W - mw / 2, cy + mh / 2 + lh / 2, 10 * lh, lh }));
    EXPECT_TRUE (rectNear (floatBounds (section.outputLabel), { 0.68f * W + mw / 2 - 10 * lh, cy + mh / 2 + lh / 2, 10 * lh, lh }));
    EXPECT_EQ (section.inputLabel.getText(), "I N P U T");
    EXPECT_EQ (section.outputLabel.getText(), "O U T P U T");
    EXPECT_EQ (section.inputLabel.findColour (juce::Label::textColourId), juce::Colour (0xffaaaaaa));

    // Clicks pass the bar and its meters.
    EXPECT_FALSE (takesClicks (section));
    EXPECT_FALSE (takesClicks (section.inputIndicator));
}

TEST (VanticTolveTopSection, FullScalePeakClipsForTwentyTicksThenFadesOut)
{
    TopBar bar;
    auto& meter = bar.section.inputMeter;

    // A peak of 1.0 fills the meter and starts the clip hold.
    bar.section.setInOutLevels (1.0f, 0.0f);
    EXPECT_FLOAT_EQ (meter.level, 1.0f);
    EXPECT_TRUE (rgbNear (bar.litPixel (meter), crimson));

    // With the first tick, these 19 silent ticks make 20 ticks of hold so far; the hold has not
    // yet reached zero.
    for (int tick = 1; tick <= 19; ++tick)
        bar.section.setInOutLevels (0.0f, 0.0f);

    EXPECT_TRUE (rgbNear (bar.litPixel (meter), crimson)) << "the clip colour holds for 20 ticks";

    // This silent tick empties the hold, and the decayed level is still high enough to draw lit.
    bar.section.setInOutLevels (0.0f, 0.0f);
    EXPECT_EQ (meter.clipHold, 0);
    EXPECT_TRUE (rgbNear (bar.litPixel (meter), lit));

    // Each tick keeps 95 % of the peak. Between levels 0.15 and 0.05 the lit part fades out,
    // and below 0.05 it is gone.
    int ticks = 20;
    auto previous = meter.level;
    bool sawFade = false;
    const auto nearEnd = [&meter] {
        const auto image = snapshot (meter);
        // Probes 6 px inside the lit part's inner end, which lies 0.3 heights (9 px here) in from
        // the meter's right edge.
        return pixel (image, meter.offsetFloat.x + meter.widthFloat - 0.3f * meter.heightFloat - 6.0f,
                      meter.offsetFloat.y + 0.5f * meter.heightFloat);
    };

    // The 400-tick cap ends the loop even if the level never falls below 0.05.
    while (meter.level >= 0.05f && ticks < 400)
    {
        bar.section.setInOutLevels (0.0f, 0.0f);
        ++ticks;
        EXPECT_LT (meter.level, previous);
        previous = meter.level;

        // The fade is checked once, at the first level well inside the 0.05–0.15 band and away
        // from its edges.
        if (meter.level > 0.07f && meter.level < 0.13f && ! sawFade)
        {
            sawFade = true;
            // Opacity rises linearly from 0 at level 0.05 to 1 at 0.15; for example, level 0.1
            // gives 0.5.
            const auto alpha = (meter.level - 0.05f) * 10.0f;
            EXPECT_TRUE (rgbNear (nearEnd(), meterBackground.interpolatedWith (lit, alpha), 3)) << meter.level;
        }
    }

    EXPECT_TRUE (sawFade);
    EXPECT_NEAR (meter.heldPeak, std::pow (0.95f, (float) ticks), 1.0e-6f);
    EXPECT_TRUE (rgbNear (nearEnd(), meterBackground));

    // The output meter saw silence throughout.
    EXPECT_FLOAT_EQ (bar.section.outputMeter.level, 0.0f);
}

TEST (VanticTolveTopSection, PeaksMapToLevelsInDecibels)
{
    struct Case
    {
        float peak;
        float level;
        int clipHold;
    };
    // level = (20 log10(peak) + 60) / 60, clamped to 0..1. A peak of 0.001 gives −60 dB and level
    // 0; 0.5 gives about −6.02 dB and level 0.8997. The clip hold starts between peaks 0.98 and
    // 0.99, below the clamp at 1.0.
    const Case cases[] = {
        { 0.001f, 0.0f, 0 },                                      // -60 dB: empty
        { 0.5f, (20.0f * std::log10 (0.5f) + 60.0f) / 60.0f, 0 }, // about 0.9
        { 0.98f, 1.0f + 20.0f * std::log10 (0.98f) / 60.0f, 0 },  // just below the clip mark
        { 0.99f, 1.0f + 20.0f * std::log10 (0.99f) / 60.0f, 20 }, // just above it
        { 2.0f, 1.0f, 20 },
        { std::numeric_limits<float>::infinity(), 1.0f, 20 }, // an infinite sample counts as full scale
        { std::numeric_limits<float>::quiet_NaN(), 1.0f, 20 },
    };

    for (const auto& c : cases)
    {
        // A fresh bar for each case, so no hold or decay carries over into the next case.
        TopBar bar;
        bar.section.setInOutLevels (0.0f, c.peak);
        auto& meter = bar.section.outputMeter;
        EXPECT_NEAR (meter.level, c.level, 1.0e-4f) << c.peak;
        EXPECT_EQ (meter.clipHold, c.clipHold) << c.peak;
        // Infinite and NaN peaks must leave a finite held peak, or the decay arithmetic would keep
        // them non-finite.
        EXPECT_TRUE (std::isfinite (meter.heldPeak)) << c.peak;

        // A sample that was not a number then decays with silence like any other peak.
        bar.section.setInOutLevels (0.0f, 0.0f);

        // For the two non-finite peaks, one silent tick must lower the level and take one tick off
        // the hold.
        if (! std::isfinite (c.peak))
        {
            EXPECT_LT (meter.level, 1.0f) << c.peak;
            EXPECT_EQ (meter.clipHold, c.clipHold - 1) << c.peak;
        }
    }
}

TEST (VanticTolveTopSection, MetersGrowOutwardsFromTheLogo)
{
    TopBar bar;
    bar.section.setInOutLevels (0.5f, 0.5f);
    auto& input = bar.section.inputMeter;
    auto& output = bar.section.outputMeter;
    // c is the lit path's inset from the meter's ends, 0.3 of the height: 9 px on a 30-high meter.
    const auto c = 0.3f * input.heightFloat;

    // The input meter's lit part ends at its right end, the output meter's at its left end.
    const auto inputLit = input.signalPath.getBounds();
    EXPECT_NEAR (inputLit.getRight(), input.offsetFloat.x + input.widthFloat - c, 0.01f);
    // Peak 0.5 gives level ≈ 0.8997, so the input's lit path starts at 360 × 0.1003 + 9 ≈ 45.1
    // from the meter's left.
    EXPECT_NEAR (inputLit.getX(), input.offsetFloat.x + input.widthFloat * (1.0f - input.level) + c, 0.01f);

    const auto outputLit = output.signalPath.getBounds();
    EXPECT_NEAR (outputLit.getX(), output.offsetFloat.x + c, 0.01f);
    EXPECT_NEAR (outputLit.getRight(), output.offsetFloat.x + output.widthFloat * output.level - c, 0.01f);

    // 5 % from the growing end lies inside the lit part. At 95 % the probe lies past it, since a
    // level near 0.9 leaves the far tenth unlit.
    EXPECT_TRUE (rgbNear (bar.litPixel (input, 0.05f), lit));
    EXPECT_TRUE (rgbNear (bar.litPixel (input, 0.95f), meterBackground));
    EXPECT_TRUE (rgbNear (bar.litPixel (output, 0.05f), lit));
    EXPECT_TRUE (rgbNear (bar.litPixel (output, 0.95f), meterBackground));

    // A meter narrower than a pixel builds no shape.
    VanticTolveLevelMeter narrow (false);
    narrow.setPeak (1.0f);
    EXPECT_TRUE (narrow.signalPath.isEmpty());
}
