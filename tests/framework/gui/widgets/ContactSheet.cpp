// Renders every widget of the kit in its states at two scales into one PNG, for a person to
// look at: contact_sheet [output.png]
//
// Headless: the widgets are painted through component snapshots, hover and press states are
// set the way the mouse sets them.

#include <juce_gui_basics/juce_gui_basics.h>

#include "framework/gui/widgets/VanticButtons.h"
#include "framework/gui/widgets/VanticFlatKnobs.h"
#include "framework/gui/widgets/VanticLabels.h"
#include "framework/gui/standalone/StandaloneToolWidgets.h"
#include "framework/gui/widgets/VanticPopupWindow.h"
#include "framework/gui/widgets/VanticTolveFlatHorizontalSlider.h"

#include <iostream>
#include <list>

namespace
{
    // Builds an event at the centre of target from the desktop's main mouse source, using the same
    // time and position for the event and its mouse-down. This lets widget handlers be called
    // directly without a window or real input. clicks is the click count a double-click handler
    // sees.
    juce::MouseEvent mouseEvent (juce::Component& target, juce::ModifierKeys mods, int clicks = 1)
    {
        const auto at = target.getLocalBounds().toFloat().getCentre();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &target, &target, now, at, now, clicks, false);
    }

    // Calls the widget's own mouseEnter with no buttons held, so it draws whatever hover state
    // that handler sets.
    void hover (juce::Component& c) { c.mouseEnter (mouseEvent (c, {})); }

    /** One row of the sheet: a caption, then cells of widgets each captioned with a state. */
    struct Caption
    {
        // Measured in sheet pixels, already multiplied by the scale.
        juce::Rectangle<float> area;
        juce::String text;
        // paint uses this to choose the heading font and colour slot; cell captions get the
        // regular ones.
        bool heading;
    };

    /** The sheet at one scale: every widget placed with setBoundsFloat at slightly
        fractional positions, as the editor's proportional layout places them. */
    class Sheet : public juce::Component
    {
    public:
        // Each builder adds rows below the previous ones by advancing y, so this order is the
        // sheet's top-to-bottom order. The size comes from the widest row and the final y plus a
        // 10-unit margin, scaled and rounded up so fractional edges are not cut off.
        explicit Sheet (float scale) : s (scale)
        {
            buildToolBar();
            buildKnobs();
            buildSliders();
            buildLabelsAndLinks();
            buildPopup();
            buildStandaloneTools();
            setSize ((int) std::ceil (width * s), (int) std::ceil (y * s + 10.0f * s));
        }

        void paint (juce::Graphics& g) override
        {
            // The sheet paints the captions itself, beneath its child widgets.
            g.fillAll (colours->slot (110));

            for (const auto& c : captions)
            {
                g.setColour (colours->slot (c.heading ? 10 : 12));
                // Each caption's font height equals its area's height, so the text scales with s
                // along with the area.
                g.setFont (fonts->slot (c.heading ? VanticFonts::montserratMedium : VanticFonts::montserratRegular)
                               .withHeight (c.area.getHeight()));
                g.drawText (c.text, c.area, juce::Justification::centredLeft, true);
            }
        }

    private:
        template <typename Widget, typename... Args>
        Widget& make (Args&&... args)
        {
            // The list owns every widget for the sheet's lifetime; the returned reference is cast
            // back to the type just created.
            auto& w = widgets.emplace_back (std::make_unique<Widget> (std::forward<Args> (args)...));
            addAndMakeVisible (*w);
            return static_cast<Widget&> (*w);
        }

        void heading (const juce::String& text)
        {
            // y is kept in unscaled units and multiplied by s only when bounds are set. A heading
            // takes a 14-unit gap and a 13-unit caption, and the next row starts 18 units below
            // the caption's top, at the fractional left edge.
            y += 14.0f;
            captions.push_back ({ { 10.0f * s, y * s, 600.0f * s, 13.0f * s }, text, true });
            y += 18.0f;
            x = 10.3f;
        }

        /** Places a widget in the next cell of the row and captions the cell. */
        void cell (juce::Component& widget, float w, float h, const juce::String& state, float cellWidth = 0.0f)
        {
            // A cell is at least the requested width, the widget width plus 14, and 64 units.
            // Example: a tool-bar button of side 20.474 asking for 70 gets jmax(70, 34.474, 64) =
            // 70.
            cellWidth = juce::jmax (cellWidth, w + 14.0f, 64.0f);
            // A reference dynamic_cast throws std::bad_cast if the widget does not derive from
            // FloatPrecision, so every widget placed here must. The extra 0.4 keeps the top edge
            // off whole units.
            dynamic_cast<FloatPrecision&> (widget).setBoundsFloat (x * s, (y + 0.4f) * s, w * s, h * s);
            // The state caption sits 4 units under the widget, is 9 units tall and spans the whole
            // cell.
            captions.push_back ({ { x * s, (y + h + 4.0f) * s, cellWidth * s, 9.0f * s }, state, false });
            x += cellWidth;
            width = juce::jmax (width, x + 10.0f);
            // The extra 16 units leave room for the caption under the tallest widget of the row.
            rowHeight = juce::jmax (rowHeight, h + 16.0f);
        }

        void endRow()
        {
            // The next row starts below the tallest cell of this one, back at the fractional left
            // edge.
            y += rowHeight;
            rowHeight = 0.0f;
            x = 10.3f;
        }

        void buildToolBar()
        {
            // The tool-bar side at 1250 × 706: 0.029 H.
            const auto side = 0.029f * 706.0f;

            heading ("Tool-bar icon buttons: idle, hovered, pressed, disabled; MIDI toggle on");
            // Four names times four states put 16 cells of 70 units in one row, reaching x = 10.3
            // + 1120 = 1130.3 and so a sheet width of at least 1140.3.
            for (const auto* name : { "about", "tuner", "manual", "settings" })
            {
                struct State
                {
                    const char* label;
                    juce::Button::ButtonState state;
                    bool enabled;
                };
                for (const auto& st : { State { "idle", juce::Button::buttonNormal, true },
                                        State { "hover", juce::Button::buttonOver, true },
                                        State { "down", juce::Button::buttonDown, true },
                                        State { "disabled", juce::Button::buttonNormal, false } })
                {
                    auto& b = make<VanticTolveTopIconButton> (name);
                    cell (b, side, side, juce::String (name) + " " + st.label, 70.0f);
                    b.setEnabled (st.enabled);
                    // The state is set directly rather than through mouse events, after the button
                    // has its bounds.
                    b.setState (st.state);
                }
            }
            endRow();

            for (const auto on : { false, true })
            {
                auto& midi = make<VanticTolveTopToggleIconButton> ("midi");
                cell (midi, side, side, on ? "midi on" : "midi off", 70.0f);
                midi.setToggleState (on, juce::dontSendNotification);
            }

            // Each tuple holds the caption, the toggle state (true shows mono), whether the button
            // is hovered, and whether it is enabled.
            for (const auto& [label, mono, over, enabled] : { std::tuple { "mono", true, false, true },
                                                              std::tuple { "stereo", false, false, true },
                                                              std::tuple { "stereo hover", false, true, true },
                                                              std::tuple { "mono disabled", true, false, false } })
            {
                auto& b = make<VanticTolveTopMonoStereoIconButton> ("mono");
                cell (b, 1.3f * side, side, label, 70.0f);
                b.setToggleState (mono, juce::dontSendNotification);
                b.setEnabled (enabled);
                b.setState (over ? juce::Button::buttonOver : juce::Button::buttonNormal);
            }

            for (const auto& [label, state, enabled] : { std::tuple { "REC idle", juce::Button::buttonNormal, true },
                                                         std::tuple { "REC hover", juce::Button::buttonOver, true },
                                                         std::tuple { "REC down", juce::Button::buttonDown, true },
                                                         std::tuple { "REC disabled", juce::Button::buttonNormal, false } })
            {
                auto& b = make<VanticTolveTooltipButton> ("stop_recording", "REC");
                cell (b, 2.0f * side, side, label, 70.0f);
                b.setEnabled (enabled);
                b.setState (state);
            }
            endRow();

            heading ("Tooltip and PNG toggle (studio headphones off / on)");
            auto& about = make<VanticTolveTopIconButton> ("about");
            cell (about, side, side, "about, tooltip shown", 30.0f);
            auto& tip = make<VanticTooltipPopup> ("about tooltip", "ABOUT", about);
            // t ≈ 17.4 units is the tooltip's height; its width is 3.6 t. Its bottom edge lands at
            // y + 0.55 side, just below the middle of the icon.
            const auto t = 0.85f * side;
            tip.setBoundsFloat ((x - 30.0f + 0.75f * side) * s, (y + 0.55f * side - t) * s, 3.6f * t * s, t * s);
            tip.setVisible (true);
            // Leaves room in the row for the tooltip before the next cell.
            x += 90.0f;

            auto& midiTip = make<VanticTolveTopToggleIconButton> ("midi");
            // Shifts the next cell right by the left-hand tooltip's width, 4.6 t, so that tooltip
            // fits between the previous cell and its button.
            x += 4.6f * t;
            cell (midiTip, side, side, "midi map, tooltip to the left", 150.0f);
            auto& leftTip = make<VanticTooltipPopup> ("midi map tooltip", "MIDI MAP", midiTip);
            // cell advanced x by exactly 150 here, since 150 exceeds both side + 14 and 64, so bx
            // is the button's left edge.
            const auto bx = x - 150.0f;
            // The tooltip ends a quarter of a side into the button: its right edge is bx + 0.25
            // side.
            leftTip.setBoundsFloat ((bx + 0.25f * side - 4.6f * t) * s, (y + 0.55f * side - t) * s, 4.6f * t * s, t * s);
            leftTip.setVisible (true);

            for (const auto on : { false, true })
            {
                auto& png = make<VanticPngToggleButton> ("Studio Environment button", "headphones_3", "headphones_3", false);
                // 1.4 × side ≈ 28.7 units; that plus 14 is below 64, so the cell takes the 64-unit
                // minimum.
                cell (png, side * 1.4f, side * 1.4f, on ? "png on" : "png off");
                png.setToggleState (on, juce::dontSendNotification);
            }
            endRow();
        }

        void buildKnobs()
        {
            // 0.34 × 170 = 57.8 units.
            const auto size = 0.34f * 170.0f; // a knob of the bottom bar

            heading ("Flat knobs: min, mid, max, hovered, disabled; gate; transpose; typed entry");
            for (const auto& [label, value, over, enabled] : { std::tuple { "-12.0", -12.0, false, true },
                                                               std::tuple { "0.0", 0.0, false, true },
                                                               std::tuple { "12.0", 12.0, false, true },
                                                               std::tuple { "hover 3.5", 3.5, true, true },
                                                               std::tuple { "disabled", -6.0, false, false } })
            {
                auto& k = make<VanticTolveEditableFlatRotarySlider> ("input gain", 1);
                k.setRange (-12.0, 12.0, 0.1);
                k.setValue (value, juce::dontSendNotification);
                cell (k, size, size, label);
                k.setEnabled (enabled);
                if (over)
                    hover (k);
            }

            for (const auto value : { -100.0, -42.5 })
            {
                auto& k = make<VanticTolveEditableGateRotarySlider> ("gate threshold", 1);
                k.setRange (-100.0, 0.0, 0.1);
                k.setValue (value, juce::dontSendNotification);
                // juce::String (value, 1) formats with one decimal place, giving captions such as
                // "gate -100.0".
                cell (k, size, size, "gate " + juce::String (value, 1));
            }

            for (const auto value : { 0.0, 3.0, -12.0 })
            {
                auto& k = make<VanticTolveEditableTransposeRotarySlider> ("transpose input");
                k.setRange (-12.0, 12.0, 1.0);
                k.setValue (value, juce::dontSendNotification);
                cell (k, size, size, "transpose " + juce::String (value));
            }

            auto& typing = make<VanticTolveEditableFlatRotarySlider> ("output gain", 1);
            typing.setRange (-12.0, 12.0, 0.1);
            typing.setValue (-4.3, juce::dontSendNotification);
            // The caption names the text typed below, while the knob's own value stays -4.3.
            cell (typing, size, size, "typing -7.5", 80.0f);
            hover (typing);
            // The left-button double-click with a click count of 2 opens the value label's editor.
            typing.mouseDoubleClick (mouseEvent (typing, juce::ModifierKeys::leftButtonModifier, 2));

            // This is null when the double-click opened no editor, and the knob is then shown
            // without typed text. Nothing here commits the inserted text, so the snapshot shows it
            // mid-entry.
            if (auto* editor = typing.popupValueLabel.editLabel.getCurrentTextEditor())
                editor->insertTextAtCaret ("-7.5");
            endRow();
        }

        void buildSliders()
        {
            heading ("Horizontal slider: min, mid, max, hovered, disabled; sibling value label");
            // Each slider cell is 134 units wide: 120 plus 14.
            const auto w = 120.0f, h = 14.0f;

            for (const auto& [label, value, over, enabled] : { std::tuple { "0", 0.0, false, true },
                                                               std::tuple { "0.5", 0.5, false, true },
                                                               std::tuple { "1", 1.0, false, true },
                                                               std::tuple { "hover", 0.3, true, true },
                                                               std::tuple { "disabled", 0.7, false, false } })
            {
                auto& sl = make<VanticTolveFlatHorizontalSlider> ("mix");
                sl.setRange (0.0, 1.0, 0.01);
                sl.setValue (value, juce::dontSendNotification);
                cell (sl, w, h, label);
                sl.setEnabled (enabled);
                if (over)
                    hover (sl);
            }

            auto& label = make<TolveEditablePopupValueLabel>();
            cell (label, 46.0f, 16.0f, "value label 12.375");
            label.setValue (12.375f);
            // Showing the value label directly puts it in the snapshot without any hover or drag.
            label.valueLabel.setVisible (true);
            endRow();
        }

        void buildLabelsAndLinks()
        {
            heading ("Captions, link buttons (centred-left idle and hovered, centred-right), minimal buttons");
            auto& gate = make<VanticCentredLabel> ("gate button label", "GATE");
            // 0.28 × 57.8 ≈ 16.18 units, the same fraction of a bottom-bar knob as above.
            cell (gate, 60.0f, 0.28f * 57.8f, "caption");
            gate.setColour (juce::Label::textColourId, colours->slot (151));
            // setFont takes pixels, and cell scales bounds but not fonts, so the height is
            // multiplied by s here.
            gate.setFont (fonts->slot (VanticFonts::montserratRegular).withHeight (0.28f * 57.8f * s));

            for (const auto over : { false, true })
            {
                auto& link = make<VanticHyperLinkButton> ("link button", "Check out other plugins!");
                link.linkJustification = juce::Justification::centredLeft;
                cell (link, 170.0f, 18.0f, over ? "link hover" : "link", 180.0f);
                link.setState (over ? juce::Button::buttonOver : juce::Button::buttonNormal);
            }

            auto& dismiss = make<VanticHyperLinkButton> ("dismiss button", "D I S M I S S      X");
            dismiss.linkJustification = juce::Justification::centredRight;
            cell (dismiss, 150.0f, 18.0f, "dismiss", 160.0f);
            endRow();

            // This second row, under the same heading, shows the minimal button in each state.
            for (const auto& [label, state, enabled] : { std::tuple { "idle", juce::Button::buttonNormal, true },
                                                         std::tuple { "hover", juce::Button::buttonOver, true },
                                                         std::tuple { "down", juce::Button::buttonDown, true },
                                                         std::tuple { "disabled", juce::Button::buttonNormal, false } })
            {
                auto& b = make<VanticMinimalButton> ("C A N C E L");
                cell (b, 90.0f, 22.0f, label, 100.0f);
                b.setEnabled (enabled);
                b.setState (state);
            }
            endRow();
        }

        void buildPopup()
        {
            heading ("Popup over the veil in a small editor (close button hovered), and the veil's rounded form");

            auto& frame = make<Frame>();
            // fh ≈ 271.2 units; the cell is 500 units wide, 20 more than the frame.
            const auto fw = 480.0f, fh = 0.565f * 480.0f;
            cell (frame, fw, fh, "popup 0.72 H x 0.45 H, cut 0.01 W, close 0.04 H", fw + 20.0f);

            auto& rounded = make<RoundedVeilDemo>();
            cell (rounded, 200.0f, 120.0f, "veil, rounded corners 0.025");
            endRow();
        }

        void buildStandaloneTools()
        {
            // Sizes at 1250 x 706: the tool-bar side s, the studio toggle's side b.
            const auto side = 0.029f * 706.0f, b = 0.0544f * 706.0f;
            using State = juce::Button::ButtonState;

            heading ("Stand-alone tools: record, recording dot, folder; metronome, beat dot, tempo, tap, gain");

            auto& record = make<VanticTolveTopIconButton> ("start_recording");
            cell (record, side, side, "record");
            auto& saving = make<VanticTolveTopIconButton> ("start_recording");
            cell (saving, side, side, "record, saving");
            // Disabling this second copy gives the look of the button while a recording is being
            // saved.
            saving.setEnabled (false);

            for (const auto lit : { true, false })
            {
                auto& dot = make<RecordingIndicator>();
                cell (dot, 0.38f * side, 0.38f * side, lit ? "dot red" : "dot dark red");
                // blinkOn is set directly, so each dot is frozen in one phase of its blink.
                dot.blinkOn = lit;
            }

            for (const auto& [label, state] : { std::pair { "folder", State::buttonNormal },
                                                std::pair { "folder hover", State::buttonOver },
                                                std::pair { "folder down", State::buttonDown } })
            {
                auto& folder = make<RecordingFolderButton>();
                // The folder keeps a 1.307 : 1 aspect at 0.65 of the tool-bar side.
                cell (folder, 1.307f * 0.65f * side, 0.65f * side, label);
                folder.setState (state);
            }
            endRow();

            for (const auto on : { false, true })
            {
                auto& toggle = make<VanticTolveTopToggleIconButton> ("metronome");
                cell (toggle, side, side, on ? "metronome on" : "metronome off");
                toggle.setToggleState (on, juce::dontSendNotification);
            }

            for (const auto flip : { false, true })
            {
                auto& dot = make<MetronomeIndicator>();
                cell (dot, 0.3f * side, 0.3f * side, flip ? "beat sky blue" : "beat dark blue");
                dot.active = true;
                // Both dots are active; only beatFlip differs between them.
                dot.beatFlip = flip;
            }

            for (const auto& [label, value, over, enabled] : { std::tuple { "tempo 120", 120.0, false, true },
                                                               std::tuple { "tempo hover", 87.0, true, true },
                                                               std::tuple { "tempo disabled", 240.0, false, false } })
            {
                auto& field = make<MetronomeBPMSlider>();
                // No range is set here, so these values rely on the slider's own range.
                field.setValue (value, juce::dontSendNotification);
                cell (field, 1.5f * side, side, label);
                field.setEnabled (enabled);
                if (over)
                    hover (field);
            }

            for (const auto& [label, state] : { std::pair { "tap", State::buttonNormal }, std::pair { "tap hover", State::buttonOver } })
            {
                auto& tap = make<MetronomeTapTempoButton>();
                cell (tap, 0.9f * side, 0.9f * side, label);
                tap.setState (state);
            }

            for (const auto& [label, value, over] : { std::tuple { "gain 0 dB", 0.0, false }, std::tuple { "gain hover -24", -24.0, true } })
            {
                auto& gain = make<MetronomeGainSlider>();
                gain.setValue (value, juce::dontSendNotification);
                // The slider is 3.5 times as wide as it is tall, about 50.2 × 14.3 units; the
                // 80-unit minimum widens its cell.
                cell (gain, 3.5f * 0.7f * side, 0.7f * side, label, 80.0f);
                if (over)
                    hover (gain);
            }
            endRow();

            heading ("Studio environment toggle: off, on, hovered off and on, pressed");
            for (const auto& [label, on, state] : { std::tuple { "off", false, State::buttonNormal },
                                                    std::tuple { "on", true, State::buttonNormal },
                                                    std::tuple { "hover off", false, State::buttonOver },
                                                    std::tuple { "hover on", true, State::buttonOver },
                                                    std::tuple { "down", true, State::buttonDown } })
            {
                auto& studio = make<StudioEnvButton2>();
                // b = 0.0544 × 706 ≈ 38.4 units.
                cell (studio, b, b, label);
                studio.setToggleState (on, juce::dontSendNotification);
                studio.setState (state);
            }
            endRow();
        }

        /** A small editor: background, a knob below the veil, the veil and a popup. */
        struct Frame : FloatPrecisionComponent
        {
            Frame()
            {
                // Children are added in this order, so the veil covers the knob and the popup lies
                // on top of both.
                addAndMakeVisible (knob);
                addAndMakeVisible (veil);
                addAndMakeVisible (popup);
                knob.setRange (0.0, 1.0);
                knob.setValue (0.7);
            }

            void resized() override
            {
                const auto W = (float) getWidth(), H = (float) getHeight();
                knob.setBoundsFloat (0.05f * W, 0.6f * H, 0.12f * W, 0.12f * W);
                veil.setBoundsFloat (0.0f, 0.0f, W, H);
                // The popup is 0.72 H wide and 0.45 H tall, centred. Example at scale 1: H ≈ 271.2
                // gives a popup of about 195.3 × 122.0.
                popup.setBoundsFloat (0.5f * W - 0.36f * H, 0.5f * H - 0.225f * H, 0.72f * H, 0.45f * H);
                // The close button's hover state is set on every layout, after the popup has its
                // bounds.
                popup.quitButton.setState (juce::Button::buttonOver);
            }

            void paint (juce::Graphics& g) override { g.fillAll (colours->slot (110)); }

            juce::SharedResourcePointer<VanticColors> colours;
            VanticTolveFlatRotarySlider knob { "below the veil", 2 };
            VanticBackgroundVeil veil;
            VanticPopupWindow popup;
        };

        struct RoundedVeilDemo : FloatPrecisionComponent
        {
            RoundedVeilDemo()
            {
                addAndMakeVisible (veil);
                veil.roundedCorners = true;
                veil.cornerSizeFactor = 0.025f;
            }

            void resized() override { veil.setBoundsFloat (0.0f, 0.0f, (float) getWidth(), (float) getHeight()); }
            // The white background beneath the veil makes its rounded corners visible.
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::white); }

            VanticBackgroundVeil veil;
        };

        // s turns every unit into pixels. width is the right edge of the widest row plus a 10-unit
        // margin.
        float s;
        float width = 0.0f;
        // These are in unscaled units. x restarts at 10.3 on each row, and y only grows.
        float x = 10.3f, y = 0.0f, rowHeight = 0.0f;
        std::list<std::unique_ptr<juce::Component>> widgets;
        std::vector<Caption> captions;
        juce::SharedResourcePointer<VanticColors> colours;
        juce::SharedResourcePointer<VanticFonts> fonts;
    };
}

int main (int argc, char** argv)
{
    // Must live for the whole run, since the desktop, fonts and image codecs used below need
    // JUCE's GUI side to be set up.
    const juce::ScopedJuceInitialiser_GUI juce;
    // The argument is resolved against the working directory; without one, the file is
    // contact_sheet.png there.
    const juce::File output (argc > 1 ? juce::File::getCurrentWorkingDirectory().getChildFile (argv[1])
                                      : juce::File::getCurrentWorkingDirectory().getChildFile ("contact_sheet.png"));

    Sheet small (1.0f), large (2.0f);
    // The scale-2 sheet is stacked under the scale-1 one. Its width covers both, since ceil (2 w)
    // ≥ ceil (w). The image starts cleared.
    juce::Image sheet (juce::Image::ARGB, large.getWidth(), small.getHeight() + large.getHeight(), true);

    {
        juce::Graphics g (sheet);
        // Uses slot 110, the sheets' own background, so the strip to the right of the small sheet
        // matches it.
        g.fillAll (juce::SharedResourcePointer<VanticColors>()->slot (110));
        // createComponentSnapshot paints the sheet and its children into an image without any
        // window on screen.
        g.drawImageAt (small.createComponentSnapshot (small.getLocalBounds()), 0, 0);
        g.drawImageAt (large.createComponentSnapshot (large.getLocalBounds()), 0, small.getHeight());
    }

    // juce::FileOutputStream appends to an existing file, so the old file is removed first to keep
    // earlier bytes out of the PNG.
    output.deleteFile();
    juce::FileOutputStream stream (output);

    // If the file cannot be opened or the PNG cannot be written, the program names the path on
    // stderr and exits with 1.
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << "contact sheet: " << output.getFullPathName() << " (" << sheet.getWidth() << " x " << sheet.getHeight() << ")\n";
    return 0;
}
