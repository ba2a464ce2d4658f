/*
 * Implements the popup value labels and the managers that bind them to a slider. A label keeps
 * valueLabel and editLabel in one place and shows one or the other, and the Tolve labels restyle
 * and move them. PopupLabelManager, mixed into a slider, takes over the slider's onValueChange and
 * its Extra mouse hooks, so each value change passes through updateValueLabel to the label's
 * setValue. EditablePopupLabelManager shows the label on enter or press and hides it on exit, and
 * a double click opens typed entry, which parseLeadingNumber reads and updateValueAfterEditing
 * applies to the slider. Until an attach call has run, popupLabel and slider are null and every
 * manager method returns early.
 */
#include "framework/gui/widgets/PopupValueLabels.h"

#include "framework/gui/style/VanticPainting.h"

PopupValueLabel::PopupValueLabel()
    : textColour (vanticColors->slot (10)),
      font (vanticFonts->slot (VanticFonts::robotoMedium))
{
    // Neither this component nor its children take clicks, so the mouse reaches what lies beneath
    // a label that is a slider's sibling.
    setInterceptsMouseClicks (false, false);
    // Both labels start hidden; only the manager's show and open calls make them visible.
    addChildComponent (valueLabel);
    addChildComponent (editLabel);
}

void PopupValueLabel::paint (juce::Graphics& g)
{
    g.setColour (vanticColors->slot (2));
    // The corner radius follows the float height: 5 % of it, so 1 px on a 20 px label.
    g.fillRoundedRectangle (localBoundsFloat, 0.05f * heightFloat);
}

void PopupValueLabel::resized()
{
    // The text band is centred vertically. With height 20 and proportion 0.8 it is 16 high,
    // starting 2 px below the float origin.
    const auto lh = textHeightProportion * heightFloat;

    for (auto* label : { &valueLabel, &editLabel })
    {
        // Both labels get the same rectangle, so swapping their visibility replaces one with the
        // other in place. The rectangle starts from offsetFloat, which keeps the fractional
        // origin.
        label->setBoundsFloat (offsetFloat.x, offsetFloat.y + (heightFloat - lh) / 2.0f, widthFloat, lh);
        label->setFont (font.withHeight (lh));
    }
}

//==============================================================================
void EditablePopupValueLabel::mouseEnter (const juce::MouseEvent&) { fireEnter(); }
// Each handler forwards to both hooks, the plain one and then its Extra twin.
void EditablePopupValueLabel::mouseExit (const juce::MouseEvent&) { fireExit(); }
void EditablePopupValueLabel::mouseDoubleClick (const juce::MouseEvent&) { fireDoubleClick(); }

void EditablePopupValueLabel::mouseDown (const juce::MouseEvent& e)
{
    // A right-button press fires nothing, so a right click never reaches the down hooks.
    if (! isRightButtonEvent (e))
        fireDown();
}

void EditablePopupValueLabel::mouseUp (const juce::MouseEvent& e)
{
    // A right release fires the right-click hooks in place of the up hooks, as the slider does.
    if (isRightButtonEvent (e))
        fireRightClick();
    else
        fireUp();
}

//==============================================================================
TolveEditablePopupValueLabel::TolveEditablePopupValueLabel()
{
    // These assignments replace what the base constructor set, since it has already run.
    textColour = vanticColors->slot (10);
    font = vanticFonts->slot (VanticFonts::montserratMedium);
    textHeightProportion = 0.8f;

    // The base only stores textColour, and here it is pushed into both labels.
    valueLabel.setColour (juce::Label::textColourId, textColour);
    editLabel.setColour (juce::Label::textColourId, textColour);
    // With transparent editing background and outline, the editor shows only its text over the
    // label's face.
    editLabel.setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    editLabel.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::transparentBlack);
    editLabel.setColour (juce::Label::textWhenEditingColourId, vanticColors->slot (10));
    editLabel.setColour (juce::TextEditor::highlightColourId, juce::Colours::darkgrey);
}

juce::String TolveEditablePopupValueLabel::truncatedText (float value, int decimals)
{
    // The value is first written with six decimals, so rounding can happen only at the sixth place
    // and the cut below does the rest. 12.375 becomes "12.375000", the point is at 2, and one
    // decimal keeps up to index 4: "12.3".
    const auto text = juce::String ((double) value, 6);
    const auto point = text.indexOfChar ('.');

    if (point < 0)
        return text;

    // Decimals are capped at 6 because only six digits follow the point. With zero or fewer
    // decimals the point and fraction are dropped: 12.375 gives "12".
    return decimals > 0 ? text.substring (0, point + 1 + juce::jmin (decimals, 6))
                        : text.substring (0, point);
}

void TolveEditablePopupValueLabel::setValue (float value)
{
    valueText = truncatedText (value, numDecimals);
    repaint();
    // Setting the text without a notification keeps any label listeners quiet on every value
    // change.
    valueLabel.setText (valueText, juce::dontSendNotification);
}

void TolveEditablePopupValueLabel::paint (juce::Graphics& g)
{
    VanticPainting::fillShadowedFace (g, localBoundsFloat, vanticColors->slot (116));
}

void TolveEditablePopupValueLabel::resized()
{
    const auto h = heightFloat;
    // The text area is 0.88 h high and 0.12 h narrower than the label. At h = 25 it is 22 high and
    // 3 px narrower, and the font fills that full height.
    const juce::Rectangle<float> area (offsetFloat.x, offsetFloat.y, widthFloat - 0.12f * h, 0.88f * h);

    valueLabel.setBoundsFloat (area.getX(), area.getY(), area.getWidth(), area.getHeight());
    editLabel.setBoundsFloat (area.getX(), area.getY() - 1.0f, area.getWidth(), area.getHeight());
    valueLabel.setFont (font.withHeight (0.88f * h));
    editLabel.setFont (font.withHeight (0.88f * h));
}

void TolveFlatRotarySliderEditablePopupValueLabel::resized()
{
    const auto lh = textHeightProportion * heightFloat;
    // localCentreFloat already holds the fractional offset, so with h = 40 and proportion 0.8 the
    // 32 px band starts 16 px above the float centre.
    const auto top = localCentreFloat.y - lh / 2.0f;

    valueLabel.setBoundsFloat (offsetFloat.x, top, widthFloat, lh);
    editLabel.setBoundsFloat (offsetFloat.x, top - 1.0f, widthFloat, lh);
    valueLabel.setFont (font.withHeight (lh));
    editLabel.setFont (font.withHeight (lh));
}

//==============================================================================
void PopupLabelManager::attachAndSetupPopupValueLabel (PopupValueLabel* label)
{
    // The manager must be mixed into a juce::Slider. Otherwise attaching does nothing and
    // popupLabel stays null.
    slider = dynamic_cast<juce::Slider*> (this);

    if (slider == nullptr)
        return;

    popupLabel = label;
    // Any onValueChange set earlier is dropped. The lambda holds this, so the manager must outlive
    // the slider's callbacks.
    slider->onValueChange = [this] {
        if (popupLabel != nullptr)
            updateValueLabel();
    };

    // Without MouseEventsManager (FloatPrecisionSlider carries it), the label follows value
    // changes but is never shown or hidden by the mouse.
    auto* hooks = dynamic_cast<MouseEventsManager*> (this);

    if (hooks == nullptr)
        return;

    // The Extra hooks go to the virtual callbacks, so the manager subclass decides what each event
    // does. The plain hooks stay with the owner.
    hooks->onMouseEnterExtra = [this] { onMouseEnterCallback(); };
    hooks->onMouseDownExtra = [this] { onMouseDownCallback(); };
    hooks->onMouseDoubleClickExtra = [this] { onMouseDoubleClickCallback(); };
    hooks->onMouseUpExtra = [this] { onMouseUpCallback(); };
    hooks->onMouseExitExtra = [this] { onMouseExitCallback(); };
    hooks->onMouseDragExtra = [this] { onMouseDragCallback(); };
}

void PopupLabelManager::placeValueLabel()
{
    if (popupLabel == nullptr || slider == nullptr || popupLabel->getParentComponent() == slider)
        return;

    // The slider's bounds are in its parent's coordinates, which a sibling label shares. Slider at
    // (100, 50) sized 40 × 40, label 60 × 20, offsets (0, 30): x = 100 + 20 − 30 = 90, y = 50 + 20
    // + 30 − 10 = 90.
    const auto b = slider->getBounds().toFloat();
    popupLabel->setBoundsFloat (b.getX() + b.getWidth() / 2.0f + popupLabel->labelOffsetX - popupLabel->labelWidth / 2.0f,
                                b.getY() + b.getHeight() / 2.0f + popupLabel->labelOffsetY - popupLabel->labelHeight / 2.0f,
                                popupLabel->labelWidth, popupLabel->labelHeight);
}

void PopupLabelManager::updateValueLabel()
{
    if (popupLabel == nullptr || slider == nullptr)
        return;

    popupLabel->setValue ((float) slider->getValue());

    // showValueLabel makes the label visible before calling this, so the label is placed each time
    // it is shown.
    if (popupLabel->isVisible())
        placeValueLabel();
}

void PopupLabelManager::onMouseDragCallback()
{
    // A drag refreshes the label even when the value has not changed.
    updateValueLabel();
}

//==============================================================================
void EditablePopupLabelManager::attachPopupValueLabel (PopupValueLabel* label)
{
    attachAndSetupPopupValueLabel (label);

    // This must be set for a double click to reach the hooks instead of resetting the slider.
    if (auto* floatSlider = dynamic_cast<FloatPrecisionSlider*> (this))
        floatSlider->doubleClickOpensEditor = true;

    // A label that is not editable still shows and hides, but openEditor and
    // updateValueAfterEditing return early.
    editablePopupLabel = dynamic_cast<EditablePopupValueLabel*> (label);

    if (editablePopupLabel == nullptr)
        return;

    // onTextChange runs only when a confirmed entry changed the text. onEditorHide runs whenever
    // the editor closes, escape included, so the label always hides afterwards.
    editablePopupLabel->editLabel.onTextChange = [this] { updateValueAfterEditing(); };
    editablePopupLabel->editLabel.onEditorHide = [this] { hidePopupLabel(); };

    // No drag hook is set on the label, so dragging over it does not refresh the value.
    editablePopupLabel->onMouseEnterExtra = [this] { onMouseEnterCallback(); };
    editablePopupLabel->onMouseDownExtra = [this] { onMouseDownCallback(); };
    editablePopupLabel->onMouseDoubleClickExtra = [this] { onMouseDoubleClickCallback(); };
    editablePopupLabel->onMouseUpExtra = [this] { onMouseUpCallback(); };
    editablePopupLabel->onMouseExitExtra = [this] { onMouseExitCallback(); };
}

bool EditablePopupLabelManager::isActive() const
{
    return slider != nullptr && popupLabel != nullptr && slider->isEnabled();
}

void EditablePopupLabelManager::showValueLabel()
{
    // Visibility comes before updateValueLabel so that the update also places the label.
    popupLabel->setVisible (true);
    popupLabel->valueLabel.setVisible (true);
    updateValueLabel();
}

void EditablePopupLabelManager::hidePopupLabel()
{
    if (popupLabel == nullptr)
        return;

    popupLabel->setVisible (false);
    popupLabel->editLabel.setVisible (false);
    popupLabel->valueLabel.setVisible (false);
}

void EditablePopupLabelManager::onMouseEnterCallback()
{
    if (isActive())
        showValueLabel();
}

void EditablePopupLabelManager::onMouseDownCallback()
{
    if (isActive())
        showValueLabel();
}

void EditablePopupLabelManager::onMouseExitCallback()
{
    if (! isActive())
        return;

    // Leaving while a typed entry is open keeps the label: the entry ends on its own.
    if (popupLabel->editLabel.getCurrentTextEditor() != nullptr)
        return;

    // editLabel is left alone here because no editor is open on it.
    popupLabel->setVisible (false);
    popupLabel->valueLabel.setVisible (false);
}

void EditablePopupLabelManager::onMouseDoubleClickCallback()
{
    if (! isActive())
        return;

    popupLabel->setVisible (true);
    // The label may not have heard a value yet (a knob still at its start value reads "-"),
    // and the entry opens with the label's text.
    updateValueLabel();
    // This runs after setVisible and updateValueLabel, so the editor opens on a visible label
    // holding the current text.
    openEditor();
}

void EditablePopupLabelManager::openEditor()
{
    if (editablePopupLabel == nullptr)
        return;

    auto& label = *editablePopupLabel;
    label.valueLabel.setVisible (false);
    label.editLabel.setVisible (true);
    // Only the text before the first space is kept: "12.3 dB" opens as "12.3".
    label.editLabel.setText (label.valueLabel.getText().upToFirstOccurrenceOf (" ", false, false),
                             juce::dontSendNotification);
    label.editLabel.showEditor();
    // The label's text editor exists only after showEditor, so setupEditor must follow it.
    setupEditor();
}

void EditablePopupLabelManager::setupEditor()
{
    if (editablePopupLabel == nullptr)
        return;

    if (auto* editor = editablePopupLabel->editLabel.getCurrentTextEditor())
    {
        editor->setJustification (juce::Justification::centred);
        // At five characters, "-12.5" fits but "100.25" does not.
        editor->setInputRestrictions (5, "0123456789.-");
        editor->applyFontToAllText (editablePopupLabel->editLabel.getFont());
    }
}

std::optional<double> EditablePopupLabelManager::parseLeadingNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    // end indexes the scan, and digits counts digits before and after the point together.
    auto end = 0;
    auto digits = 0;

    if (p[end] == '-')
        ++end;

    const auto readDigits = [&] {
        while (juce::CharacterFunctions::isDigit (p[end]))
        {
            ++end;
            ++digits;
        }
    };

    readDigits();

    // Only one point is read, so a second one ends the number: "1.2.3" stops at index 3, giving
    // 1.2. ".5" has one digit and gives 0.5.
    if (p[end] == '.')
    {
        ++end;
        readDigits();
    }

    // A lone "-", "." or "-." counts no digit.
    if (digits == 0)
        return std::nullopt;

    return text.substring (0, end).getDoubleValue();
}

void EditablePopupLabelManager::updateValueAfterEditing()
{
    // The label hides first, so it disappears whether or not a value is applied.
    hidePopupLabel();

    if (slider == nullptr || editablePopupLabel == nullptr)
        return;

    // Text without a number (a cleared field, a lone "-" or ".") is no value: keep the one
    // the control has, as escape would, rather than jump to 0.
    const auto typed = parseLeadingNumber (editablePopupLabel->editLabel.getText());

    if (! typed.has_value())
        return;

    // valueMultiplier turns the typed number into slider units: with 0.01, typed 50 becomes 0.5.
    // The notification is asynchronous, so onValueChange runs later.
    slider->setValue (*typed * (double) valueMultiplier, juce::sendNotificationAsync);
    editablePopupLabel->onEditingEnd();
}
