/*
 * Paints list boxes as a cut-corner shape and sends a tick list's clicks, double clicks and Return
 * presses to flipEnablement. The first paint refreshes the rows from the model before anything is
 * drawn. colourChanged keeps the rows' viewport see-through after every colour change. Without
 * that, JUCE's background fill would cover the shape.
 */
#include "framework/gui/standalone/VanticListBox.h"
#include "framework/gui/style/VanticPainting.h"

VanticListBox::VanticListBox (const juce::String& name, juce::ListBoxModel* listModel)
    : FloatPrecisionListBox (name, listModel)
{
}

void VanticListBox::paint (juce::Graphics& g)
{
    // Once the flag is set, paint no longer refreshes the rows itself.
    if (! contentUpdated)
    {
        contentUpdated = true;
        updateContent();
    }

    // The popup's background fills the whole box, including the cut corners that the shape leaves
    // empty.
    g.fillAll (vanticColors->slot (2));

    const auto x = offsetFloat.x, y = offsetFloat.y, w = widthFloat, h = heightFloat, c = cutSize;

    const auto shape = VanticPainting::cutCornerShape ({ x, y, w, h }, c, c);

    g.setColour (vanticColors->slot (60));
    g.fillPath (shape);
}

void VanticListBox::paintOverChildren (juce::Graphics&)
{
}

void VanticListBox::colourChanged()
{
    FloatPrecisionListBox::colourChanged();

    // JUCE fills an opaque list's viewport with the background colour, over the shape.
    if (auto* rows = getViewport())
        rows->setOpaque (false);
}

//==============================================================================
VanticTickListBox::VanticTickListBox()
    : VanticListBox ({}, nullptr)
{
}

void VanticTickListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    selectRow (row);

    // The tick column is as wide as a row is high. For example, with 24-pixel rows a click at x =
    // 10 flips the row, while one at x = 30 only selects it.
    if (e.x < getRowHeight())
        flipEnablement (row);
}

void VanticTickListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    flipEnablement (row);
}

void VanticTickListBox::returnKeyPressed (int row)
{
    flipEnablement (row);
}
