#include "product/input/Transposer.h"

#include "framework/dsp/SampleGuard.h"

namespace
{
    constexpr double crossfadeSeconds = 0.01;

    bool sameSpec (const VanticSpec& a, const VanticSpec& b) noexcept
    {
        return juce::exactlyEqual (a.sampleRate, b.sampleRate) && a.maximumBlockSize == b.maximumBlockSize
               && a.numChannels == b.numChannels;
    }
}

/** A shifter for one spec, built once on request. The transposer and the worker's job share
    it, so either may let go first: a job for a slot the transposer has abandoned (re-prepared,
    released or destroyed) skips the work, and the last owner frees it. */
struct Transposer::ShifterSlot
{
    enum State { idle,
                 wanted,
                 building,
                 ready };

    explicit ShifterSlot (const VanticSpec& s, float ratio) : spec (s), initialRatio (ratio) {}

    const VanticSpec spec;
    const float initialRatio;

    // Raised from idle to wanted by the audio thread or the worker's watch (for a request
    // from elsewhere); the builder takes it from wanted to building and, once `shifter` is
    // set, to ready.
    std::atomic<int> state { idle };
    std::atomic<bool> abandoned { false };
    std::unique_ptr<PitchShifter> shifter;
    juce::WaitableEvent built { true };
};

Transposer::Transposer() = default;

Transposer::~Transposer()
{
    release();
}

void Transposer::build (ShifterSlot& s)
{
    auto expected = (int) ShifterSlot::wanted;

    if (! s.state.compare_exchange_strong (expected, ShifterSlot::building))
        return;

    if (! s.abandoned.load())
    {
        auto made = std::make_unique<PitchShifter>();
        made->setPitch (s.initialRatio);
        made->prepare (s.spec);
        s.shifter = std::move (made);
    }

    s.state.store (ShifterSlot::ready, std::memory_order_release);
    s.built.signal();
}

void Transposer::prepareWithVanticSpec (const VanticSpec& spec)
{
    sampleRate = spec.sampleRate;
    maximumBlockSize = juce::jmax (1, (int) spec.maximumBlockSize);

    for (auto* highPass : { &highPass1, &highPass2 })
    {
        highPass->reset();

        // Coefficients first, so preparing sizes each channel's filter state for them.
        if (sampleRate >= 1000.0)
            *highPass->state = juce::dsp::IIR::ArrayCoefficients<float>::makeHighPass (
                sampleRate, juce::jmin (30.0f, (float) (0.5 * sampleRate) - 1000.0f), 0.7f);

        highPass->prepare (spec);
    }

    dryCopy.setSize ((int) juce::jmax (1u, spec.numChannels), maximumBlockSize);
    crossfadeSamples = juce::jmax (1, juce::roundToInt (crossfadeSeconds * sampleRate));

    shifter = nullptr;
    shifterRunning = false;
    wetGain = 0.0f;
    drySamplesLeft = 0;

    if (slot != nullptr && sameSpec (slot->spec, spec))
    {
        // Prepared again for the same spec: keep the shifter (or the build under way, or the
        // watch for a request).
        if (slot->state.load (std::memory_order_acquire) == ShifterSlot::ready && slot->shifter != nullptr)
            slot->shifter->reset();
    }
    else
    {
        release();
        slot = std::make_shared<ShifterSlot> (spec, pitchRatio);

        // Until the shifter is wanted, each nudge of the worker has it look for a request:
        // raised by the audio thread on the slot, or by any thread through wantShifter.
        worker->watch ([s = slot, wanted = shifterWanted] {
            if (s->abandoned.load())
                return false;

            if (wanted->load())
            {
                auto expected = (int) ShifterSlot::idle;
                s->state.compare_exchange_strong (expected, ShifterSlot::wanted);
                wanted->store (false);
            }

            if (s->state.load() == ShifterSlot::idle)
                return true;

            build (*s);
            return false;
        });
    }

    if (semitones != 0)
        requestShifter (false);
}

void Transposer::release()
{
    if (slot != nullptr)
        slot->abandoned.store (true);

    slot.reset();
    shifter = nullptr;
    shifterRunning = false;
}

void Transposer::requestShifter (bool onAudioThread)
{
    if (slot == nullptr)
        return;

    // The audio thread only raises the flag and nudges the worker, whose watch sees it (it
    // nudges again in every block until the shifter is there; the worker counts that as one).
    // Elsewhere the build is posted at once.
    auto expected = (int) ShifterSlot::idle;
    const auto raised = slot->state.compare_exchange_strong (expected, ShifterSlot::wanted);

    if (onAudioThread)
        worker->nudge();
    else if (raised && ! nonRealtime)
        worker->post ([s = slot] { build (*s); });

    if (nonRealtime && slot->state.load() != ShifterSlot::ready)
    {
        // Offline there is time: build here, or wait for the build under way.
        build (*slot);
        slot->built.wait (-1);
    }

    if (slot->state.load (std::memory_order_acquire) == ShifterSlot::ready)
        shifter = slot->shifter.get();
}

void Transposer::wantShifter() noexcept
{
    shifterWanted->store (true);
    worker->nudge();
}

void Transposer::reset()
{
    highPass1.reset();
    highPass2.reset();

    // The next block with transposition on starts the shifter afresh.
    shifterRunning = false;
    wetGain = 0.0f;
    drySamplesLeft = 0;
}

void Transposer::setSemitones (int newSemitones) noexcept
{
    semitones = newSemitones;

    // At 0 the shifter keeps its last pitch, so a fade back to the dry signal stays in tune.
    if (semitones != 0)
        pitchRatio = std::pow (2.0f, (float) semitones / 12.0f);
}

const PitchShifter* Transposer::getShifter() const noexcept
{
    if (slot == nullptr || slot->state.load (std::memory_order_acquire) != ShifterSlot::ready)
        return nullptr;

    return slot->shifter.get();
}

int Transposer::getLatencySamples() const noexcept
{
    const auto* built = getShifter();
    return built != nullptr ? built->getLatencySamples() : 0;
}

bool Transposer::waitForShifter()
{
    if (slot == nullptr || (slot->state.load() == ShifterSlot::idle && ! shifterWanted->load()))
        return false;

    // A generous bound, only so that a fault cannot hang a test run for ever.
    return slot->built.wait (120000) && slot->shifter != nullptr;
}

void Transposer::processBuffer (VanticBuffer& buffer)
{
    if (! shifterRunning)
    {
        if (semitones == 0)
            return;

        if (shifter == nullptr)
        {
            requestShifter (true);

            // The dry signal passes until the shifter is built.
            if (shifter == nullptr)
                return;
        }

        // Start afresh: whatever the shifter and the filters heard before is gone. The dry
        // signal stays until the shifted one comes out, then the two crossfade.
        highPass1.reset();
        highPass2.reset();
        shifter->setPitch (pitchRatio);
        shifter->reset();
        drySamplesLeft = shifter->getLatencySamples() + crossfadeSamples;
        wetGain = 0.0f;
        shifterRunning = true;
    }

    juce::dsp::AudioBlock<float> block (buffer);
    const auto numSamples = (int) block.getNumSamples();

    for (int start = 0; start < numSamples; start += maximumBlockSize)
        processSlice (block.getSubBlock ((size_t) start, (size_t) juce::jmin (maximumBlockSize, numSamples - start)));

    // A shifter or filter state gone bad (it took in a sample that is no number, or one so
    // large that it overflowed) would stay bad: the block is made finite and the shifter
    // starts afresh from the next block, dry until its output is there again.
    if (SampleGuard::repair (block))
    {
        reset();
        return;
    }

    if (semitones == 0 && wetGain <= 0.0f)
        shifterRunning = false;
}

void Transposer::processSlice (juce::dsp::AudioBlock<float> block)
{
    const auto target = semitones != 0 ? 1.0f : 0.0f;
    const auto numChannels = juce::jmin ((int) block.getNumChannels(), dryCopy.getNumChannels());
    const auto numSamples = (int) block.getNumSamples();
    const auto held = juce::jmin (numSamples, target > 0.0f ? drySamplesLeft : 0);
    const auto mixing = held > 0 || ! juce::exactlyEqual (wetGain, target);

    if (mixing)
        for (int channel = 0; channel < numChannels; ++channel)
            dryCopy.copyFrom (channel, 0, block.getChannelPointer ((size_t) channel), numSamples);

    shifter->setPitch (pitchRatio);
    shifter->process (block);

    juce::dsp::ProcessContextReplacing<float> context (block);
    highPass1.process (context);
    highPass2.process (context);

    if (! mixing)
        return;

    // The first `held` samples stay dry; from there the gain moves towards the target.
    const auto step = (target > wetGain ? 1.0f : -1.0f) / (float) crossfadeSamples;
    auto gain = wetGain;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* wet = block.getChannelPointer ((size_t) channel);
        const auto* dry = dryCopy.getReadPointer (channel);
        gain = wetGain;

        for (int i = 0; i < numSamples; ++i)
        {
            if (i >= held)
                gain = juce::jlimit (0.0f, 1.0f, gain + step);

            // Exactly dry or exactly wet at the ends, so the result does not depend on where
            // the blocks end.
            if (gain <= 0.0f)
                wet[i] = dry[i];
            else if (gain < 1.0f)
                wet[i] = dry[i] + gain * (wet[i] - dry[i]);
        }
    }

    if (numChannels == 0)
        gain = juce::jlimit (0.0f, 1.0f, wetGain + step * (float) (numSamples - held));

    wetGain = gain;
    drySamplesLeft -= held;
}
