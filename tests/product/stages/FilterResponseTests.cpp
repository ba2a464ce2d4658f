/*
 * Checks the tone stack, the power-amp shelves and the frequency limit by measuring the steady
 * gain of a sine in dB at chosen frequencies, or by comparing processed samples with an untouched
 * copy. Each tone-stack test builds a MorvaldenToneStack, gives it a rate and knob settings, and
 * drives it through the local run helper. Power-amp tests go through a full Processor, setting
 * parameters before prepareToPlay and then calling the stage's processBuffer directly. The last
 * test checks FilterDesign::limitFrequency against the cap that the 4 kHz cases rely on.
 */
#include "tests/product/ChainTestSupport.h"

#include "product/stages/MorvaldenToneStack.h"

using namespace chaintest;

namespace
{
    // Knob positions for the three bands; 5 on each is the middle setting that the flat cases
    // expect.
    struct Knobs
    {
        float low = 5.0f, mid = 5.0f, high = 5.0f;
    };

    // Prepares for stereo 256-sample blocks before setting the knobs, so each setter already knows
    // the rate it designs for.
    MorvaldenToneStack makeToneStack (double sampleRate, Knobs knobs)
    {
        MorvaldenToneStack stack;
        stack.prepareWithVanticSpec ({ sampleRate, 256, 2 });
        stack.setBass (knobs.low);
        stack.setMid (knobs.mid);
        stack.setTreble (knobs.high);
        return stack;
    }

    // Processes the whole buffer in place through the ToneStack interface; sineGainDb's callback
    // and the pass-through tests both use it.
    void run (ToneStack& stack, VanticBuffer& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        stack.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

// A shelf reaches half its gain in dB at its design frequency, a peak its whole gain.
TEST (ToneStack, BandGainsAtTheirDesignFrequencies)
{
    struct Case
    {
        const char* what;
        double rate;
        Knobs knobs;
        double frequency;
        double expectedDb;
        double tolerance;
    };
    // The expected dB is half a shelf's full gain at its frequency (treble 0 is a -12 dB shelf, so
    // -6 at 1100 Hz) and a peak's whole gain at its centre. Far outside the band a shelf only
    // approaches its full gain, so those cases get looser tolerances. At a 4 kHz rate treble is
    // capped at 4000 / 2 - 1000 = 1000 Hz.
    const Case cases[] = {
        { "low 0: -5 dB shelf at 300 Hz", 48000.0, { 0.0f, 5.0f, 5.0f }, 300.0, -2.5, 0.01 },
        { "low 0: full cut far below", 48000.0, { 0.0f, 5.0f, 5.0f }, 20.0, -5.0, 0.15 },
        { "low 10: +2 dB shelf at 440 Hz", 48000.0, { 10.0f, 5.0f, 5.0f }, 440.0, 1.0, 0.01 },
        { "mid 0: -4 dB peak at 550 Hz", 48000.0, { 5.0f, 0.0f, 5.0f }, 550.0, -4.0, 0.01 },
        { "mid 10: +3 dB peak at 500 Hz", 48000.0, { 5.0f, 10.0f, 5.0f }, 500.0, 3.0, 0.01 },
        { "high 0: -12 dB shelf at 1100 Hz", 48000.0, { 5.0f, 5.0f, 0.0f }, 1100.0, -6.0, 0.01 },
        { "high 0: full cut far above", 48000.0, { 5.0f, 5.0f, 0.0f }, 16000.0, -12.0, 0.2 },
        { "high 10: +8 dB shelf at 2800 Hz", 48000.0, { 5.0f, 5.0f, 10.0f }, 2800.0, 4.0, 0.01 },
        { "high 2.5: -6 dB shelf at 1525 Hz", 44100.0, { 5.0f, 5.0f, 2.5f }, 1525.0, -3.0, 0.01 },
        { "middle knobs are flat", 48000.0, {}, 1000.0, 0.0, 1e-4 },
        { "middle knobs are flat, low end", 96000.0, {}, 60.0, 0.0, 1e-4 },
        { "4 kHz rate: treble capped at 1000 Hz", 4000.0, { 5.0f, 5.0f, 10.0f }, 1000.0, 4.0, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto stack = makeToneStack (c.rate, c.knobs);
        EXPECT_NEAR (sineGainDb (c.rate, c.frequency, [&] (VanticBuffer& b) { run (stack, b); }), c.expectedDb, c.tolerance);
    }
}

TEST (ToneStack, MiddleKnobsPassTheSignalUnchanged)
{
    auto stack = makeToneStack (48000.0, {});
    VanticBuffer buffer (2, 256);
    testhelpers::fillSine (buffer, 777.0, 48000.0, 0.7f);
    // The copy is taken before processing so that every sample of both channels can be compared
    // with it to within 1e-6.
    const juce::AudioBuffer<float> input (buffer);
    run (stack, buffer);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i), 1e-6f);
}

TEST (ToneStack, KnobsAreIgnoredBeforeARateIsKnownOrBelow1000Hz)
{
    // Designs need a rate of at least 1000 Hz; below it the filters keep passing audio unchanged.
    for (double rate : { 0.0, 999.0 })
    {
        SCOPED_TRACE (rate);
        MorvaldenToneStack stack;
        // Bass and treble are set before preparing and mid after it, so both orders of calls are
        // checked at a rate of 0 or 999 Hz.
        stack.setBass (0.0f);
        stack.setTreble (10.0f);
        stack.prepareWithVanticSpec ({ rate, 64, 1 });
        stack.setMid (0.0f);

        VanticBuffer buffer (1, 64);
        // The sine is generated at 8000 Hz in both cases; whether filtering happens depends on the
        // stack's own rate, and exact equality is required.
        testhelpers::fillSine (buffer, 100.0, 8000.0, 0.5f);
        const juce::AudioBuffer<float> input (buffer);
        run (stack, buffer);

        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
    }
}

TEST (PowerampStage, ShelfGainsAtTheirDesignFrequencies)
{
    struct Case
    {
        const char* what;
        double rate;
        float resonance, presence;
        double frequency;
        double expectedDb;
        double tolerance;
    };
    // At 10, resonance and presence each give a +6 dB shelf, and 5 gives half that boost (+3 dB,
    // so +1.5 at the design frequency). At a 4 kHz rate presence moves down to the 1000 Hz cap,
    // while resonance's 100 Hz is already below it.
    const Case cases[] = {
        { "resonance 10: +6 dB shelf at 100 Hz", 48000.0, 10.0f, 0.0f, 100.0, 3.0, 0.01 },
        { "resonance 10: full boost far below", 48000.0, 10.0f, 0.0f, 10.0, 6.0, 0.15 },
        { "resonance 10: flat far above", 48000.0, 10.0f, 0.0f, 5000.0, 0.0, 0.02 },
        { "resonance 5: +3 dB shelf", 48000.0, 5.0f, 0.0f, 100.0, 1.5, 0.01 },
        { "presence 10: +6 dB shelf at 3 kHz", 48000.0, 0.0f, 10.0f, 3000.0, 3.0, 0.01 },
        { "presence 10: full boost far above", 48000.0, 0.0f, 10.0f, 20000.0, 6.0, 0.15 },
        { "presence 10: flat far below", 48000.0, 0.0f, 10.0f, 50.0, 0.0, 0.02 },
        { "presence 5 at 192 kHz", 192000.0, 0.0f, 5.0f, 3000.0, 1.5, 0.01 },
        { "both at 0 are flat", 44100.0, 0.0f, 0.0f, 1000.0, 0.0, 1e-4 },
        { "4 kHz rate: presence at 1000 Hz", 4000.0, 0.0f, 10.0f, 1000.0, 3.0, 0.01 },
        { "4 kHz rate: resonance stays at 100 Hz", 4000.0, 10.0f, 0.0f, 100.0, 3.0, 0.01 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Processor p;
        setParameter (p, POWERAMP_RESONANCE.id, c.resonance);
        setParameter (p, POWERAMP_PRESENCE.id, c.presence);
        p.prepareToPlay (c.rate, 256);
        EXPECT_NEAR (sineGainDb (c.rate, c.frequency, [&] (VanticBuffer& b) { p.powerampStage.processBuffer (b); }),
                     c.expectedDb, c.tolerance);
    }
}

TEST (PowerampStage, ActsOnlyWhileBothTheAmpAndThePowerAmpAreOn)
{
    struct Case
    {
        bool stompOn, powerAmpOn, shapes;
    };
    // Only the first case, with both switches on, is expected to shape the signal; in the other
    // three the buffer must come back unchanged bit for bit.
    const Case cases[] = { { true, true, true }, { false, true, false }, { true, false, false }, { false, false, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "stomp " << c.stompOn << ", power amp " << c.powerAmpOn);
        Processor p;
        setParameter (p, POWERAMP_RESONANCE.id, 10.0f);
        setParameter (p, POWERAMP_PRESENCE.id, 10.0f);
        setParameter (p, STOMP_ON.id, c.stompOn ? 1.0f : 0.0f);
        setParameter (p, POWERAMP_ON.id, c.powerAmpOn ? 1.0f : 0.0f);
        p.prepareToPlay (48000.0, 128);

        VanticBuffer buffer (2, 128);
        testhelpers::fillSine (buffer, 60.0, 48000.0, 0.5f);
        const juce::AudioBuffer<float> input (buffer);
        // The stage is called directly, so the stomp and power-amp switches must be honoured
        // inside the stage itself.
        p.powerampStage.processBuffer (buffer);

        // exactlyEqual makes even the smallest change count as shaping.
        bool identical = true;
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 128; ++i)
                identical = identical && juce::exactlyEqual (buffer.getSample (channel, i), input.getSample (channel, i));

        EXPECT_EQ (identical, ! c.shapes);
    }
}

TEST (FilterDesign, FrequenciesStayInsideTheBandAtEveryRate)
{
    struct Case
    {
        double rate;
        float asked, expected;
    };
    // The cap is half the rate minus 1000 Hz, with a floor of 2 Hz. At 6000 Hz the cap is 3000 -
    // 1000 = 2000 and at 4000 Hz it is 1000. At 2000 Hz it is 0 and at 1000 Hz it is -500, so both
    // of those give 2.
    const Case cases[] = {
        { 48000.0, 3000.0f, 3000.0f },
        { 8000.0, 3000.0f, 3000.0f },
        { 6000.0, 3000.0f, 2000.0f }, // capped at half the rate minus 1000 Hz
        { 4000.0, 2800.0f, 1000.0f },
        { 2000.0, 100.0f, 2.0f }, // the cap is 0 here: kept above 0
        { 1000.0, 300.0f, 2.0f }, // the cap is negative here
    };

    for (const auto& c : cases)
        EXPECT_EQ (FilterDesign::limitFrequency (c.rate, c.asked), c.expected) << c.rate << " Hz";
}
