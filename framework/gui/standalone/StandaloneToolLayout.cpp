/*
 * Turns the editor's width and height into the float rectangles of the three tool groups. Each
 * group function builds a Row from the height alone, so every top-bar size scales with H while
 * each group's left edge scales with W. The studio group takes only the tooltip height u from its
 * Row and sizes its button from H directly.
 */
#include "framework/gui/standalone/StandaloneToolLayout.h"

namespace StandaloneToolLayout
{
    namespace
    {
        using R = juce::Rectangle<float>;

        /** The top-bar row: button side, top edge, centre line and tooltip height. */
        struct Row
        {
            // For H = 1000: s = 29, top = 17, cy = 31.5 and u = 24.65.
            explicit Row (float h) noexcept : s (0.029f * h), top (0.017f * h), cy (top + 0.5f * s), u (0.85f * s) {}

            /** A tooltip of the given width (in u) for a control starting at x, w wide. */
            R tooltipFor (float x, float w, float widthInU) const noexcept
            {
                // For H = 1000 the tooltip's top is 31.5 - 24.65 + 1.45 = 8.3 and its bottom
                // 32.95, just past the row's centre line.
                return { x + 0.75f * w, cy - u + 0.05f * s, widthInU * u, u };
            }

            float s, top, cy, u;
        };
    }

    RecorderGroup recorderGroup (float w, float h) noexcept
    {
        const Row row (h);
        const auto s = row.s;
        const auto x = 0.19f * w;
        const auto dot = juce::jmax (s - 0.62f * s, 0.0f);
        const auto folderH = 0.65f * s, folderW = 1.307f * folderH;
        const auto folderX = x + 1.1f * s;

        RecorderGroup g;
        g.recordButton = { x, row.top, s, s };
        g.recordingIndicator = { x + 0.31f * s, row.top + 0.31f * s, dot, dot };
        g.recordingFolderButton = { folderX, row.cy - 0.5f * folderH - 0.02f * s, folderW, folderH };
        g.recordingTooltip = row.tooltipFor (x, s, 10.5f);
        g.recordingFolderTooltip = row.tooltipFor (folderX, folderW, 10.5f);
        // A left edge of x + 0.5 s - 8 s with a width of 16 s centres the line on the record
        // button's middle; its top, 1.15 s below the row top, leaves 0.15 s under the buttons.
        g.refusalLine = { x + 0.5f * s - 8.0f * s, row.top + 1.15f * s, 16.0f * s, 0.6f * s };
        return g;
    }

    MetronomeGroup metronomeGroup (float w, float h) noexcept
    {
        const Row row (h);
        const auto s = row.s;
        const auto x = 0.72f * w;
        const auto xb = x + 0.875f * s;
        // The tap button begins 0.025 s before the 1.5 s tempo field ends; the gain slider begins
        // 0.4 s after the 0.9 s tap button ends.
        const auto xt = xb + 1.5f * s - 0.025f * s;
        const auto xg = xt + 0.9f * s + 0.4f * s;
        const auto gainW = 3.5f * 0.7f * s;

        MetronomeGroup g;
        g.metronomeButton = { x, row.top, s, s };
        // Its right edge lies at x - 0.12 s, just left of the toggle, and it is centred on cy.
        g.metronomeIndicator = { x - 1.4f * 0.3f * s, row.cy - 0.15f * s, 0.3f * s, 0.3f * s };
        g.bpmSlider = { xb, row.top, 1.5f * s, s };
        g.tapTempoButton = { xt, row.cy - 0.45f * s, 0.9f * s, 0.9f * s };
        g.metronomeGainSlider = { xg, row.cy - 0.35f * s, gainW, 0.7f * s };
        g.metronomeTooltip = row.tooltipFor (x, s, 11.0f);
        g.metronomeTempoTooltip = row.tooltipFor (xb, 1.5f * s, 5.7f);
        g.tapTempoTooltip = row.tooltipFor (xt, 0.9f * s, 5.9f);
        g.metronomeGainTooltip = row.tooltipFor (xg, gainW, 7.5f);
        return g;
    }

    StudioEnvGroup studioEnvGroup (float w, float h) noexcept
    {
        const Row row (h);
        const auto b = 0.0544f * h;
        const auto cx = 0.9f * w, cy = 0.93f * h;

        StudioEnvGroup g;
        g.studioEnvButton = { cx - 0.5f * b, cy - 0.5f * b, b, b };
        // The tooltip's right edge is 0.1 b left of the button's centre and its bottom 0.2 b above
        // that centre.
        g.studioEnvTooltip = { cx - 0.1f * b - 9.0f * row.u, cy - row.u - 0.2f * b, 9.0f * row.u, row.u };
        return g;
    }
}
