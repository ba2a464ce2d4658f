#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "framework/processor/PluginParameters.h"
#include "framework/processor/VanticBuffer.h"
#include "framework/processor/PrepareRecord.h"
#include "framework/midi/MidiMessageProcessor.h"
#include "framework/news/WebsiteNewsGetter.h"
#include "framework/standalone/Metronome.h"
#include "framework/standalone/Recorder.h"
#include "framework/standalone/StudioEnv.h"
#include "framework/state/PluginStateAndPresetManager.h"
#include "framework/tuner/Tuner.h"

/** The framework's plug-in processor: owns the parameter tree, the working buffer
    and the prepare record, answers the host's plain questions and offers a generic
    block road that products either fill through its hooks or replace. */
class VanticLegacyUpdatedProcessor : public juce::AudioProcessor
{
public:
    VanticLegacyUpdatedProcessor();
    ~VanticLegacyUpdatedProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    virtual void prepareProcessor (double sampleRate, int samplesPerBlock);
    virtual void processMainBuffer (VanticBuffer& buffer);
    virtual BusesProperties createBusLayout();
    virtual void updateStandaloneTempo() {}

    /** One input bus "Input" and one stereo output bus "Output"; the input is stereo, except
        in the LV2 plug-in, whose fixed ports take one input channel. */
    static BusesProperties makeDefaultBusLayout();

    int getMaxChannels() const;
    void setupSpec (double sampleRate, juce::uint32 maximumBlockSize, juce::uint32 numChannels);
    const VanticSpec& getSpec() const noexcept { return spec; }

    /** Fills the working buffer from the host's block: one channel of (left + right) * 10^-0.3
        when mono is requested and there are two or more channels, else a copy. */
    void setupMainBufferWithMonoCheck (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels, bool monoRequested);

    bool isStandaloneWrapper() const noexcept { return wrapperType == wrapperType_Standalone; }

    /** Sets every input sample that is no audio (not a number, or beyond
        SampleGuard::inputCeiling) to 0 in the first numChannels channels: the block road does
        this before anything with memory (the tuner's feed, the gate, any filter) hears the
        block, so one bad sample from the host cannot poison the sound that follows. One
        vectorised pass per channel; a channel is rewritten only when it holds a bad sample. */
    static void cleanInput (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** True once prepareToPlay has run; until then a block comes back silent. */
    bool isPrepared() const noexcept { return prepared.load(); }

    //==============================================================================
    juce::UndoManager undoManager { 30000, 30 };
    juce::AudioProcessorValueTreeState apvts;

protected:
    VanticSpec spec;
    VanticBuffer mainBuffer;

public:
    /** Host state, presets, the modified mark and the editor size. */
    PluginStateAndPresetManager presetManager;

    /** True when the processor has two or more input channels; written by prepareToPlay on
        the host's thread, read by the editor on the message thread. */
    std::atomic<bool> monoAvailable { false };

    /** Installs the function prepareToPlay calls after it has set monoAvailable (an open
        editor raises a flag for its timer there; it must do no more). The swap and every
        call happen under monoCallbackLock, which only prepareToPlay and the editor take, so
        an editor that closes during a prepare is never called after it has put back a
        function that does nothing. */
    void setMonoAvailableEditorUpdate (std::function<void()> callback);

    /** MIDI learn and the actions of the MIDI map, on the audio thread. */
    MidiMessageProcessor midiMessageProcessor;

    /** The tuner's audio-side feed: collects the raw input while the tuner window is open. */
    Tuner tuner;

    // Stand-alone tools: built in every build, used only when the wrapper is the stand-alone app.
    Recorder recorder;
    Metronome metronome;
    StudioEnv studioEnvironment;

    int bpm = 120;
    std::atomic<bool> editorIsOpen { false };

    /** The news check started when the processor is built; the editor collects its result. */
    WebsiteNewsGetter websiteNewsGetter;

protected:
    /** Steps shared by the generic road and the product's: prepare record, tuner rate,
        stand-alone tools and mono availability. */
    void prepareCommon (double sampleRate, int samplesPerBlock);

    /** Stand-alone application only: gives the recorder and the metronome the device's rate,
        takes over the metronome's tempo and prepares the studio environment. */
    void prepareStandaloneTools (double sampleRate, int samplesPerBlock);

    /** Stand-alone application only, at the end of a block: records the output, puts it in the
        studio room while "studioEnv" is on (emptied first when it was off in the last block),
        adds the metronome and reports a tempo change. */
    void processStandaloneTools (juce::AudioBuffer<float>& buffer) noexcept;

    /** Lets the working buffers grow to the prepared size once, so blocks up to that size never allocate. */
    void reserveWorkingBuffers (VanticBuffer& buffer, int numChannels) const;

    /** Set at the end of prepareToPlay: nothing of the chain may run before. */
    std::atomic<bool> prepared { false };

private:
    std::atomic<float>* studioEnvOn = nullptr; // only in the stand-alone application's layout
    bool roomWasOn = false;                    // audio thread: "studioEnv" in the last block

    std::function<void()> monoAvailableEditorUpdate = [] {};
    juce::CriticalSection monoCallbackLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticLegacyUpdatedProcessor)
};
