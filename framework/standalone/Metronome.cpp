/*
 * Implements the metronome's controls, which only store atomics, and its audio-thread clock. Each
 * block, process first measures tap tempo; then, while playing, processClicks turns the stored
 * tempo and subdivision into an exact fractional click spacing (updateTiming, nextSpacing) and
 * renders both voices up to each click's offset. At each click it calls triggerClick, which steps
 * the speed trainer, the subdivision and beat counters, and restarts either the click or the
 * accent voice. The gain ramps linearly across each block from the previous block's dB to the
 * current one.
 */
#include "framework/standalone/Metronome.h"

#include "BinaryData.h"
#include "framework/processor/DecibelGain.h"
#include "framework/dsp/ImpulseResponseLoading.h"

Metronome::Metronome()
{
    // Beat 0 starts accented; the value-initialised others start unaccented.
    dotAccents[0].store (true);
    // Loads at the default 44100 rate; setup loads again once the real rate is known.
    loadMetronomeSound (0);
}

int Metronome::clicksPerBeat (int subdivision) noexcept
{
    switch (subdivision)
    {
        case 1:
            return 2;
        case 2:
            return 4;
        case 3:
            return 3;
        // Any other value, 0 included, gives one click per beat.
        default:
            return 1;
    }
}

//==============================================================================
void Metronome::Voice::load (double rate, juce::WavAudioFormat& format)
{
    loadDataToBuffer (BinaryData::metronome_click_wav, (size_t) BinaryData::metronome_click_wavSize,
                      sample, rate, format, 0);
    // A freshly loaded voice stays silent until restart() is called.
    silence();
}

void Metronome::Voice::render (juce::AudioBuffer<float>& block, int from, int to, float gain0, float gainStep) noexcept
{
    // Never reads past the sample's end: with 30 frames left and a 64-sample span, count is 30.
    const auto count = juce::jmin (to - from, sample.getNumSamples() - position);
    const auto sampleChannels = sample.getNumChannels();

    if (count <= 0 || sampleChannels <= 0)
        return;

    // Only the first two block channels get the click; a mono sample feeds both through the jmin
    // on its channel index.
    for (int channel = 0; channel < juce::jmin (2, block.getNumChannels()); ++channel)
    {
        const auto* source = sample.getReadPointer (juce::jmin (channel, sampleChannels - 1), position);
        auto* dest = block.getWritePointer (channel, from);

        for (int i = 0; i < count; ++i)
            dest[i] += source[i] * (gain0 + gainStep * (float) (from + i));
    }

    position += count;
}

//==============================================================================
void Metronome::loadMetronomeSound (int)
{
    click.load (sampleRate, wavFormat);
    accent.load (sampleRate, wavFormat);
}

void Metronome::setup (double newSampleRate, int)
{
    // A zero or negative rate keeps the previous one.
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    loadMetronomeSound (chosenSound.load());
    // Makes the next updateTiming recompute the spacing for the new rate.
    timingDirty = true;
}

//==============================================================================
void Metronome::startPlaying() noexcept
{
    // Stored before isPlaying, so a block that sees playing also sees the request and starts a
    // fresh bar.
    restartRequested.store (true);
    isPlaying.store (true);
}

void Metronome::stopPlaying() noexcept
{
    // The clock state is kept as it is; the next start resets it.
    isPlaying.store (false);
}

void Metronome::setBpm (int newBpm) noexcept
{
    bpm.store (newBpm);
}

void Metronome::setNumberOfBeats (int beats) noexcept
{
    // Example: 1 becomes 2 and 20 becomes 13.
    numberOfBeats.store (juce::jlimit (2, maxBeats, beats));
}

void Metronome::switchNotesValue() noexcept
{
    // Cycles 0, 1, 2, 3 and back to 0, the subdivisions clicksPerBeat knows.
    notesValue.store ((notesValue.load() + 1) % 4);
}

void Metronome::switchDotAccent (int beat) noexcept
{
    if (juce::isPositiveAndBelow (beat, maxBeats))
        dotAccents[(size_t) beat].store (! dotAccents[(size_t) beat].load());
}

bool Metronome::getDotAccent (int beat) const noexcept
{
    return juce::isPositiveAndBelow (beat, maxBeats) && dotAccents[(size_t) beat].load();
}

void Metronome::switchChosenSound() noexcept
{
    // Cycles 0, 1, 2 and back to 0.
    chosenSound.store ((chosenSound.load() + 1) % 3);
}

void Metronome::setTrainerJumpValue (int bpmPerStep) noexcept
{
    trainerJumpValue.store (bpmPerStep);
}

void Metronome::setTrainerIntervalValue (int barsPerStep) noexcept
{
    trainerIntervalValue.store (barsPerStep);
}

void Metronome::setTrainerIsOn (bool shouldBeOn) noexcept
{
    // Turning the trainer on or off both make the audio thread zero its click and bar counts on
    // the next block.
    trainerResetRequested.store (true);
    trainerIsOn.store (shouldBeOn);
}

void Metronome::setGainValue (float decibels) noexcept
{
    gainValue.store (decibels);
}

void Metronome::clickTapTempo() noexcept
{
    isTappingTempo.store (true);

    // The count stops at maxTapIntervals, but every tap still sets tapClicked.
    if (tapCount.load() < maxTapIntervals)
        tapCount.store (tapCount.load() + 1);

    tapClicked.store (true);
}

void Metronome::stopTapTempo() noexcept
{
    tapCount.store (0);
    tapClicked.store (false);
    countingSinceTap.store (false);
    // The intervals are cleared only in processTapTempo, which runs only while tapping, so the
    // clearing happens once tapping starts again.
    tapResetRequested.store (true);
    isTappingTempo.store (false);
}

//==============================================================================
void Metronome::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    if (numSamples <= 0)
        return;

    // Taps are measured even while stopped, so a tempo can be tapped in before starting.
    if (isTappingTempo.load())
        processTapTempo (numSamples);

    if (! isPlaying.load())
        return;

    // exchange clears the request, so the clock restarts once per start.
    if (restartRequested.exchange (false))
        restartClock();

    processClicks (buffer);
}

void Metronome::processTapTempo (int numSamples) noexcept
{
    if (tapResetRequested.exchange (false))
    {
        tapIntervals.fill (0);
        // With one used interval, the first tempo after a reset comes from the newest interval
        // alone.
        usedIntervals = 1;
        samplesSinceTap = 0;
    }

    // A tap is seen at the start of the block after it, so intervals come in whole blocks.
    if (tapClicked.exchange (false))
    {
        // Shifts every interval one place back, dropping the oldest, so index 0 can take the
        // newest.
        std::copy_backward (tapIntervals.begin(), tapIntervals.end() - 1, tapIntervals.end());
        // The first tap after a reset stores 0 here; tapCount is then 1, below minTaps, and
        // usedIntervals never grows far enough to reach that 0.
        tapIntervals[0] = samplesSinceTap;
        countingSinceTap.store (true);
        samplesSinceTap = 0;

        if (tapCount.load() >= minTaps)
        {
            juce::int64 sum = 0;

            for (int i = 0; i < usedIntervals; ++i)
                sum += tapIntervals[(size_t) i];

            // Example at 48000 Hz: intervals of 24000 samples average to 24000, giving 48000 * 60
            // / 24000 = 120 bpm.
            const auto meanInterval = (double) sum / (double) usedIntervals;
            usedIntervals = juce::jmin (maxTapIntervals, usedIntervals + 1);

            // The 1e6 cap keeps the conversion to int in range for tiny intervals; jlimit then
            // holds the tempo between 60 and 240.
            const auto tempo = meanInterval > 0.0 ? (int) juce::jmin (1.0e6, sampleRate * 60.0 / meanInterval) : minTempo;

            bpm.store (juce::jlimit (minTempo, maxTempo, tempo));
            // Tells the message thread the tempo moved, and makes the clock recompute its spacing.
            needsBpmUpdate.store (true);
            timingDirty = true;
        }
    }

    // A gap longer than two seconds counts as two seconds.
    if (countingSinceTap.load())
        samplesSinceTap = juce::jmin ((int) (2.0 * sampleRate), samplesSinceTap + numSamples);
}

// Puts the clock at bar start with the first click due, and cuts any click still ringing.
void Metronome::restartClock() noexcept
{
    beatIndex = 0;
    subdivisionCounter = 0;
    trainerClickCount = 0;
    trainerBarCount = 0;
    fractionAccumulator = 0;
    samplesSinceClick = 0;
    isFirstClick = true;
    hasClicked = false;
    click.silence();
    accent.silence();
}

bool Metronome::updateTiming() noexcept
{
    const auto requestedBpm = bpm.load();
    const auto requestedNotes = notesValue.load();

    if (requestedBpm == appliedBpm && requestedNotes == appliedNotesValue && ! timingDirty)
        return false;

    timingDirty = false;

    // A new subdivision restarts counting within the beat, so the next click is a main click.
    if (requestedNotes != appliedNotesValue)
        subdivisionCounter = 0;

    appliedNotesValue = requestedNotes;
    appliedBpm = requestedBpm;

    // Spacing = 60 * rate / (tempo * clicks per beat) samples, as an exact fraction. The usual
    // rates are whole numbers; any other rate is carried with 16 fractional bits.
    const auto samplesPerMinute = 60.0 * sampleRate;
    // Example: 44100 Hz gives 2646000 samples per minute, a whole number, so the scale is 1;
    // 44100.5 Hz would get a scale of 65536.
    const juce::int64 scale = juce::exactlyEqual (samplesPerMinute, std::floor (samplesPerMinute)) ? 1 : (1 << 16);
    const auto numerator = (juce::int64) std::llround (samplesPerMinute * (double) scale);
    // The tempo is held to 1 .. 2^20 before multiplying, so the product stays within int64.
    const auto clicksPerMinute = (juce::int64) juce::jlimit (1, 1 << 20, appliedBpm) * clicksPerBeat (appliedNotesValue);

    spacingDenominator = clicksPerMinute * scale;
    samplesPerClick = numerator / spacingDenominator;
    // Example at 48000 Hz and 130 bpm in quarters: 2880000 / 130 gives 22153 samples with
    // remainder 110, a spacing of 22153 + 110/130.
    spacingRemainder = numerator % spacingDenominator;

    // Never two clicks on one sample, however high the tempo is set.
    if (samplesPerClick < 1)
    {
        samplesPerClick = 1;
        // Dropping the remainder puts the clicks exactly one sample apart.
        spacingRemainder = 0;
    }

    fractionAccumulator = 0;
    return true;
}

juce::int64 Metronome::nextSpacing() noexcept
{
    // Continuing the 130 bpm example: the first click gets 22153 (accumulator 110), the second
    // 22154 (220 wraps to 90).
    fractionAccumulator += spacingRemainder;

    if (fractionAccumulator >= spacingDenominator)
    {
        fractionAccumulator -= spacingDenominator;
        return samplesPerClick + 1;
    }

    return samplesPerClick;
}

void Metronome::processClicks (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // A new tempo or subdivision keeps the beat where it is: the next click comes one new
    // spacing after the last one, or at once when that moment has already passed.
    if (updateTiming() && hasClicked)
        samplesToNextClick = juce::jmax ((juce::int64) 0, nextSpacing() - samplesSinceClick);

    // The bar length and the gain are taken once per block and hold for all its clicks.
    appliedNumberOfBeats = numberOfBeats.load();
    gainDb = gainValue.load();

    if (trainerResetRequested.exchange (false))
        trainerClickCount = trainerBarCount = 0;

    // The first click after a start sounds on the last sample of the first block.
    if (isFirstClick)
    {
        isFirstClick = false;
        fractionAccumulator = 0;
        // Example: in a 512-sample block the first click lands at offset 511.
        samplesToNextClick = numSamples - 1;
    }

    const auto gain0 = DecibelGain::toFactor (previousGainDb);
    // The factor moves by gainStep per sample, reaching this block's gain at its end.
    const auto gainStep = (DecibelGain::toFactor (gainDb) - gain0) / (float) numSamples;
    const auto renderVoices = [&] (int from, int to) {
        click.render (buffer, from, to, gain0, gainStep);
        accent.render (buffer, from, to, gain0, gainStep);
    };

    int renderedUpTo = 0;
    bool clickedInBlock = false;

    // Runs once per click inside the block; at a spacing of one sample that can be every sample.
    while (samplesToNextClick < numSamples)
    {
        const auto offset = (int) samplesToNextClick;

        // The voices play up to the click's offset first, so the restarted voice starts exactly
        // there.
        renderVoices (renderedUpTo, offset);
        renderedUpTo = offset;

        triggerClick();
        clickedInBlock = hasClicked = true;
        // Negative on purpose: a click at 300 in a 512-sample block leaves 212 after numSamples is
        // added below.
        samplesSinceClick = -offset;

        // The speed trainer may just have raised the tempo; the next spacing uses it.
        updateTiming();
        samplesToNextClick = offset + nextSpacing();
    }

    renderVoices (renderedUpTo, numSamples);

    // Rebases both counters onto the start of the next block.
    samplesToNextClick -= numSamples;
    samplesSinceClick += numSamples;

    // The flags are cleared only when no click started in this block and both voices have
    // finished.
    if (! clickedInBlock && ! click.isSounding() && ! accent.isSounding())
    {
        isCurrentlyClicking.store (false);
        isCurrentlyClickingAccent.store (false);
    }

    // The next block's ramp starts from the gain this block ended on.
    previousGainDb = gainDb;
}

void Metronome::stepTrainer (int clicksInBeat) noexcept
{
    ++trainerClickCount;

    // A bar starts on beat 0: a count that has not yet made a bar starts over there.
    if (beatIndex == 0 && trainerClickCount < appliedNumberOfBeats)
        trainerClickCount = 0;

    // Example: 4 beats in eighths make a bar of 2 * 4 = 8 clicks.
    if (trainerClickCount >= clicksInBeat * appliedNumberOfBeats)
    {
        ++trainerBarCount;
        trainerClickCount = 0;
    }

    // An interval of zero or less counts as one bar.
    if (trainerBarCount >= juce::jmax (1, trainerIntervalValue.load()))
    {
        trainerBarCount = 0;
        // Raised from the applied tempo and capped at 240; the updateTiming call right after this
        // click picks it up.
        bpm.store (juce::jmin (maxTempo, appliedBpm + trainerJumpValue.load()));
        needsBpmUpdate.store (true);
        timingDirty = true;
    }
}

void Metronome::triggerClick() noexcept
{
    const auto clicksInBeat = clicksPerBeat (appliedNotesValue);

    if (trainerIsOn.load())
        stepTrainer (clicksInBeat);

    // With a subdivision, the first click of each beat is its main click.
    auto isMainClick = true;

    if (clicksInBeat > 1)
    {
        // Example: in triplets the counter runs 0, 1, 2 and wraps, so every third click is a main
        // click.
        if (subdivisionCounter >= clicksInBeat)
            subdivisionCounter = 0;

        isMainClick = subdivisionCounter == 0;
        ++subdivisionCounter;
    }

    // The bar may have been shortened since the last click.
    if (beatIndex >= appliedNumberOfBeats)
        beatIndex = 0;

    auto isAccented = false;

    if (isMainClick)
    {
        currentBeat.store (beatIndex);
        // beatIndex is below appliedNumberOfBeats, which never exceeds maxBeats, so the index
        // stays within dotAccents.
        isAccented = dotAccents[(size_t) beatIndex].load();

        if (++beatIndex >= appliedNumberOfBeats)
            beatIndex = 0;
    }

    // A new click of a kind cuts that kind's previous one; the other kind rings on.
    (isAccented ? accent : click).restart();

    if (isMainClick)
    {
        // Only main clicks report; subdivision clicks leave both flags as they are.
        isCurrentlyClicking.store (! isAccented);
        isCurrentlyClickingAccent.store (isAccented);
    }
}
