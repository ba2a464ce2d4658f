/*
 * Builds the two recording popups and lays out their children. Each constructor adds the children
 * first and then wires their callbacks, and the save popup's wiring ends by running the field's
 * text check once. The popups reach outside only through their std::function members, which
 * RecordingPopupControls sets. Both size everything as fractions of their own width and height,
 * with larger fractions when the parent editor is taller than wide, and both draw the same frame
 * through paintFrame.
 */
#include "framework/gui/standalone/RecordingPopups.h"

#include "framework/standalone/RecordingManager.h"

namespace
{
    /** The popups take their proportions from the editor: taller than wide is portrait. */
    bool inPortraitEditor (const juce::Component& popup)
    {
        // A popup not yet added to an editor has no parent, so it is laid out as landscape.
        const auto* editor = popup.getParentComponent();
        return editor != nullptr && editor->getHeight() > editor->getWidth();
    }
}

//==============================================================================
RecordingPopupWindow::RecordingPopupWindow()
{
    innerVeil.roundedCorners = true;
    innerVeil.cornerSizeFactor = 0.025f;
    innerVeil.opacity = 0.7f;
    innerVeil.setVisible (false);

    addComponents();
    setLambdas();
    // This is installed here and removed in the destructor because editorLookAndFeel is a member
    // that is destroyed with the popup, and JUCE asserts when a LookAndFeel is deleted while a
    // component still uses it.
    setLookAndFeel (&editorLookAndFeel);
}

RecordingPopupWindow::~RecordingPopupWindow()
{
    setLookAndFeel (nullptr);
}

void RecordingPopupWindow::addComponents()
{
    quitButton.setVisible (false);

    fileNameEditor.setJustification (juce::Justification::centred);
    fileNameEditor.setTextToShowWhenEmpty ("File Name", vanticColors->slot (12));

    saveButton.setColour (juce::TextButton::buttonColourId, juce::Colour (80, 80, 80));
    saveButton.repaint();

    title.setColour (juce::Label::textColourId, vanticColors->slot (151));

    addAndMakeVisible (title);
    addAndMakeVisible (fileNameEditor);
    addAndMakeVisible (saveButton);
    addAndMakeVisible (cancelButton);
    addChildComponent (refusalLine);
}

void RecordingPopupWindow::setLambdas()
{
    saveButton.onClick = [this] { saveIfShown(); };
    cancelButton.onClick = [this] { deleteRecordingClicked(); };
    fileNameEditor.onTextChange = [this] { fileNameTextUpdate(); };

    // Return with an empty field does nothing: there is no name to save under.
    fileNameEditor.onReturnKey = [this] {
        if (fileNameEditor.getText().isNotEmpty())
            saveIfShown();
    };

    // This runs once on the empty field, so SAVE stays disabled until a name is typed or proposed.
    fileNameTextUpdate();
}

void RecordingPopupWindow::saveIfShown()
{
    if (isVisible())
        saveRecordingClicked (fileNameEditor.getText());
}

void RecordingPopupWindow::fileNameTextUpdate()
{
    saveButton.setEnabled (fileNameEditor.getText().isNotEmpty());
    // Any edit drops the line, so a refusal only ever sits under the text it was given for.
    refusalLine.clearRefusal();
}

void RecordingPopupWindow::showRefusal (const juce::String& reason)
{
    refusalLine.showRefusal (reason);
}

void RecordingPopupWindow::createDefaultFileName()
{
    // Updated here at once rather than by the field's change message, which would come
    // later and take away a line shown as the popup opens.
    fileNameEditor.setText (formatDefaultFileName (currentTime()), false);
    fileNameTextUpdate();
}

void RecordingPopupWindow::focusFileName()
{
    // Selecting before taking focus makes the first key typed replace the whole name.
    fileNameEditor.selectAll();
    fileNameEditor.grabKeyboardFocus();
}

void RecordingPopupWindow::paintAdditional (juce::Graphics& g)
{
    paintFrame (g, *this);
}

void RecordingPopupWindow::paintFrame (juce::Graphics& g, const VanticPopupWindow& popup)
{
    // The inner half of a stroke along the outline, so the frame follows the cut corner too.
    const auto thickness = juce::jmax (1.0f, 0.008f * popup.heightFloat);
    // This restores the clip region after the stroke, so later painting is not confined to the
    // outline.
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (popup.backgroundPath);
    g.setColour (popup.vanticColors->slot (frameSlot));
    g.strokePath (popup.backgroundPath, juce::PathStrokeType (2.0f * thickness));
}

juce::String RecordingPopupWindow::formatDefaultFileName (std::time_t time)
{
    return RecordingManager::formatDefaultName (time);
}

void RecordingPopupWindow::placeComponents()
{
    const auto w = widthFloat, h = heightFloat;
    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, cx = localCentreFloat.x;
    const auto portrait = inPortraitEditor (*this);

    // In a landscape popup 200 high, the title is 16 high and centred at 40. The field is 30 high,
    // centred at 100, with 16.5-pixel text. The buttons are 24 high and 96 wide at 140, SAVE
    // starting at 0.1 w and CANCEL ending at 0.9 w, all measured from x0 and y0.
    const auto th = (portrait ? 0.1f : 0.08f) * h;
    title.setBoundsFloat (cx - 0.4f * w, y0 + 0.2f * h - 0.5f * th, 0.8f * w, th);
    title.setFont (vanticFonts->slot (VanticFonts::montserratMediumCopy).withHeight (th));

    const auto fh = (portrait ? 0.18f : 0.15f) * h;
    fileNameEditor.setBoundsFloat (cx - 0.4f * w, y0 + 0.5f * h - 0.5f * fh, 0.8f * w, fh);
    const auto font = vanticFonts->slot (VanticFonts::montserratRegularCopy).withHeight (0.55f * fh);
    fileNameEditor.setFont (font);
    // setFont only affects text added later; this refonts the text already in the field, such as
    // the proposed name.
    fileNameEditor.applyFontToAllText (font);

    const auto bh = (portrait ? 0.14f : 0.12f) * h;
    saveButton.setBoundsFloat (x0 + 0.1f * w, y0 + 0.7f * h, 4.0f * bh, bh);
    cancelButton.setBoundsFloat (x0 + 0.9f * w - 4.0f * bh, y0 + 0.7f * h, 4.0f * bh, bh);

    refusalLine.placeIn ({ x0, y0, w, h });
}

//==============================================================================
ConfirmDeleteRecordingPopupWindow::ConfirmDeleteRecordingPopupWindow()
{
    addComponents();
    setLambdas();
}

void ConfirmDeleteRecordingPopupWindow::addComponents()
{
    // Hidden so that DELETE and CANCEL are the only ways out of the confirmation.
    quitButton.setVisible (false);

    deleteButton.setColour (juce::TextButton::buttonColourId, vanticColors->slot (162));
    deleteButton.repaint();
    title.setColour (juce::Label::textColourId, vanticColors->slot (151));

    addAndMakeVisible (title);
    addAndMakeVisible (deleteButton);
    addAndMakeVisible (cancelButton);
}

void ConfirmDeleteRecordingPopupWindow::setLambdas()
{
    deleteButton.onClick = [this] { confirmClicked(); };
    cancelButton.onClick = [this] { cancelClicked(); };
}

void ConfirmDeleteRecordingPopupWindow::focusCancelButton()
{
    cancelButton.grabKeyboardFocus();
}

void ConfirmDeleteRecordingPopupWindow::paintAdditional (juce::Graphics& g)
{
    RecordingPopupWindow::paintFrame (g, *this);
}

void ConfirmDeleteRecordingPopupWindow::placeComponents()
{
    const auto w = widthFloat, h = heightFloat;
    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, cx = localCentreFloat.x;
    const auto portrait = inPortraitEditor (*this);

    const auto th = (portrait ? 0.105f : 0.085f) * h;
    title.setBoundsFloat (cx - 0.4f * w, y0 + 0.3f * h - 0.5f * th, 0.8f * w, th);
    title.setFont (vanticFonts->slot (VanticFonts::montserratMediumCopy).withHeight (th));

    // The same margin on both sides of the pair.
    const auto bh = (portrait ? 0.15f : 0.11f) * h;
    // Each margin is a third of the width the two buttons leave. In a landscape popup of 340 x
    // 200, the buttons are 22 high and 88 wide, which leaves 164, so each edge gets about 54 and
    // the gap between the buttons is about 56.
    const auto g = (w - 8.0f * bh) * 0.33f;
    deleteButton.setBoundsFloat (x0 + g, y0 + 0.62f * h, 4.0f * bh, bh);
    cancelButton.setBoundsFloat (x0 + w - g - 4.0f * bh, y0 + 0.62f * h, 4.0f * bh, bh);
}
