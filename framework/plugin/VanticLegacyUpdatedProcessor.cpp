#include "framework/plugin/VanticLegacyUpdatedProcessor.h"

#include "framework/dsp/SampleGuard.h"

VanticLegacyUpdatedProcessor::VanticLegacyUpdatedProcessor()
    : juce::AudioProcessor (makeDefaultBusLayout()),
      apvts (*this, &undoManager, "PARAMETERS", PluginParameters::createParameterLayout()),
      presetManager (*this, apvts, PluginParameters::getPresetManagerParameters(), undoManager),
      midiMessageProcessor (&presetManager, apvts)
{
    studioEnvOn = apvts.getRawParameterValue (STUDIO_ENV_ID);
    websiteNewsGetter.checkForNewProductsOnWebsite();
}

VanticLegacyUpdatedProcessor::~VanticLegacyUpdatedProcessor() = default;

const juce::String VanticLegacyUpdatedProcessor::getName() const
{
    return JucePlugin_Name;
}

juce::AudioProcessor::BusesProperties VanticLegacyUpdatedProcessor::makeDefaultBusLayout()
{
    // An LV2 plug-in's ports are fixed when it is built, with no layout to agree with the
    // host. The guitar comes on one channel: LV2 hosts feed a one-input track to the first
    // input alone and silence to a second one, which the mono-input rule would average with
    // the guitar (6 dB quieter than the VST3 on the same track).
    const auto isLV2 = juce::PluginHostType::jucePlugInClientCurrentWrapperType == juce::AudioProcessor::wrapperType_LV2;

    return BusesProperties()
        .withInput ("Input", isLV2 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

juce::AudioProcessor::BusesProperties VanticLegacyUpdatedProcessor::createBusLayout()
{
    return makeDefaultBusLayout();
}

bool VanticLegacyUpdatedProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto ins = layouts.getMainInputChannelSet().size();
    const auto outs = layouts.getMainOutputChannelSet().size();

    if (wrapperType == wrapperType_AAX && ins > outs)
        return false;

    return ins <= 2 && outs <= 2;
}

int VanticLegacyUpdatedProcessor::getMaxChannels() const
{
    return juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void VanticLegacyUpdatedProcessor::setupSpec (double sampleRate, juce::uint32 maximumBlockSize, juce::uint32 numChannels)
{
    spec = { sampleRate, maximumBlockSize, numChannels };
}

void VanticLegacyUpdatedProcessor::prepareCommon (double sampleRate, int samplesPerBlock)
{
    setupSpec (sampleRate, (juce::uint32) juce::jmax (0, samplesPerBlock), (juce::uint32) getMaxChannels());
    tuner.setSampleRate (sampleRate);
    prepareStandaloneTools (sampleRate, samplesPerBlock);

    monoAvailable = getTotalNumInputChannels() >= 2;

    const juce::ScopedLock lock (monoCallbackLock);
    monoAvailableEditorUpdate();
}

void VanticLegacyUpdatedProcessor::setMonoAvailableEditorUpdate (std::function<void()> callback)
{
    if (callback == nullptr)
        callback = [] {};

    {
        const juce::ScopedLock lock (monoCallbackLock);
        std::swap (monoAvailableEditorUpdate, callback);
    }
    // The previous function goes here, outside the lock.
}

void VanticLegacyUpdatedProcessor::prepareStandaloneTools (double sampleRate, int samplesPerBlock)
{
    if (! isStandaloneWrapper())
        return;

    recorder.setSampleRate (sampleRate);
    metronome.setup (sampleRate, samplesPerBlock);
    bpm = metronome.getBpm();
    updateStandaloneTempo();
    studioEnvironment.prepareWithVanticSpec (spec);
}

void VanticLegacyUpdatedProcessor::processStandaloneTools (juce::AudioBuffer<float>& buffer) noexcept
{
    if (! isStandaloneWrapper())
        return;

    if (recorder.isRecording())
        recorder.addSamples (buffer.getArrayOfReadPointers(), buffer.getNumSamples());

    const auto roomOn = studioEnvOn != nullptr && studioEnvOn->load() > 0.5f;

    if (roomOn)
    {
        // The room is not fed while it is off: switched on again, it starts empty rather than
        // play what it held from before.
        if (! roomWasOn)
            studioEnvironment.reset();

        studioEnvironment.processBuffer (buffer);
    }

    roomWasOn = roomOn;

    metronome.process (buffer);

    if (const auto tempo = metronome.getBpm(); tempo != bpm)
    {
        bpm = tempo;
        updateStandaloneTempo();
    }
}

void VanticLegacyUpdatedProcessor::reserveWorkingBuffers (VanticBuffer& buffer, int numChannels) const
{
    const auto samples = (int) spec.maximumBlockSize;

    if (numChannels > 0 && samples > 0)
    {
        // Grow the storage to the largest shape a block can ask for, then let blocks reshape
        // within it without touching the allocator.
        buffer.setSize (numChannels, samples, false, false, true);
        buffer.setBufferConfig (0, numChannels, true);
    }
}

void VanticLegacyUpdatedProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    prepareCommon (sampleRate, samplesPerBlock);
    reserveWorkingBuffers (mainBuffer, getMaxChannels());
    prepareProcessor (sampleRate, samplesPerBlock);
    prepared = true;
}

void VanticLegacyUpdatedProcessor::prepareProcessor (double, int) {}

void VanticLegacyUpdatedProcessor::processMainBuffer (VanticBuffer&) {}

void VanticLegacyUpdatedProcessor::setupMainBufferWithMonoCheck (juce::AudioBuffer<float>& buffer, int numSamples,
                                                                 int numChannels, bool monoRequested)
{
    if (numChannels >= 2 && monoRequested)
    {
        mainBuffer.setBufferConfig (numSamples, 1, true);
        mainBuffer.makeMonoFromStereo (buffer);
    }
    else
    {
        mainBuffer.setBufferConfig (numSamples, numChannels, true);
        mainBuffer.copyAdaptiveFrom (buffer);
    }
}

void VanticLegacyUpdatedProcessor::cleanInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    SampleGuard::repair (buffer.getArrayOfWritePointers(), juce::jmin (numChannels, buffer.getNumChannels()),
                         buffer.getNumSamples(), SampleGuard::inputCeiling);
}

void VanticLegacyUpdatedProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;

    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto numSamples = buffer.getNumSamples();

    if (ins <= 0 || outs <= 0)
        return;

    // A host that sends audio before preparing gets silence back.
    if (! isPrepared())
    {
        buffer.clear();
        return;
    }

    if (ins < outs && ! buffer.hasBeenCleared())
        for (auto channel = ins; channel < outs; ++channel)
            buffer.clear (channel, 0, numSamples);

    cleanInput (buffer, ins);

    // MIDI learn and mapped actions; the events stay in the buffer for the MIDI output.
    midiMessageProcessor.handleMidiBuffer (midi);

    tuner.addDataToTuner (buffer);

    const auto* mono = apvts.getRawParameterValue (PLUGIN_MONO_ID);
    setupMainBufferWithMonoCheck (buffer, numSamples, buffer.getNumChannels(), mono->load() > 0.5f);

    processMainBuffer (mainBuffer);
    copyBufferForAllChannelConfigsFromTo (mainBuffer, buffer);
    processStandaloneTools (buffer);
}

void VanticLegacyUpdatedProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    presetManager.getStateInformation (destData, true);
}

void VanticLegacyUpdatedProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    presetManager.setStateInformation (data, sizeInBytes, true);

    // Pro Tools loads a default preset once, after the first state of a new AAX instance.
    if (wrapperType == wrapperType_AAX)
    {
        static const auto isProTools = juce::PluginHostType().isProTools();

        if (isProTools && presetManager.firstLoadProTools.exchange (false))
            presetManager.initDefaultPreset();
    }
}
