#include "framework/midi/MidiLearnController.h"

namespace
{
    // How often a pending learn looks for a reported code; well below the editor's
    // 30 Hz timer, which closes the popup afterwards.
    constexpr int pollIntervalMs = 10;
}

MidiLearnController::MidiLearnController (MidiMessageProcessor& midiProcessor)
    : processor (midiProcessor)
{
    processor.setMidiLearnDone ([this] (MidiCode code) { reportedCode.store (code.pack()); });
}

MidiLearnController::~MidiLearnController()
{
    stopTimer();

    {
        const juce::SpinLock::ScopedLockType lock (processor.learnDoneLock);
        processor.midiLearnDone = [] (MidiCode) {};
        processor.clearLearnFlags();
    }
}

bool MidiLearnController::isLearning() const noexcept
{
    return processor.learnCommand.load() || processor.learnContinuous.load() || reportedCode.load() != 0;
}

bool MidiLearnController::controllerMidiLearnStarted (juce::AudioProcessorValueTreeState& parameterTree,
                                                      const juce::String& id, MidiCodeDisplay* menu)
{
    if (id.isEmpty())
        return false;

    if (id.contains ("_value_"))
    {
        beginLearn (id, menu, true);
        return true;
    }

    if (auto* parameter = parameterTree.getParameter (id))
    {
        beginLearn (id, menu, parameter->isBoolean());
        return true;
    }

    return false;
}

bool MidiLearnController::presetMidiLearnStarted (const juce::String& id, MidiCodeDisplay* menu)
{
    if (id.isEmpty())
        return false;

    beginLearn (id, menu, true);
    return true;
}

void MidiLearnController::beginLearn (const juce::String& id, MidiCodeDisplay* menu, bool trigger)
{
    currentMenu = menu;
    currentId = id;

    {
        // A code reported for an earlier learn must not complete this one.
        const juce::SpinLock::ScopedLockType lock (processor.learnDoneLock);
        reportedCode = 0;
        processor.learnCommand = trigger;
        processor.learnContinuous = ! trigger;
    }

    startTimer (pollIntervalMs);
}

void MidiLearnController::endLearn()
{
    {
        // Under the lock, so a report the audio thread is making right now either lands
        // before the slot is emptied or finds both flags cleared.
        const juce::SpinLock::ScopedLockType lock (processor.learnDoneLock);
        processor.clearLearnFlags();
        reportedCode = 0;
    }

    stopTimer();

    if (currentMenu != nullptr)
        currentMenu->midiLearnEnded();

    currentMenu = nullptr;
}

void MidiLearnController::cancelMidiLearn()
{
    endLearn();
}

void MidiLearnController::clearMidiCode()
{
    midiMap->clearMidiCode (currentId);
    endLearn();
}

void MidiLearnController::midiLearnDone (const juce::String& code)
{
    if (currentId.isNotEmpty())
        midiMap->saveNewMidiCode (currentId, code);

    if (currentMenu != nullptr)
        currentMenu->setNewMidiCodeText (code);

    endLearn();
}

void MidiLearnController::completeReportedLearn()
{
    const auto code = MidiCode::unpack (reportedCode.exchange (0));

    if (! code.isValid())
        return;

    midiLearnDone (code.toString());
    midiLearnDoneFlag = true;
}

void MidiLearnController::timerCallback()
{
    completeReportedLearn();

    if (! isLearning())
        stopTimer();
}
