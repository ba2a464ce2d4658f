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
    is no choice: the take is kept under the name the popup proposed (see closeOnVeilClick). */
class RecordingPopupControls
{
public:
    RecordingPopupControls (RecordingPopupWindow& recordingPopup, ConfirmDeleteRecordingPopupWindow& deleteRecordingPopup,
                            RecordingManager&, RecorderControls&);

    /** Adds both popups to the editor as hidden children (above what it holds so far, the
        veil included) and wires them; showVeil and hideVeil show and hide the editor's veil.
        The recorder's stop opens the save popup from now on. */
    void addTo (juce::Component& editor, std::function<void()> showVeil, std::function<void()> hideVeil);

    /** Both popups get the same rectangle, centred in the editor, so the confirmation covers
        the save popup exactly. */
    void place (float editorWidth, float editorHeight);

    /** A click on the editor's veil: closes the confirmation, then the save popup, whichever
        is open. The take is kept under the name the popup proposed (RecordingManager::
        keepTake); when that fails the save popup stays open and says why. */
    void closeOnVeilClick();

    /** The line of a popup opened without a take, whose SAVE then saves nothing. */
    static constexpr const char* nothingRecorded = "Nothing was recorded";

    /** The popups' rectangle in an editor of this size: 0.595 H x 0.35 H when the editor is
        not taller than wide, else 0.9 W x 0.9 W / 1.7; centred. */
    static juce::Rectangle<float> getPopupBounds (float editorWidth, float editorHeight) noexcept;

private:
    void saveUnder (juce::StringRef name);

    /** True when the take was saved as written; otherwise the popup shows why it was not (or
        that there was no take), with the name selected. */
    bool saved (const juce::File& written);

    RecordingPopupWindow& recordingPopup;
    ConfirmDeleteRecordingPopupWindow& deleteRecordingPopup;
    RecordingManager& recordingManager;
    RecorderControls& recorderControls;

    JUCE_DECLARE_NON_COPYABLE (RecordingPopupControls)
};
