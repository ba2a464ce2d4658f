#pragma once

#include "framework/gui/standalone/RecordingPopups.h"
#include "framework/gui/standalone/StandaloneToolControls.h"
#include "framework/standalone/RecordingManager.h"

#include <functional>

/** How the stand-alone editor shows its two recording popups: the save popup, which the
    recorder's stop opens, and the discard confirmation over it. Works on popups, a manager
    and recorder controls that the editor owns (they must outlive this object).

    | state      | save popup                      | confirmation            | veil    | record button |
    | Closed     | hidden                          | hidden                  | hidden  | enabled       |
    | Naming     | visible, field focused          | hidden                  | visible | disabled      |
    | Confirming | visible, under the confirmation | visible, CANCEL focused | visible | disabled      |

    SAVE (or Return) with a plain file name saves the take and closes; a name that cannot be
    a file name (RecordingManager::isValidRecordingName) saves nothing and keeps the popup
    open with the name selected for correction, and a line under the field says what a name
    may not be. A save that fails (a full disk, a folder that cannot be written) keeps the
    popup open too, the line saying why, and the take stays. A take that ended by itself (a
    full disk, the audio device changed: RecorderControls::takeEndedStep) opens the popup with
    the line saying so (RecordingManager::getTakeEnding). SAVE closes the popup only once the
    take is in the recordings folder: without a take the line says that nothing was recorded
    (nothingRecorded), from the opening on. CANCEL opens the confirmation;
    its CANCEL returns to naming, DELETE deletes the take and closes both. A click on the veil
    is no choice: the take is kept under the name the popup proposed (see closeOnVeilClick).

    The popups open by themselves (a take that ends while the settings window is open, say),
    so they never rely on what else is open: they have a veil of their own, which dims all
    of the editor, other popups included, and they stay above every other child of the
    editor, also one opened after them. While one is open, the keyboard belongs to it: when
    the keys land elsewhere in its window (the window had no keyboard when the popup opened,
    or another popup opened below it), they go back to the name field, or to CANCEL while
    the confirmation is open (keepKeyboard). */
class RecordingPopupControls : private juce::FocusChangeListener
{
public:
    RecordingPopupControls (RecordingPopupWindow& recordingPopup, ConfirmDeleteRecordingPopupWindow& deleteRecordingPopup,
                            RecordingManager&, RecorderControls&);
    ~RecordingPopupControls() override;

    /** Adds the popups' veil and both popups to the editor as hidden children that stay in
        front of all its other children (always on top among them) and wires them. The
        recorder's stop opens the save popup from now on. */
    void addTo (juce::Component& editor);

    /** Both popups get the same rectangle, centred in the editor, so the confirmation covers
        the save popup exactly; their veil covers the whole editor. */
    void place (float editorWidth, float editorHeight);

    /** A click on the popups' veil (or the editor's): closes the confirmation, then the save
        popup, whichever is open. The take is kept under the name the popup proposed
        (RecordingManager::keepTake); when that fails the save popup stays open and says why. */
    void closeOnVeilClick();

    /** While a recording popup is open and the keys are elsewhere in its window, gives them
        to the popup: the name field, or CANCEL while the confirmation is open. Called after
        every change of the keyboard focus (the desktop tells, after the event); the editor
        also calls it at once when the keys come to it from outside, so that keys already on
        their way when its window gets the keyboard back reach the popup. */
    void keepKeyboard();

    /** The line of a popup opened without a take, whose SAVE then saves nothing. */
    static constexpr const char* nothingRecorded = "Nothing was recorded";

    /** The popups' rectangle in an editor of this size: 0.595 H x 0.35 H when the editor is
        not taller than wide, else 0.9 W x 0.9 W / 1.7; centred. */
    static juce::Rectangle<float> getPopupBounds (float editorWidth, float editorHeight) noexcept;

    /** The popups' own veil over the whole editor, shown while the save popup is open; a
        press on it is closeOnVeilClick. */
    VanticBackgroundVeil veil;

private:
    void globalFocusChanged (juce::Component*) override;

    void saveUnder (juce::StringRef name);

    /** True when the take was saved as written; otherwise the popup shows why it was not (or
        that there was no take), with the name selected. */
    bool saved (const juce::File& written);

    RecordingPopupWindow& recordingPopup;
    ConfirmDeleteRecordingPopupWindow& deleteRecordingPopup;
    RecordingManager& recordingManager;
    RecorderControls& recorderControls;
    bool watchingFocus = false;

    JUCE_DECLARE_NON_COPYABLE (RecordingPopupControls)
};
