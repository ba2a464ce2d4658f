#include "framework/gui/standalone/RecordingPopupControls.h"

RecordingPopupControls::RecordingPopupControls (RecordingPopupWindow& savePopup, ConfirmDeleteRecordingPopupWindow& confirmation,
                                                RecordingManager& manager, RecorderControls& controls)
    : recordingPopup (savePopup),
      deleteRecordingPopup (confirmation),
      recordingManager (manager),
      recorderControls (controls)
{
}

RecordingPopupControls::~RecordingPopupControls()
{
    if (watchingFocus)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void RecordingPopupControls::addTo (juce::Component& editor)
{
    // In this order, in front of every other child of the editor, whatever opens later.
    for (auto* c : std::initializer_list<juce::Component*> { &veil, &recordingPopup, &deleteRecordingPopup })
    {
        c->setAlwaysOnTop (true);
        editor.addChildComponent (c);
    }

    veil.callbackOnMouseDown = [this] { closeOnVeilClick(); };

    recordingPopup.onWindowOpen = [this, &editor] {
        place ((float) editor.getWidth(), (float) editor.getHeight());
        veil.setVisible (true);
        recordingPopup.createDefaultFileName();
        recordingPopup.focusFileName();

        // Unless the user saves or discards it, the take is kept under the name proposed.
        recordingManager.defaultTakeName = recordingPopup.fileNameEditor.getText();
    };

    // Every way out of the save popup (saved, discarded, veil) ends here.
    recordingPopup.onWindowClose = [this, &editor] {
        recorderControls.savingFinished();
        veil.setVisible (false);
        editor.grabKeyboardFocus();
    };

    deleteRecordingPopup.onWindowOpen = [this] {
        recordingPopup.innerVeil.setVisible (true);
        deleteRecordingPopup.grabKeyboardFocus();
        deleteRecordingPopup.focusCancelButton();
    };

    deleteRecordingPopup.onWindowClose = [this] {
        recordingPopup.innerVeil.setVisible (false);

        // Back to naming: the field takes the keys again.
        if (recordingPopup.isVisible())
            recordingPopup.focusFileName();
    };

    recordingPopup.saveRecordingClicked = [this] (juce::StringRef name) { saveUnder (name); };
    recordingPopup.deleteRecordingClicked = [this] { deleteRecordingPopup.openWindow(); };

    deleteRecordingPopup.confirmClicked = [this] {
        recordingManager.discardTake();
        deleteRecordingPopup.closeWindow();
        recordingPopup.closeWindow();
    };

    deleteRecordingPopup.cancelClicked = [this] { deleteRecordingPopup.closeWindow(); };

    recorderControls.openSavePopup = [this] {
        recordingPopup.openWindow();

        // A take that ended by itself (a full disk, the audio device changed) says why; it is
        // saved or discarded like any other. Without a take there is nothing to save.
        recordingPopup.showRefusal (recordingManager.hasUnsavedTake() ? recordingManager.getTakeEnding()
                                                                      : juce::String (nothingRecorded));
    };

    if (! watchingFocus)
        juce::Desktop::getInstance().addFocusChangeListener (this);

    watchingFocus = true;
}

void RecordingPopupControls::keepKeyboard()
{
    // Nothing is claimed while the window has no keyboard (another program has it), nor from
    // a window of its own (a dialog of the device panel).
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (focused == nullptr || focused->getTopLevelComponent() != recordingPopup.getTopLevelComponent())
        return;

    const auto holds = [focused] (juce::Component& popup) { return focused == &popup || popup.isParentOf (focused); };

    if (deleteRecordingPopup.isShowing())
    {
        if (! holds (deleteRecordingPopup))
            deleteRecordingPopup.focusCancelButton();
    }
    else if (recordingPopup.isShowing() && ! holds (recordingPopup))
    {
        recordingPopup.focusFileName();
    }
}

void RecordingPopupControls::globalFocusChanged (juce::Component*)
{
    keepKeyboard();
}

void RecordingPopupControls::saveUnder (juce::StringRef name)
{
    // A name that would leave the recordings folder, hide the file or carry control
    // characters saves nothing; the user corrects it or cancels.
    if (! RecordingManager::isValidRecordingName (name))
    {
        const auto reason = VanticRefusalLine::reasonForFileName (name);
        recordingPopup.showRefusal (reason.isNotEmpty() ? reason : juce::String (VanticRefusalLine::otherwiseRefused));
        recordingPopup.focusFileName();
        return;
    }

    if (! saved (recordingManager.saveToFile (name)))
        return;

    recordingPopup.closeWindow();
}

bool RecordingPopupControls::saved (const juce::File& written)
{
    // Only a take in the recordings folder is a success.
    if (written != juce::File())
        return true;

    // The take stays in the temporary file, or there was none; the popup stays open and says why.
    const auto& why = recordingManager.getSaveFailure();
    recordingPopup.showRefusal (! recordingManager.hasUnsavedTake() ? juce::String (nothingRecorded)
                                : why.isNotEmpty()                  ? why
                                                                    : juce::String (VanticRefusalLine::otherwiseRefused));
    recordingPopup.focusFileName();
    return false;
}

void RecordingPopupControls::closeOnVeilClick()
{
    if (deleteRecordingPopup.isVisible())
        deleteRecordingPopup.closeWindow();

    // Not a choice to discard: the take is kept under the name proposed for it.
    if (recordingPopup.isVisible() && (! recordingManager.hasUnsavedTake() || saved (recordingManager.keepTake())))
        recordingPopup.closeWindow();
}

juce::Rectangle<float> RecordingPopupControls::getPopupBounds (float editorWidth, float editorHeight) noexcept
{
    const auto portrait = editorHeight > editorWidth;
    const auto height = portrait ? 0.9f * editorWidth / 1.7f : 0.35f * editorHeight;
    const auto width = portrait ? 0.9f * editorWidth : 1.7f * height;

    return { 0.5f * (editorWidth - width), 0.5f * (editorHeight - height), width, height };
}

void RecordingPopupControls::place (float editorWidth, float editorHeight)
{
    const auto r = getPopupBounds (editorWidth, editorHeight);

    for (auto* popup : { static_cast<VanticPopupWindow*> (&recordingPopup), static_cast<VanticPopupWindow*> (&deleteRecordingPopup) })
        popup->setBoundsFloat (r.getX(), r.getY(), r.getWidth(), r.getHeight());

    veil.setBoundsFloat (0.0f, 0.0f, editorWidth, editorHeight);
}
