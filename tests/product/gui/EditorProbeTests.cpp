// What the editor shows for parameter values that automation sets, read back from snapshots
// at the default size and the smallest. The probe points are the pictures' own probe pixels
// (resources/images/README.md), given in pixels of each panel's picture.

#include "tests/product/gui/ProductEditorTestSupport.h"

using namespace producteditortest;

namespace
{
    bool looksLit (juce::Colour c) { return brightness (c) > 180.0f; }
    bool looksDark (juce::Colour c) { return brightness (c) < 90.0f; }

    juce::Colour probe (EditorAtWidth& open, const juce::Image& picture, const EditorSection& panel, float x, float y)
    {
        return meanAround (picture, pictureToEditor (*open.editor, panel, x, y));
    }
}

TEST (Editor, LampsShowTheStagesThatAreOn)
{
    struct Case
    {
        bool amp, boost, powerAmp;
    };
    const Case cases[] = { { true, false, true }, { true, true, true }, { false, true, true }, { false, false, false }, { true, true, false } };

    for (const auto size : bothSizes)
    {
        EditorAtWidth open (size.width);
        auto& amp = open.editor->mainSection.morvaldenSubsection;
        auto& head = open.editor->mainSection.powerampSubsection;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (size.width) + " amp " + juce::String ((int) c.amp) + " boost " + juce::String ((int) c.boost)
                          + " power amp " + juce::String ((int) c.powerAmp));
            automate (*open.processor, STOMP_ON.id, c.amp ? 1.0f : 0.0f);
            automate (*open.processor, STOMP_BOOST.id, c.boost ? 1.0f : 0.0f);
            automate (*open.processor, POWERAMP_ON.id, c.powerAmp ? 1.0f : 0.0f);
            const auto picture = open.snapshot();

            // The lamps' centres: the amp's lamps at (628, 172) and (926, 1456), the pilot at (1391, 825).
            const auto powerLamp = probe (open, picture, amp, 628.0f, 172.0f);
            const auto boostLamp = probe (open, picture, amp, 926.0f, 1456.0f);
            const auto pilotLamp = probe (open, picture, head, 1391.0f, 825.0f);

            EXPECT_TRUE (c.amp ? looksLit (powerLamp) : looksDark (powerLamp)) << powerLamp.toDisplayString (false);
            EXPECT_TRUE (c.amp && c.boost ? looksLit (boostLamp) : looksDark (boostLamp)) << boostLamp.toDisplayString (false);
            EXPECT_TRUE (c.powerAmp ? looksLit (pilotLamp) : looksDark (pilotLamp)) << pilotLamp.toDisplayString (false);
        }
    }
}

TEST (Editor, BoostSwitchPictureShowsOnlyWhileBoostIsOff)
{
    for (const auto size : bothSizes)
    {
        EditorAtWidth open (size.width);
        auto& amp = open.editor->mainSection.morvaldenSubsection;

        for (const auto boost : { false, true, false })
        {
            SCOPED_TRACE (juce::String (size.width) + (boost ? " boost on" : " boost off"));
            automate (*open.processor, STOMP_BOOST.id, boost ? 1.0f : 0.0f);
            const auto picture = open.snapshot();

            // The picture's lever points down (its ball low), the background's lever up.
            const auto low = probe (open, picture, amp, 822.0f, 1401.0f);
            const auto high = probe (open, picture, amp, 822.0f, 1344.0f);
            EXPECT_TRUE (boost ? looksDark (low) : looksLit (low)) << low.toDisplayString (false);
            EXPECT_TRUE (boost ? looksLit (high) : looksDark (high)) << high.toDisplayString (false);
        }
    }
}

TEST (Editor, KnobsShowTheirValues)
{
    for (const auto size : bothSizes)
    {
        EditorAtWidth open (size.width);
        auto& amp = open.editor->mainSection.morvaldenSubsection;
        auto& head = open.editor->mainSection.powerampSubsection;
        const auto resonanceX = 472.0f, presenceX = 884.0f, knobY = 606.0f;

        // Film strip: frame 0 at the minimum, 50 in the middle, 100 at the maximum. The pointer
        // is 80 pixels from the frame's centre (166, 162), at −150 + 3 × frame degrees.
        struct StripCase
        {
            float value;
            int frame;
        };
        const StripCase stripCases[] = { { 0.0f, 0 }, { 5.0f, 50 }, { 9.9f, 99 }, { 10.0f, 100 } };

        for (const auto& c : stripCases)
        {
            SCOPED_TRACE (juce::String (size.width) + " power-amp knobs at " + juce::String (c.value));
            automate (*open.processor, POWERAMP_RESONANCE.id, c.value);
            automate (*open.processor, POWERAMP_PRESENCE.id, 10.0f - c.value);
            EXPECT_EQ (head.resonanceStack.knob.getCurrentFrameIndex(), c.frame);
            EXPECT_EQ (head.presenceStack.knob.getCurrentFrameIndex(), 100 - c.frame);

            const auto picture = open.snapshot();
            const auto pointerAt = [&] (float knobX, int frame) {
                const auto angle = juce::degreesToRadians (-150.0f + 3.0f * (float) frame);
                const auto at = pictureToEditor (*open.editor, head, knobX + 166.0f + 80.0f * std::sin (angle),
                                                 knobY + 162.0f - 80.0f * std::cos (angle));
                return brightestIn (picture, { (int) at.x - 1, (int) at.y - 1, 3, 3 });
            };

            EXPECT_GT (pointerAt (resonanceX, c.frame), 170.0f);
            EXPECT_GT (pointerAt (presenceX, 100 - c.frame), 170.0f);

            // Where the pointer is not: the mirrored direction shows the knob's dark body.
            if (c.frame != 50)
            {
                EXPECT_LT (pointerAt (resonanceX, 100 - c.frame), 120.0f);
            }
        }

        // Layered knob: the marker's line runs up from the cap's centre (153, 152.5) at mid
        // range and is turned by ±153° at the ends; the cap under it never turns.
        struct MarkerCase
        {
            float value;
            float degrees;
        };
        const MarkerCase markerCases[] = { { 5.0f, 0.0f }, { 0.0f, -153.0f }, { 10.0f, 153.0f } };

        for (const auto& c : markerCases)
        {
            SCOPED_TRACE (juce::String (size.width) + " gain at " + juce::String (c.value));
            automate (*open.processor, STOMP_GAIN.id, c.value);
            const auto picture = open.snapshot();

            const auto markerPoint = [&] (float degrees) {
                const auto a = juce::degreesToRadians (degrees);
                return probe (open, picture, amp, 816.0f + 153.0f + 42.5f * std::sin (a), 573.0f + 152.5f - 42.5f * std::cos (a));
            };

            EXPECT_TRUE (looksDark (markerPoint (c.degrees))) << markerPoint (c.degrees).toDisplayString (false);

            for (const auto other : { 0.0f, -153.0f, 153.0f })
            {
                if (! juce::exactlyEqual (other, c.degrees))
                {
                    EXPECT_GT (brightness (markerPoint (other)), 120.0f) << other;
                }
            }
        }
    }
}

TEST (Editor, CabinetOffDarkensTheCabinetOnlyAndDisablesTheMix)
{
    for (const auto size : bothSizes)
    {
        SCOPED_TRACE (size.width);

        // Opened with the cabinet off: darkened and disabled from the first picture.
        auto processor = makeProcessor();
        processor->presetManager.lastUIWidth = size.width;
        automate (*processor, CAB_ON.id, 0.0f);
        auto editor = openEditor (*processor);
        auto& cab = editor->mainSection.cabSubsection;
        EXPECT_FALSE (cab.mixStack.slider.isEnabled());

        const auto cloth = pictureToEditor (*editor, cab, 1264.0f, 812.0f);
        const auto surround = pictureToEditor (*editor, cab, 5.0f, 5.0f);
        const auto off = meanAround (guitest::snapshot (*editor), cloth);

        automate (*processor, CAB_ON.id, 1.0f);
        EXPECT_TRUE (cab.mixStack.slider.isEnabled());
        const auto onPicture = guitest::snapshot (*editor);
        const auto on = meanAround (onPicture, cloth);

        // 55 % black over the cabinet: each channel at 45 %.
        EXPECT_GT (brightness (on), 40.0f);
        EXPECT_NEAR ((float) off.getRed(), 0.45f * (float) on.getRed(), 3.0f);
        EXPECT_NEAR ((float) off.getGreen(), 0.45f * (float) on.getGreen(), 3.0f);
        EXPECT_NEAR ((float) off.getBlue(), 0.45f * (float) on.getBlue(), 3.0f);

        // The transparent surround stays the editor's background in both states.
        automate (*processor, CAB_ON.id, 0.0f);
        EXPECT_FALSE (cab.mixStack.slider.isEnabled());
        const auto offPicture = guitest::snapshot (*editor);
        EXPECT_EQ (guitest::pixel (offPicture, surround.x, surround.y), editor->vanticColors->slot (110));
        EXPECT_EQ (guitest::pixel (onPicture, surround.x, surround.y), editor->vanticColors->slot (110));
    }
}

TEST (Editor, SectionBarShowsEachStageLightWhenOnAndDarkWhenOff)
{
    for (const auto size : bothSizes)
    {
        EditorAtWidth open (size.width);
        auto& e = *open.editor;
        const auto& bar = e.sectionsBarSection.sectionsBar;
        const juce::String ids[] = { STOMP_ON.id, POWERAMP_ON.id, CAB_ON.id };

        for (const auto on : { false, true })
        {
            for (const auto& id : ids)
                automate (*open.processor, id, on ? 1.0f : 0.0f);

            const auto picture = open.snapshot();

            for (size_t i = 0; i < 3; ++i)
            {
                SCOPED_TRACE (juce::String (size.width) + " " + ids[i] + (on ? " on" : " off"));
                EXPECT_EQ (bar.buttons[i]->getToggleState(), on);

                // The icon, drawn in the outline's grey, is the brightest thing inside the outline.
                const auto area = boundsInEditor (e, *bar.buttons[i]).reduced (0.2f * bar.buttons[i]->heightFloat).toNearestInt();
                EXPECT_NEAR (brightestIn (picture, area), on ? 200.0f : 55.0f, 2.0f);

                // The outline's top edge, in the middle of the button: the same share of the grey
                // over the background in both states.
                const auto b = boundsInEditor (e, *bar.buttons[i]);
                const auto edge = brightestIn (picture, juce::Rectangle<float> (b.getCentreX() - 1.0f, b.getY(), 3.0f,
                                                                                5.0f * bar.buttons[i]->lineThickness)
                                                            .toNearestInt());
                const auto coverage = (edge - 10.0f) / ((on ? 200.0f : 55.0f) - 10.0f);
                EXPECT_GT (coverage, 0.5f) << edge;
                EXPECT_LT (coverage, 1.05f) << edge;
            }
        }
    }
}
