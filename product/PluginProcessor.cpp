#include "product/PluginProcessor.h"

#include "product/gui/Editor.h"

Processor::Processor()
{
    monoInput = apvts.getRawParameterValue (PLUGIN_MONO_ID);
    jassert (monoInput != nullptr);

    setupStateAndPresetManager();

    static const auto hostType = juce::PluginHostType().type;

    if (! (hostType == juce::PluginHostType::AvidProTools && wrapperType == wrapperType_AAX))
        presetManager.initDefaultPreset();
}

void Processor::setupStateAndPresetManager()
{
    presetManager.saveStateSpecific = [] (std::unique_ptr<juce::XmlElement>&) {};
    presetManager.loadStateSpecific = [] (std::unique_ptr<juce::XmlElement>&) {};
}

Processor::~Processor() = default;

void Processor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    prepareCommon (sampleRate, samplesPerBlock);

    // Working buffers take their shape from each block; reserving the prepared maximum here
    // keeps the audio thread away from the allocator.
    reserveWorkingBuffers (mainBuffer, getMaxChannels());
    stereoOutBuffer.setSize (2, juce::jmax (0, samplesPerBlock), false, false, true);

    inOutStage.prepareWithVanticSpec (spec);
    morvaldenStage.prepareWithVanticSpec (spec);
    powerampStage.prepareWithVanticSpec (spec);
    cabStage.prepareWithVanticSpec (spec);
    prepared = true;
}

void Processor::releaseResources()
{
    releaseCommon();
    inOutStage.transposer.release();
}

void Processor::setNonRealtime (bool isNonRealtime) noexcept
{
    VanticLegacyUpdatedProcessor::setNonRealtime (isNonRealtime);
    inOutStage.transposer.setNonRealtime (isNonRealtime);
}

void Processor::reset()
{
    inOutStage.reset();
    morvaldenStage.reset();
    powerampStage.reset();
    cabStage.reset();
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new Editor (*this);
}

void Processor::zeroOutLevels() noexcept
{
    inputPeak.store (0.0f);
    outputPeak.store (0.0f);
}

void Processor::raisePeak (std::atomic<float>& peak, float magnitude) noexcept
{
    if (magnitude > peak.load())
        peak.store (magnitude);
}

void Processor::configureMonoStereoBuffer()
{
    const auto length = mainBuffer.getNumSamples();

    if (stereoOutBuffer.getNumChannels() != 2 || stereoOutBuffer.getNumSamples() != length)
        stereoOutBuffer.setSize (2, length, false, false, true);

    if (length >= 1)
    {
        stereoOutBuffer.copyFrom (0, 0, mainBuffer, 0, 0, length);
        stereoOutBuffer.copyFrom (1, 0, mainBuffer, 0, 0, length);
    }
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    processedBlocks.store (processedBlocks.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    if (ins <= 0 || outs <= 0)
    {
        // Without an input there is nothing to process: the host gets silence, never
        // whatever its output memory held before.
        zeroOutLevels();
        buffer.clear();
        return;
    }

    // Nothing of the chain is ready before prepareToPlay: a host that sends audio that early
    // gets silence, and its MIDI passes untouched.
    if (! isPrepared())
    {
        buffer.clear();
        return;
    }

    if (ins < outs && ! buffer.hasBeenCleared())
        for (auto channel = ins; channel < juce::jmin (outs, buffer.getNumChannels()); ++channel)
            buffer.clear (channel, 0, numSamples);

    // Samples that are no audio become 0 here, before the tuner, the gate or any state hears them.
    cleanInput (buffer, ins);

    // MIDI learn and mapped actions, once for the whole block before any slicing; the
    // events stay in the buffer, so the host gets them all on the MIDI output.
    midiMessageProcessor.handleMidiBuffer (midi);

    // A host that sends more than it announced in prepareToPlay gets its block processed in
    // slices of the prepared size, so nothing prepared for that size is overrun.
    const auto maxSlice = (int) spec.maximumBlockSize;

    if (maxSlice <= 0 || numSamples <= maxSlice)
    {
        processSlice (buffer, ins, outs);
        return;
    }

    for (int start = 0; start < numSamples; start += maxSlice)
    {
        juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, juce::jmin (maxSlice, numSamples - start));
        processSlice (slice, ins, outs);
    }
}

void Processor::processSlice (juce::AudioBuffer<float>& buffer, int ins, int outs)
{
    const auto numSamples = buffer.getNumSamples();

    // The tuner takes the raw input; with its MUTE on it silences the slice for the chain.
    tuner.addDataToTuner (buffer);

    setupMainBufferWithMonoCheck (buffer, numSamples, ins, monoInput->load() > 0.5f);
    mainBuffer.setNotClear();

    inOutStage.updateParametersAsNeeded();
    DecibelGain::applyRamp (mainBuffer, inOutStage.lastInputGainDb, inOutStage.inputGain->load());

    inOutStage.transposer.processBuffer (mainBuffer);

    // With the threshold at -100 dB the gate is out of use: neither the denoiser nor the
    // gate runs, and their state stands still until it is back in use.
    const auto gateInUse = inOutStage.isGateInUse();

    if (gateInUse)
    {
        inOutStage.denoiser.process (mainBuffer);

        // The detector sees the signal here; its gains act after the correction filter.
        juce::dsp::AudioBlock<float> block (mainBuffer);
        inOutStage.gate.processEnvelope (juce::dsp::ProcessContextReplacing<float> (block));
    }

    raisePeak (inputPeak, mainBuffer.getMagnitude (0, numSamples));

    morvaldenStage.processBuffer (mainBuffer);
    powerampStage.processBuffer (mainBuffer);
    morvaldenStage.processCorrectionEQ (mainBuffer);

    if (gateInUse)
        inOutStage.gate.applyGains (mainBuffer);

    // The blend follows "cab-mix" in every block, so the cabinet starts with the current one.
    cabStage.updateParametersAsNeeded();

    if (cabStage.isOn())
    {
        mainBuffer.setNotClear();
        juce::dsp::AudioBlock<float> block (mainBuffer);
        cabStage.convolution.processSafe (juce::dsp::ProcessContextReplacing<float> (block));
    }

    auto* result = static_cast<juce::AudioBuffer<float>*> (&mainBuffer);

    if (mainBuffer.getNumChannels() == 1 && outs == 2)
    {
        configureMonoStereoBuffer();
        stereoOutBuffer.setNotClear();
        result = &stereoOutBuffer;
    }

    DecibelGain::applyRamp (*result, inOutStage.lastOutputGainDb, inOutStage.outputGain->load());

    copyBufferForAllChannelConfigsFromTo (*result, buffer);

    raisePeak (outputPeak, buffer.getMagnitude (0, numSamples));

    processStandaloneTools (buffer);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor();
}
