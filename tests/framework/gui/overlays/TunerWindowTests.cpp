/*
 * Checks the tuner window on its own in a 1250 × 706 editor. It covers the note name, accuracy
 * class, arrow and cents marker shown for a detected frequency, how long a note outlasts polls
 * without pitch, and how the reference-pitch parameter shifts the deviation. It also covers how
 * the reference slider maps vertical drag to hertz, how the mute toggle draws and reports its
 * state, and where the window and its parts are placed. setNote takes each detection result, and
 * the window follows the reference parameter in the host's state. Most checks render with snapshot
 * and sample pixels at fractions of the window through OpenWindow.
 */
#include <gtest/gtest.h>

#include "tests/framework/gui/overlays/TunerNewsTestSupport.h"

using namespace guitest;
using namespace tunernewstest;

namespace
{
    /** The window open in a 1250 × 706 editor, placed as the editor places it. */
    struct OpenWindow
    {
        OpenWindow()
        {
            editor.addAndMakeVisible (window);
            // Uses the same bounds calculation as the editor's layout, so the sizes below match
            // the real window.
            placeTunerWindow (window, editor);
        }

        /** A point of the window given as fractions of its float width and height. */
        juce::Point<float> at (float fx, float fy) const
        {
            // Points are in the window's own pixels; offsetFloat places its float bounds within
            // the whole-pixel ones.
            return window.offsetFloat + juce::Point<float> (fx * window.widthFloat, fy * window.heightFloat);
        }

        /** A point given as a fraction of the width and an offset in multiples of the height
            from the centre line. */
        juce::Point<float> fromCentre (float heights, float fy) const
        {
            // The horizontal offset is in window heights, so 0.2 in a 338.88-high window is 67.78
            // px.
            return at (0.5f, fy) + juce::Point<float> (heights * window.heightFloat, 0.0f);
        }

        juce::Colour pixelAt (const juce::Image& image, juce::Point<float> p) const { return pixel (image, p.x, p.y); }

        // Declared before window, which is built from its state.
        PitchParameterHost host;
        StandInEditor editor { 1250, 706, editorBackground };
        TunerWindow window { host.state };
        juce::SharedResourcePointer<VanticColors> colours;
    };

    // Which chevron a case expects lit.
    enum class Arrow { none,
                       sharp,
                       flat };
}

TEST (TunerWindow, ShowsTheNoteItsAccuracyAndTheWayToTune)
{
    struct Case
    {
        const char* what;
        float frequency;
        const char* note;
        int accuracyClass;
        Arrow arrow;
    };

    // The boundaries on both sides of 5 cents are checked. At 54 cents sharp of A, the nearest
    // note is A#, so it reads as 46 cents flat with class −5. 440 Hz itself also reads as A, an
    // octave below the detector's 880.
    const Case cases[] = {
        { "A played at the reference", 440.0f, "A", 0, Arrow::none },
        { "A as the detector reports it", detectedA (0.0), "A", 0, Arrow::none },
        { "20 cents sharp", detectedA (20.0), "A", 2, Arrow::sharp },
        { "20 cents flat", detectedA (-20.0), "A", -2, Arrow::flat },
        { "4.9 cents sharp", detectedA (4.9), "A", 0, Arrow::none },
        { "4.9 cents flat", detectedA (-4.9), "A", 0, Arrow::none },
        { "5.1 cents sharp", detectedA (5.1), "A", 1, Arrow::sharp },
        { "5.1 cents flat", detectedA (-5.1), "A", -1, Arrow::flat },
        { "46 cents sharp", detectedA (46.0), "A", 5, Arrow::sharp },
        { "54 cents sharp: 46 below A#", detectedA (54.0), "A#", -5, Arrow::flat },
        { "low E string", 82.4069f, "E", 0, Arrow::none },
        { "C#4", 277.1826f, "C#", 0, Arrow::none },
        { "D#5", 622.254f, "D#", 0, Arrow::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OpenWindow w;
        w.window.setNote (c.frequency);

        EXPECT_EQ (w.window.noteText, c.note);
        EXPECT_FALSE (w.window.noNote);
        EXPECT_EQ (w.window.accuracyClass, c.accuracyClass);

        const auto image = snapshot (w.window);
        // Slots from 104 upward colour the classes by size only, so +2 and −2 share a colour.
        const auto colour = w.colours->slot (104 + std::abs (c.accuracyClass));
        const auto background = w.colours->slot (111);

        // The hexagon, above the note's name.
        EXPECT_TRUE (rgbNear (w.pixelAt (image, w.at (0.5f, 0.5f)), colour));

        // The arrows: the left one (tune down) for sharp notes, the right one for flat ones.
        const auto arrowOffset = 1.18f * 0.195f + 0.15f * 0.195f; // the middle of the chevron's band
        // The probes sit (1.18 + 0.15) × 0.195 ≈ 0.259 heights out from the centre, about 87.9 px
        // each side in the 338.88-high window.
        const auto left = w.pixelAt (image, w.fromCentre (-arrowOffset, 0.64f));
        const auto right = w.pixelAt (image, w.fromCentre (arrowOffset, 0.64f));
        // An arrow's probe takes the accuracy colour when that arrow should be lit, and the
        // background otherwise.
        EXPECT_TRUE (rgbNear (left, c.arrow == Arrow::sharp ? colour : background));
        EXPECT_TRUE (rgbNear (right, c.arrow == Arrow::flat ? colour : background));

        // The cents marker, 0.4 W per semitone from the centre, above the scale arc.
        const auto markerX = 0.5f + 0.4f * w.window.centsFraction;
        // centsFraction is in semitones, so 20 cents (0.2) puts the marker at 0.5 + 0.08 = 0.58 of
        // the width.
        EXPECT_TRUE (rgbNear (w.pixelAt (image, w.at (markerX, 0.3f)), colour));

        // Only a marker at least 0.05 × 0.4 = 0.02 W from the centre is expected to leave the
        // centre empty; a nearly tuned marker still covers it.
        if (std::abs (w.window.centsFraction) > 0.05f)
        {
            EXPECT_TRUE (rgbNear (w.pixelAt (image, w.at (0.5f, 0.3f)), background));
        }
    }
}

TEST (TunerWindow, TheNoteStaysThroughFourteenPollsWithoutPitchAndClearsOnTheFifteenth)
{
    OpenWindow w;
    // Slot 96 fills the hexagon while no note is shown.
    const auto neutral = w.colours->slot (96);

    // Nothing detected yet: the neutral hexagon and no marker.
    auto image = snapshot (w.window);
    EXPECT_EQ (w.window.noteText, "-");
    EXPECT_TRUE (rgbNear (w.pixelAt (image, w.at (0.5f, 0.5f)), neutral));
    EXPECT_TRUE (rgbNear (w.pixelAt (image, w.at (0.5f, 0.3f)), w.colours->slot (111)));

    w.window.setNote (detectedA (0.0));

    // A pitch in between starts the count again.
    for (int i = 0; i < 10; ++i)
        w.window.setNote (PitchMPM::noPitch);

    w.window.setNote (detectedA (0.0));

    // Zero alternates with noPitch here and is counted the same way, so after these 14 polls the
    // note still shows.
    for (int i = 0; i < 14; ++i)
        w.window.setNote (i % 2 == 0 ? PitchMPM::noPitch : 0.0f);

    EXPECT_EQ (w.window.noteText, "A");
    EXPECT_FALSE (w.window.noNote);

    // The 15th pitchless poll clears the note and resets the counter.
    w.window.setNote (PitchMPM::noPitch);
    EXPECT_EQ (w.window.noteText, "-");
    EXPECT_TRUE (w.window.noNote);
    EXPECT_EQ (w.window.noSignalCount, 0);

    image = snapshot (w.window);
    EXPECT_TRUE (rgbNear (w.pixelAt (image, w.at (0.5f, 0.5f)), neutral));
    EXPECT_TRUE (rgbNear (w.pixelAt (image, w.at (0.5f, 0.3f)), w.colours->slot (111)));

    // Further no-pitch results change nothing.
    for (int i = 0; i < 30; ++i)
        w.window.setNote (PitchMPM::noPitch);

    // With no note shown, further polls leave the counter at 0.
    EXPECT_EQ (w.window.noSignalCount, 0);
}

TEST (TunerWindow, AHigherReferenceLowersTheShownDeviation)
{
    OpenWindow w;
    w.window.setNote (detectedA (0.0));
    const auto at440 = w.window.centsFraction;

    // setPitch goes through the parameter; the window picks up the new reference with no call of
    // its own.
    w.host.setPitch (442.0f);
    EXPECT_EQ (w.window.referencePitch, 442.0f);
    w.window.setNote (detectedA (0.0));

    // Raising the reference by 2 Hz shifts a reference A by −12 log2(442/440) ≈ −0.0785 semitones,
    // about −7.85 cents, which is class −1.
    EXPECT_NEAR (w.window.centsFraction - at440, -12.0 * std::log2 (442.0 / 440.0), 1.0e-4);
    EXPECT_NEAR (w.window.centsFraction, -0.0785f, 1.0e-4f);
    EXPECT_EQ (w.window.noteText, "A");
    EXPECT_EQ (w.window.accuracyClass, -1);
}

TEST (TunerWindow, ReferenceSliderReadsInHzAndTakesFiveHundredPixelsForItsRange)
{
    OpenWindow w;
    auto& slider = w.window.fineTuneSlider;

    EXPECT_EQ (slider.getMinimum(), 370.0);
    EXPECT_EQ (slider.getMaximum(), 520.0);
    EXPECT_EQ (slider.getValueText(), "440 Hz");
    EXPECT_EQ (w.window.referencePitch, 440.0f);

    // A stored reference takes effect when the window is built.
    {
        // A separate host, so the stored 431 Hz is in place before this window is built.
        PitchParameterHost host;
        host.setPitch (431.0f);
        TunerWindow window (host.state);
        EXPECT_EQ (window.referencePitch, 431.0f);
        EXPECT_EQ (window.fineTuneSlider.getValueText(), "431 Hz");
    }

    // Wherever the press lands, only the vertical distance counts: 100 px up is a fifth of
    // the range.
    const auto middle = centreOf (slider);
    // 150 Hz over 500 px is 0.3 Hz per pixel, so 100 px up from 440 gives 470.
    drag (slider, leftButton, middle + juce::Point<float> (20.0f, 0.0f), middle + juce::Point<float> (20.0f, -100.0f));
    EXPECT_EQ (w.host.pitch(), 470.0f);
    EXPECT_EQ (w.window.referencePitch, 470.0f);
    EXPECT_EQ (slider.getValueText(), "470 Hz");

    w.host.setPitch (370.0f);
    // From the minimum, 500 px up covers the whole range to 520.
    drag (slider, leftButton, middle, middle + juce::Point<float> (0.0f, -500.0f));
    EXPECT_EQ (w.host.pitch(), 520.0f);

    // From 520, 250 px down takes 75 Hz off, leaving 445.
    drag (slider, leftButton, middle, middle + juce::Point<float> (0.0f, 250.0f));
    EXPECT_EQ (w.host.pitch(), 445.0f);
    EXPECT_EQ (w.window.referencePitch, 445.0f);
}

TEST (TunerWindow, MuteIsDrawnByItsStateAndReportsEachClick)
{
    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        juce::Colour fill; // inside the box, away from the text
        bool outlined;
        int textSlot;
    };

    juce::SharedResourcePointer<VanticColors> colours;
    const auto accent = colours->slot (97);
    const auto grey = juce::Colours::grey;

    // On, the box fills with slot 97, at 0.7 alpha when pressed and 0.85 when hovered, with no
    // outline. Off, it is outlined in slot 97, with a faint grey fill only when pressed or
    // hovered. The text changes from slot 0 to slot 97.
    const Case cases[] = {
        { true, juce::Button::buttonDown, accent.withAlpha (0.7f), false, 0 },
        { true, juce::Button::buttonOver, accent.withAlpha (0.85f), false, 0 },
        { true, juce::Button::buttonNormal, accent, false, 0 },
        { false, juce::Button::buttonDown, grey.withAlpha (0.3f), true, 97 },
        { false, juce::Button::buttonOver, grey.withAlpha (0.2f), true, 97 },
        { false, juce::Button::buttonNormal, juce::Colours::transparentBlack, true, 97 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.on ? "on" : "off") << ", state " << (int) c.state);
        VanticTunerToggleButton button ("M U T E");
        button.setBoundsFloat (0.0f, 0.0f, 270.0f, 100.0f); // l = 5: the box from 2.5 to 267.5
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.state);

        const auto image = snapshot (button);

        // Translucent pixels come back unpremultiplied, a few steps off.
        const auto fill = image.getPixelAt (135, 15);
        EXPECT_NEAR (fill.getAlpha(), c.fill.getAlpha(), 2);

        // A fully transparent fill has no colour to compare.
        if (c.fill.getAlpha() > 0)
        {
            EXPECT_TRUE (rgbNear (fill, c.fill, 4));
        }

        // The outline lies along the inside of the box, 2.5 to 7.5 from the edge; nothing
        // is drawn outside the box.
        const auto edge = image.getPixelAt (135, 5);
        EXPECT_NEAR (edge.getAlpha(), c.outlined ? 255 : c.fill.getAlpha(), 2);

        if (edge.getAlpha() > 0)
        {
            EXPECT_TRUE (rgbNear (edge, c.outlined ? accent : c.fill, 4));
        }

        // Row 1 and column 1 lie inside the 2.5-px margin outside the box.
        EXPECT_EQ (image.getPixelAt (135, 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (1, 50).getAlpha(), 0);

        // The text, fully covered somewhere in the middle band.
        bool textFound = false;
        // Only a fully opaque pixel counts, so a blend of text and fill cannot pass.
        for (int y = 35; y < 65 && ! textFound; ++y)
            for (int x = 40; x < 230 && ! textFound; ++x)
                textFound = image.getPixelAt (x, y).getAlpha() == 255 && rgbNear (image.getPixelAt (x, y), colours->slot (c.textSlot), 1);

        EXPECT_TRUE (textFound);
    }

    OpenWindow w;
    std::vector<bool> reported;
    // The callback gets the toggle state after each click: on, then off.
    w.window.muteButtonClicked = [&] (bool state) { reported.push_back (state); };

    click (w.window.muteButton, leftButton);
    click (w.window.muteButton, leftButton);
    EXPECT_EQ (reported, (std::vector<bool> { true, false }));
}

TEST (TunerWindow, SitsCentredInTheEditorAndLaysOutItsParts)
{
    struct Case
    {
        float w, h, x, y, width, height;
    };
    // Landscape: height 0.48 × 706 = 338.88, width 1.6 × 338.88 = 542.208, centred at x = (1250 −
    // 542.208)/2 = 353.896. Narrow portrait: width 0.95 × 400 = 380, height 380/1.6 = 237.5.
    // Portrait: width 0.55 × 900 = 495, height 309.375.
    const Case cases[] = {
        { 1250.0f, 706.0f, 353.896f, 183.56f, 542.208f, 338.88f }, // landscape: 0.48 H high, 1.6 × as wide
        { 400.0f, 900.0f, 10.0f, 331.25f, 380.0f, 237.5f },        // narrow portrait: 0.95 W wide
        { 800.0f, 900.0f, 152.5f, 295.3125f, 495.0f, 309.375f },   // portrait: 0.55 H wide
    };

    for (const auto& c : cases)
    {
        const auto b = TunerWindow::getBoundsInEditor (c.w, c.h);
        EXPECT_NEAR (b.getX(), c.x, 1.0e-3f) << c.w;
        EXPECT_NEAR (b.getY(), c.y, 1.0e-3f);
        EXPECT_NEAR (b.getWidth(), c.width, 1.0e-3f);
        EXPECT_NEAR (b.getHeight(), c.height, 1.0e-3f);
    }

    OpenWindow w;
    const auto H = w.window.heightFloat;

    // A child's float centre is its whole-pixel position plus offsetFloat plus half its float
    // size; each call passes the same object as both arguments.
    auto expectCentredAt = [&] (const juce::Component& child, const FloatPrecision& f, float fx, float fy, float width, float height) {
        const auto centre = child.getPosition().toFloat() + f.offsetFloat + juce::Point<float> (0.5f * f.widthFloat, 0.5f * f.heightFloat);
        EXPECT_LT (centre.getDistanceFrom (w.at (fx, fy)), 1.0e-3f) << child.getName();
        EXPECT_NEAR (f.widthFloat, width, 1.0e-3f) << child.getName();
        EXPECT_NEAR (f.heightFloat, height, 1.0e-3f) << child.getName();
    };

    // In the 338.88-high window, the title is 0.72 H ≈ 244 wide and 0.09 H ≈ 30.5 high.
    expectCentredAt (w.window.titleLabel, w.window.titleLabel, 0.5f, 0.145f, 0.72f * H, 0.09f * H);
    expectCentredAt (w.window.minusCentsLabel, w.window.minusCentsLabel, 0.2f, 0.37f, 0.304f * H, 0.0836f * H);
    expectCentredAt (w.window.plusCentsLabel, w.window.plusCentsLabel, 0.8f, 0.37f, 0.304f * H, 0.0836f * H);
    // The slider and the mute button share a size and mirror each other about the centre, at 0.29
    // and 0.71 of the width.
    expectCentredAt (w.window.fineTuneSlider, w.window.fineTuneSlider, 0.29f, 0.86f, 0.2376f * H, 0.088f * H);
    expectCentredAt (w.window.muteButton, w.window.muteButton, 0.71f, 0.86f, 0.2376f * H, 0.088f * H);

    EXPECT_EQ (w.window.titleLabel.getText(), "T U N E R");
    EXPECT_EQ (w.window.minusCentsLabel.getText(), "-50\nCENTS");
    EXPECT_EQ (w.window.plusCentsLabel.getText(), "+50\nCENTS");
    EXPECT_EQ (w.window.muteButton.getButtonText(), "M U T E");
    EXPECT_NEAR (w.window.markerY, w.at (0.0f, 0.332f).y, 1.0e-3f);
    EXPECT_NEAR (w.window.strokeThickness, 0.01f * H, 1.0e-4f);

    // The scale arc is drawn in slot 96 where the gradient starts, fading out below.
    const auto image = snapshot (w.window);
    juce::Colour arc;
    // Steps down by 0.001 of the height from 0.32, 0.2 heights left of centre, and keeps the first
    // pixel matching slot 96. If none matches, arc stays the default transparent black and the
    // check below fails.
    for (float fy = 0.32f; fy < 0.36f && arc.getAlpha() == 0; fy += 0.001f)
        if (const auto p = w.pixelAt (image, w.fromCentre (-0.2f, fy)); rgbNear (p, w.colours->slot (96), 1))
            arc = p;

    EXPECT_TRUE (rgbNear (arc, w.colours->slot (96)));
}
