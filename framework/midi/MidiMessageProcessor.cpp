/*
 * Routes each incoming MIDI event either into a pending MIDI learn or into the action the MIDI map
 * binds to it. handleMidiBuffer keeps only events of one to three bytes, wraps each one as a
 * juce::MidiMessage and passes it to handleMidiMessage. A set learn flag turns a program change or
 * controller into a code, which reportLearnedCode hands to the receiver set through
 * setMidiLearnDone. Any other event goes through runMappedAction to performAction, which changes a
 * parameter or the preset through the shared state objects.
 */
#include "framework/midi/MidiMessageProcessor.h"

#include "framework/state/StateAndPresetManager.h"

MidiMessageProcessor::MidiMessageProcessor (StateAndPresetManager* stateManager,
                                            juce::AudioProcessorValueTreeState& parameterTree)
    : presetManager (stateManager),
      apvts (&parameterTree)
{
}

MidiMessageProcessor::~MidiMessageProcessor() = default;

void MidiMessageProcessor::setMidiLearnDone (std::function<void (MidiCode)> receiver)
{
    // An empty receiver becomes a no-op, so the audio thread can always call midiLearnDone without
    // checking it.
    if (! receiver)
        receiver = [] (MidiCode) {};

    const juce::SpinLock::ScopedLockType lock (learnDoneLock);
    // After the swap the old receiver sits in the parameter, which is destroyed only after the
    // lock is released.
    std::swap (midiLearnDone, receiver);
}

void MidiMessageProcessor::clearLearnFlags() noexcept
{
    learnCommand = false;
    learnContinuous = false;
}

void MidiMessageProcessor::handleMidiBuffer (const juce::MidiBuffer& midi)
{
    for (const auto event : midi)
    {
        // Channel messages are at most three bytes; a juce::MidiMessage keeps up to eight
        // inside itself and would allocate for anything longer.
        if (event.numBytes <= 0 || event.numBytes > 3)
            continue;

        handleMidiMessage (juce::MidiMessage (event.data, event.numBytes, (double) event.samplePosition));
    }
}

void MidiMessageProcessor::handleMidiMessage (const juce::MidiMessage& message)
{
    if (message.isAllNotesOff() || message.isAllSoundOff())
        return;

    // A command learn takes precedence over a continuous learn. While it is pending, every message
    // is consumed, so notes and other messages neither learn nor trigger mapped actions.
    if (learnCommand.load())
    {
        if (message.isProgramChange())
            reportLearnedCode (MidiCode::program (message.getProgramChangeNumber()));
        else if (message.isController())
            reportLearnedCode (MidiCode::trigger (message.getControllerNumber(), message.getControllerValue()));

        return;
    }

    // A non-controller message during a continuous learn falls through to the mapped actions.
    if (learnContinuous.load() && message.isController())
    {
        reportLearnedCode (MidiCode::controller (message.getControllerNumber()));
        return;
    }

    runMappedAction (message);
}

void MidiMessageProcessor::reportLearnedCode (MidiCode code)
{
    // Taken only by trying: while the message thread swaps the receiver, the learn simply
    // stays pending for the next message.
    const juce::SpinLock::ScopedTryLockType lock (learnDoneLock);

    // If the lock is busy, both flags stay set, so the next qualifying message tries the learn
    // again.
    if (! lock.isLocked())
        return;

    // Both flags are cleared, which ends either kind of learn with a single report.
    clearLearnFlags();
    midiLearnDone (code);
}

void MidiMessageProcessor::runMappedAction (const juce::MidiMessage& message)
{
    const auto isProgram = message.isProgramChange();
    const auto isController = message.isController();

    if (! isProgram && ! isController)
        return;

    // A continuous binding of a controller is looked up before its trigger bindings.
    const auto code = isProgram ? MidiCode::program (message.getProgramChangeNumber())
                                : MidiCode::controller (message.getControllerNumber());
    // A program change has no trigger form, so its fallback is an empty code.
    const auto fallback = isController ? MidiCode::trigger (message.getControllerNumber(), message.getControllerValue())
                                       : MidiCode {};

    midiMap->withMappedTarget (code, fallback, [this, &message] (const MidiTarget& target) {
        performAction (target, message);
    });
}

void MidiMessageProcessor::performAction (const MidiTarget& target, const juce::MidiMessage& message)
{
    // A parameter binding wins over target.action. A switch toggles on any mapped message, but a
    // continuous parameter follows only controllers: value 64 becomes 64 / 127 ≈ 0.504. A program
    // change bound to a continuous parameter does nothing.
    if (auto* parameter = apvts->getParameter (target.id))
    {
        if (parameter->isBoolean())
            toggle (*parameter, target.id);
        else if (message.isController())
            setWithGesture (*parameter, (float) message.getControllerValue() / 127.0f);

        return;
    }

    switch (target.action)
    {
        case MidiTarget::Action::previousPreset:
            // The preset manager may be null, and then the preset actions are skipped.
            if (presetManager != nullptr)
                presetManager->switchPreset (false);
            break;

        case MidiTarget::Action::nextPreset:
            if (presetManager != nullptr)
                presetManager->switchPreset (true);
            break;

        case MidiTarget::Action::presetByName:
            if (presetManager != nullptr)
                presetManager->loadPresetFromName (target.presetName);
            break;

        case MidiTarget::Action::parameterValue:
            // target.value is in the parameter's own range, so convertTo0to1 maps it to the
            // normalised range.
            if (auto* parameter = apvts->getParameter (target.valueParameterId))
                setWithGesture (*parameter, parameter->convertTo0to1 ((float) target.value));
            break;

        case MidiTarget::Action::none:
            break;
    }
}

void MidiMessageProcessor::toggle (juce::RangedAudioParameter& parameter, const juce::String& id)
{
    const auto* raw = apvts->getRawParameterValue (id);
    // The raw value is used when the tree has one, else the normalised one. For example, 1.0
    // counts as on, so 0.0 is written.
    const auto isOn = raw != nullptr ? raw->load() > 0.5f : parameter.getValue() > 0.5f;
    setWithGesture (parameter, isOn ? 0.0f : 1.0f);
}

void MidiMessageProcessor::setWithGesture (juce::RangedAudioParameter& parameter, float normalisedValue)
{
    // The begin and end calls wrap the value so the host sees one complete gesture.
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalisedValue);
    parameter.endChangeGesture();
}
