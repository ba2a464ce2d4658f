/*
 * Holds the save and delete preset popups. Each button hands its action to the owner's callback
 * through runActionThenFinish. After the callback, a popup that the owner took out of the editor
 * is destroyed, and one still in the editor stays open. When it stays open after SAVE or DELETE,
 * its refusal line shows the reason the owner gave through explainRefusal during the callback, or
 * else a fallback. Sizes come from the smaller side of the editor the popup sits in.
 */
#include "framework/gui/presets/PresetPopups.h"

namespace
{
    /** Runs an owner's callback, then destroys the popup unless the callback destroyed it
        already or left it in the editor. Nothing of the popup is touched after it is gone.
        True when the popup is still there: left in the editor, open. */
    bool runActionThenFinish (VanticPopupWindow& popup, const std::function<void()>& callback)
    {
        // Running a local copy keeps the function and its captures alive even if the member is
        // reassigned, or the popup holding it is destroyed, while the call is in progress.
        const auto action = callback; // the callback may replace itself while it runs
        // The SafePointer turns null if the callback deletes the popup, so the checks below never
        // touch a destroyed component.
        juce::Component::SafePointer<VanticPopupWindow> self (&popup);

        action();

        // The owner signals that the action is done by removing the popup from its parent. A
        // parentless popup is deleted here, and the SafePointer then reads null.
        if (self != nullptr && self->getParentComponent() == nullptr)
            delete self.getComponent();

        return self != nullptr;
    }

    /** S, the smaller side of the editor the popup is shown on, or its own height without one. */
    float editorSmallerSide (const VanticPopupWindow& popup)
    {
        // For example, an 800 by 600 editor gives S = 600.
        if (const auto* editor = popup.getParentComponent())
            return (float) juce::jmin (editor->getWidth(), editor->getHeight());

        // This fallback applies before the popup has been added to an editor.
        return popup.heightFloat;
    }
}

//==============================================================================
SaveComponent::SaveComponent()
{
    quitButton.setVisible (false);

    addAndMakeVisible (title);
    addAndMakeVisible (nameEditor);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);

    title.setColour (juce::Label::textColourId, vanticColors->slot (151));
    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colour (80, 80, 80));
    saveButton.repaint();

    setLookAndFeel (&editorLookAndFeel);
    nameEditor.setJustification (juce::Justification::centred);
    nameEditor.setTextToShowWhenEmpty ("Preset Name", vanticColors->slot (12));

    // The line starts hidden and appears only through showRefusal.
    addChildComponent (refusalLine);

    updateSaveButton();
    nameEditor.onTextChange = [this] {
        updateSaveButton();
        refusalLine.clearRefusal();
    };

    // Return with an empty field does nothing: there is nothing to save yet.
    nameEditor.onReturnKey = [this] {
        if (nameEditor.getText().isNotEmpty())
            save();
    };

    saveButton.onClick = [this] { save(); };
    cancelButton.onClick = [this] { runActionThenFinish (*this, cancelButtonCallback); };
}

void SaveComponent::save()
{
    // The name is read before the callback runs, so any refusal describes the name that was
    // submitted.
    const auto typed = nameEditor.getText();
    // Clearing the reason first keeps a reason from an earlier attempt from showing again.
    ownersReason.clear();

    if (runActionThenFinish (*this, saveButtonCallback))
        refusalLine.showRefusal (ownersReason.isNotEmpty() ? ownersReason : describeRefusal (typed));
}

juce::String SaveComponent::describeWriteProblem (StateFiles::FileProblem problem)
{
    switch (problem)
    {
        // Only these two problems get their own line; none and other fall through to the generic
        // line.
        case StateFiles::FileProblem::noSpace:
            return "There is no room left on the disk";
        case StateFiles::FileProblem::folderNotWritable:
            return "The preset folder cannot be written";
        case StateFiles::FileProblem::none:
        case StateFiles::FileProblem::other:
            break;
    }

    return "The preset could not be written";
}

juce::String SaveComponent::describeRefusal (const juce::String& typed) const
{
    // For example, "  Lead 1 " is judged as "Lead 1". Text made only of blanks is judged as typed,
    // because trimming it would leave nothing.
    const auto name = typed.trim().isEmpty() ? typed : typed.trim();

    if (const auto reason = VanticRefusalLine::reasonForFileName (name); reason.isNotEmpty())
        return reason;

    // The match is exact and case-sensitive: "Default" is refused, but "default" reaches the plain
    // refusal.
    if (reservedNames.contains (name))
        return "The name " + name + " is reserved";

    return VanticRefusalLine::otherwiseRefused;
}

void SaveComponent::updateSaveButton()
{
    saveButton.setEnabled (nameEditor.getText().isNotEmpty());
}

SaveComponent::~SaveComponent()
{
    // The look and feel is a member that is destroyed after this body runs, so the popup must stop
    // using it first.
    setLookAndFeel (nullptr);
}

void SaveComponent::placeComponents()
{
    placeComponentsStandard();
}

void SaveComponent::placeComponentsStandard()
{
    const auto w = widthFloat, h = heightFloat;
    const auto fx = offsetFloat.x, fy = offsetFloat.y, cx = localCentreFloat.x;
    // u is 0.04 S. With S = 600, u = 24: the buttons are 96 by 24 and the title is 19.2 high.
    const auto u = 0.04f * editorSmallerSide (*this);

    const auto titleHeight = 0.8f * u;
    title.setBoundsFloat (cx - 0.4f * w, fy + 0.2f * h - titleHeight / 2.0f, 0.8f * w, titleHeight);
    title.setFont (vanticFonts->slot (VanticFonts::montserratMediumCopy).withHeight (titleHeight));

    saveButton.setBoundsFloat (fx + 0.1f * w, fy + 0.7f * h, 4.0f * u, u);
    // CANCEL mirrors SAVE, with its right edge 0.1 w in from the popup's right side.
    cancelButton.setBoundsFloat (fx + w - 0.1f * w - 4.0f * u, fy + 0.7f * h, 4.0f * u, u);

    const auto fieldHeight = 0.15f * h;
    nameEditor.setBoundsFloat (cx - 0.4f * w, fy + 0.5f * h - fieldHeight / 2.0f, 0.8f * w, fieldHeight);

    const auto font = vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.55f * fieldHeight);
    nameEditor.setFont (font);
    nameEditor.applyFontToAllText (font);

    refusalLine.placeIn ({ fx, fy, w, h });
}

void SaveComponent::paint (juce::Graphics& g)
{
    g.setColour (vanticColors->slot (111));
    g.fillPath (backgroundPath);
}

//==============================================================================
DeleteComponent::DeleteComponent()
{
    quitButton.setVisible (false);

    addAndMakeVisible (title);
    addChildComponent (refusalLine);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);

    title.setColour (juce::Label::textColourId, vanticColors->slot (151));
    deleteButton.setColour (juce::TextButton::buttonColourId, vanticColors->slot (162));
    deleteButton.repaint();

    deleteButton.onClick = [this] { confirm(); };
    cancelButton.onClick = [this] { runActionThenFinish (*this, cancelButtonCallback); };
}

void DeleteComponent::confirm()
{
    ownersReason.clear();

    if (runActionThenFinish (*this, deleteButtonCallback))
        refusalLine.showRefusal (ownersReason.isNotEmpty() ? ownersReason : describeDeleteProblem (StateFiles::FileProblem::other));
}

juce::String DeleteComponent::describeDeleteProblem (StateFiles::FileProblem problem)
{
    if (problem == StateFiles::FileProblem::folderNotWritable)
        return "The preset folder cannot be written";

    return "The preset file could not be deleted";
}

void DeleteComponent::placeComponents()
{
    placeComponentsStandard();
}

void DeleteComponent::placeComponentsStandard()
{
    const auto w = widthFloat, h = heightFloat;
    const auto fx = offsetFloat.x, fy = offsetFloat.y, cx = localCentreFloat.x;
    const auto s = editorSmallerSide (*this);
    const auto k = 0.045f * s;

    // The title is as high as the save popup's title, 0.8 u.
    const auto titleHeight = 0.8f * 0.04f * s;
    title.setBoundsFloat (cx - 0.4f * w, fy + 0.3f * h - titleHeight / 2.0f, 0.8f * w, titleHeight);
    title.setFont (vanticFonts->slot (VanticFonts::montserratMediumCopy).withHeight (titleHeight));

    // m splits the width left over by the two buttons. With w = 400 and S = 600, k = 27 and m ≈
    // 60.7: DELETE spans 60.7 to 168.7 and CANCEL spans 231.3 to 339.3.
    const auto m = 0.33f * (w - 8.0f * k);
    deleteButton.setBoundsFloat (fx + m, fy + 0.65f * h, 4.0f * k, k);
    cancelButton.setBoundsFloat (fx + w - m - 4.0f * k, fy + 0.65f * h, 4.0f * k, k);

    // The refusal line as high as the save popup's (0.07 of its 0.34 S), halfway between the
    // title and the buttons.
    const auto lineHeight = 0.07f * 0.34f * s;
    refusalLine.setBoundsFloat (fx + 0.1f * w, fy + 0.5f * h - 0.5f * lineHeight, 0.8f * w, lineHeight);
    refusalLine.setFont (vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.9f * lineHeight));
}

void DeleteComponent::paint (juce::Graphics& g)
{
    g.setColour (vanticColors->slot (111));
    g.fillPath (backgroundPath);
}
