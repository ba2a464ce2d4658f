#pragma once

#include "product/gui/ControlStacks.h"
#include "framework/gui/editor/VanticEditorSection.h"

/** What the picture panels share: connecting their control stacks and placing controls in
    the pixels of the panel's picture. */
namespace PanelLayout
{
    /** Places a kit widget at a rectangle given in pixels of the section's picture. */
    template <typename Widget>
    void place (VanticEditorSection& section, Widget& widget, int x, int y, int w, int h)
    {
        const auto r = section.getRelativeLocalRect (x, y, w, h);
        widget.setBoundsFloat (r.getX(), r.getY(), r.getWidth(), r.getHeight());
    }

    /** A knob's value label: 2.8 label heights wide, centred on the knob's centre raised by
        raise (a negative offset). */
    inline void setValueLabelPlace (PopupValueLabel& label, float labelHeight, float offsetY)
    {
        label.labelWidth = 2.8f * labelHeight;
        label.labelHeight = labelHeight;
        label.labelOffsetX = 0.0f;
        label.labelOffsetY = offsetY;
    }

    /** A switch with its MIDI menu, attached to its parameter. */
    template <typename Stack>
    void connect (VanticEditorSection& section, Stack& stack)
    {
        if constexpr (requires { stack.knob; })
            section.addConnectedSliderWithPopupAndMidi (stack.attachment, stack.knob, stack.midiMenu, stack.parameterId,
                                                        stack.valueLabel, true);
        else
            section.addAndConnectButtonWithMidi (stack.attachment, stack.button, stack.midiMenu, stack.parameterId, true);
    }
}
