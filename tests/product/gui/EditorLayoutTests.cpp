/*
 * Checks that the product editor places its panels, controls and bars by fixed shares of its width
 * and height at both sizes in bothSizes. It also checks that panel pictures are decoded by
 * background tasks but only handed to widgets on the message thread, and that the section-bar
 * holder lays out its bar only once it has a parent. The helpers turn editor-space bounds into
 * shares of the editor's size and compare rectangles within a tolerance. That lets the layouts
 * taken at the two sizes be compared entry by entry.
 */
#include "tests/product/gui/ProductEditorTestSupport.h"

#include "product/gui/SectionsBar.h"

using namespace producteditortest;

namespace
{
    /** A rectangle as shares of the editor's width and height. */
    juce::Rectangle<float> relative (juce::Rectangle<float> r, float W, float H)
    {
        // Divides x and width by W, y and height by H. For example, (125, 70.6, 250, 141.2) in a
        // 1250 × 706 editor becomes (0.1, 0.1, 0.2, 0.2). A zero W or H gives non-finite shares.
        return { r.getX() / W, r.getY() / H, r.getWidth() / W, r.getHeight() / H };
    }

    // Succeeds only when all four of x, y, width and height differ by at most the tolerance. The
    // tolerance is in the rectangles' own units: pixels for editor bounds, shares for relative
    // ones.
    testing::AssertionResult near (juce::Rectangle<float> a, juce::Rectangle<float> b, float tolerance)
    {
        if (std::abs (a.getX() - b.getX()) <= tolerance && std::abs (a.getY() - b.getY()) <= tolerance
            && std::abs (a.getWidth() - b.getWidth()) <= tolerance && std::abs (a.getHeight() - b.getHeight()) <= tolerance)
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << a.toString() << " is not " << b.toString();
    }

    /** Everything the layout places, as shares of the editor's size. */
    std::vector<std::pair<juce::String, juce::Rectangle<float>>> relativeLayout (Editor& e)
    {
        // Uses the editor's actual size, so shares are taken against the whole-pixel height the
        // editor really has.
        const auto W = (float) e.getWidth(), H = (float) e.getHeight();
        auto& main = e.mainSection;
        auto& amp = main.morvaldenSubsection;
        auto& head = main.powerampSubsection;
        auto& cab = main.cabSubsection;
        std::vector<std::pair<juce::String, juce::Rectangle<float>>> result;

        // Each rectangle is converted as it is added, so the order of the add calls fixes each
        // entry's index. The final comparison pairs entries only by that index; names serve only
        // in failure messages.
        const auto add = [&] (const juce::String& name, juce::Rectangle<float> r) { result.push_back ({ name, relative (r, W, H) }); };

        add ("amp", boundsInEditor (e, amp));
        add ("power amp", boundsInEditor (e, head));
        add ("cabinet", boundsInEditor (e, cab));
        add ("foot switch", boundsInEditor (e, amp.powerStack.button));
        add ("boost", boundsInEditor (e, amp.boostStack.button));
        add ("power lamp", boundsInEditor (e, amp.powerLed));
        add ("boost lamp", boundsInEditor (e, amp.boostLed));

        // Adds one entry per knob stack, in the panel's own stack order, keyed by the knob's
        // component name.
        for (auto* stack : amp.knobStacks)
            add (stack->knob.getName(), boundsInEditor (e, stack->knob));

        add ("power-amp switch", boundsInEditor (e, head.powerStack.button));
        add ("pilot lamp", boundsInEditor (e, head.led));

        for (auto* stack : head.knobStacks)
            add (stack->knob.getName(), boundsInEditor (e, stack->knob));

        add ("cabinet on", boundsInEditor (e, cab.onStack.button));
        add ("mix", boundsInEditor (e, cab.mixStack.slider));
        add ("top bar", boundsInEditor (e, e.topSection));
        add ("bottom bar", boundsInEditor (e, e.bottomSection));
        add ("section bar holder", boundsInEditor (e, e.sectionsBarSection));
        add ("section bar", boundsInEditor (e, e.sectionsBarSection.sectionsBar));

        for (auto* button : e.sectionsBarSection.sectionsBar.buttons)
            add (button->getName(), boundsInEditor (e, *button));

        return result;
    }
}

// Runs once per size, then compares the two relative layouts after the loop.
TEST (Editor, EverythingKeepsItsPlaceAndProportionsAtEverySize)
{
    std::vector<std::vector<std::pair<juce::String, juce::Rectangle<float>>>> layouts;

    for (const auto size : bothSizes)
    {
        SCOPED_TRACE (size.width);
        EditorAtWidth open (size.width);
        auto& e = *open.editor;
        // ASSERT ends the whole test on a wrong size, before any expectation is measured against
        // the wrong W and H.
        ASSERT_EQ (e.getWidth(), size.width);
        ASSERT_EQ (e.getHeight(), size.height);
        const auto W = (float) size.width, H = (float) size.height;

        // The panels keep their pictures' proportions: amp 1252 × 1653, head 1696 × 1345,
        // cabinet 2528 × 1624.
        auto& main = e.mainSection;
        // Picture aspects are about 0.7574, 1.2610 and 1.5567, the same constants written out in
        // the default-size test below.
        const std::pair<EditorSection*, float> aspects[] = { { &main.morvaldenSubsection, 1252.0f / 1653.0f },
                                                             { &main.powerampSubsection, 1696.0f / 1345.0f },
                                                             { &main.cabSubsection, 2528.0f / 1624.0f } };

        for (const auto& [panel, aspect] : aspects)
            EXPECT_NEAR (panel->widthFloat / panel->heightFloat, aspect, 1.0e-4f) << panel->getName();

        // The amp panel: 0.65 H high, centred at (0.2 W, 0.52 H).
        const auto ampH = 0.65f * H, ampW = ampH * 1252.0f / 1653.0f;
        // At 1250 × 706, ampH = 458.9 and ampW ≈ 347.58, so the expected rectangle starts at about
        // (250 − 173.79, 367.12 − 229.45) = (76.21, 137.67). The tolerance is 0.01 px.
        EXPECT_TRUE (near (boundsInEditor (e, main.morvaldenSubsection),
                           { 0.2f * W - ampW / 2.0f, 0.52f * H - ampH / 2.0f, ampW, ampH }, 0.01f));

        // The controls sit where the pictures have them: the gain knob's centre is its design
        // centre (816 + 153, 573 + 152.5), a power-amp knob is one frame, 332 × 324.
        const auto gainCentre = pictureToEditor (e, main.morvaldenSubsection, 969.0f, 725.5f);
        // pictureToEditor maps a point given in the panel picture's pixels to editor coordinates,
        // so this checks the knob's placement against the picture itself.
        EXPECT_LT (boundsInEditor (e, main.morvaldenSubsection.gainStack.knob).getCentre().getDistanceFrom (gainCentre), 0.01f);
        const auto& resonance = main.powerampSubsection.resonanceStack.knob;
        // A power-amp knob shows a single frame of its strip, so its bounds take one frame's
        // proportions.
        EXPECT_NEAR (resonance.widthFloat / resonance.heightFloat, 332.0f / 324.0f, 1.0e-4f);

        // The section bar: three squares, the first flush left, the last flush right.
        const auto& bar = e.sectionsBarSection.sectionsBar;
        const auto barArea = boundsInEditor (e, bar);
        // At the default size the bar is 209.375 × 45.184 px, centred at (625, 667.17).
        EXPECT_NEAR (barArea.getWidth(), 0.1675f * W, 0.01f);
        EXPECT_NEAR (barArea.getHeight(), 0.064f * H, 0.01f);
        EXPECT_LT (barArea.getCentre().getDistanceFrom ({ 0.5f * W, 0.945f * H }), 0.01f);

        for (auto* button : bar.buttons)
            EXPECT_FLOAT_EQ (button->widthFloat, button->heightFloat);

        // Only the two ends are pinned here; the even spacing between the buttons is checked in
        // the default-size test.
        EXPECT_NEAR (boundsInEditor (e, *bar.buttons[0]).getX(), barArea.getX(), 0.01f);
        EXPECT_NEAR (boundsInEditor (e, *bar.buttons[2]).getRight(), barArea.getRight(), 0.01f);

        // Value labels 0.03 H high and 2.8 heights wide.
        const auto& label = main.morvaldenSubsection.lowStack.valueLabel;
        // At H = 706 the label is 21.18 px high and 59.304 px wide.
        EXPECT_NEAR (label.labelHeight, 0.03f * H, 1.0e-4f);
        EXPECT_NEAR (label.labelWidth, 2.8f * 0.03f * H, 1.0e-4f);

        // The editor's background shows around the panels.
        const auto picture = open.snapshot();
        // At 1250 × 706 the two points are (12.5, 353), left of the amp panel, and (537.5, 211.8),
        // between the amp's right edge (≈ 423.8) and the power amp's left edge (≈ 640.7). Both
        // must show the editor's palette background colour.
        for (const auto at : { juce::Point<float> (0.01f * W, 0.5f * H), juce::Point<float> (0.43f * W, 0.3f * H) })
            EXPECT_EQ (guitest::pixel (picture, at.x, at.y), e.vanticColors->slot (110)) << at.toString();

        // Stores this size's relative layout for the comparison after the loop.
        layouts.push_back (relativeLayout (e));
    }

    // Guards the indexing of layouts[1] below.
    ASSERT_EQ (layouts.size(), 2u);
    // Equal lengths are needed for the index pairing to line up the same widgets.
    ASSERT_EQ (layouts[0].size(), layouts[1].size());

    // The heights are whole pixels (706 for 706.25), so shares agree to within half a pixel.
    for (size_t i = 0; i < layouts[0].size(); ++i)
        EXPECT_TRUE (near (layouts[0][i].second, layouts[1][i].second, 4.0e-4f)) << layouts[0][i].first;
}

TEST (Editor, EveryPanelAndBarSitsWhereTheLayoutRulesPutItAtTheDefaultSize)
{
    // Each rectangle worked out here from the layout's rules, at the default 1250 × 706.
    EditorAtWidth open (1250);
    auto& e = *open.editor;
    ASSERT_EQ (e.getWidth(), 1250);
    ASSERT_EQ (e.getHeight(), 706);
    const float W = 1250.0f, H = 706.0f;

    // Builds a rectangle from its centre and size.
    const auto centredAt = [] (float cx, float cy, float w, float h) { return juce::Rectangle<float> (cx - w / 2.0f, cy - h / 2.0f, w, h); };

    // The panels: a share of the height, their pictures' proportions, centred at shares of the size.
    const auto ampH = 0.65f * H, headH = 0.4f * H, cabH = 0.61f * H;
    const auto barW = 0.1675f * W, barH = 0.064f * H;
    const auto barArea = centredAt (0.5f * W, 0.945f * H, barW, barH);
    // At the default size this is (209.375 − 3 × 45.184) / 2 ≈ 36.91 px. That puts the buttons at
    // offsets 0, ≈ 82.10 and ≈ 164.19, and the last one's right edge at exactly 209.375.
    const auto buttonGap = (barW - 3.0f * barH) / 2.0f;

    // Pairs each measured rectangle with the one derived from the rules, plus a name for the
    // failure message.
    struct Expected
    {
        const char* what;
        juce::Rectangle<float> actual, expected;
    };

    auto& main = e.mainSection;
    auto& buttons = e.sectionsBarSection.sectionsBar.buttons;
    // The panel factors are the picture aspects from the first test. The top bar spans y 28.24 to
    // 116.49. The bottom bar starts at 593.04 and is 112.96 high, reaching the bottom edge. The
    // holder is 281.25 × 60.01 with the same centre as the bar.
    const Expected places[] = {
        { "main section", boundsInEditor (e, main), { 0.0f, 0.0f, W, H } },
        { "amp", boundsInEditor (e, main.morvaldenSubsection), centredAt (0.2f * W, 0.52f * H, 0.75741076f * ampH, ampH) },
        { "power amp", boundsInEditor (e, main.powerampSubsection), centredAt (0.655f * W, 0.346f * H, 1.2609665f * headH, headH) },
        { "cabinet", boundsInEditor (e, main.cabSubsection), centredAt (0.655f * W, 0.73f * H, 1.5566503f * cabH, cabH) },
        { "top bar", boundsInEditor (e, e.topSection), { 0.0f, 0.04f * H, W, 0.125f * H } },
        { "bottom bar", boundsInEditor (e, e.bottomSection), { 0.0f, 0.84f * H, W, 0.16f * H } },
        { "section bar holder", boundsInEditor (e, e.sectionsBarSection), centredAt (0.5f * W, 0.945f * H, 0.225f * W, 0.085f * H) },
        { "section bar", boundsInEditor (e, e.sectionsBarSection.sectionsBar), barArea },
        { "stomp button", boundsInEditor (e, *buttons[0]), { barArea.getX(), barArea.getY(), barH, barH } },
        { "amp button", boundsInEditor (e, *buttons[1]), { barArea.getX() + barH + buttonGap, barArea.getY(), barH, barH } },
        { "cabinet button", boundsInEditor (e, *buttons[2]), { barArea.getX() + 2.0f * (barH + buttonGap), barArea.getY(), barH, barH } },
    };

    // Every rectangle must match within 0.001 px.
    for (const auto& place : places)
        EXPECT_TRUE (near (place.actual, place.expected, 1.0e-3f)) << place.what;

    // The value labels' height, handed to every panel.
    for (auto* panel : main.subsections)
        EXPECT_NEAR (panel->popupLabelHeight, 0.03f * H, 1.0e-4f) << panel->getName();
}

TEST (Editor, PicturesAreDecodedBeforeTheWindowFirstShowsAndOnlyOnce)
{
    EditorAtWidth open (1250);
    auto& e = *open.editor;
    auto& main = e.mainSection;

    // The editor's construction alone has shown the main section and requested its assets before
    // any test code runs.
    EXPECT_TRUE (main.isVisible());
    EXPECT_TRUE (main.assetsRequested);

    // Every panel already holds its background when opening returns, so decoding and hand-over
    // both finished during construction.
    for (auto* panel : main.subsections)
        EXPECT_TRUE (panel->backgroundImage.isValid()) << panel->getName();

    // Every widget has its pictures and their sizes.
    auto& amp = main.morvaldenSubsection;
    // Asset sizes are in picture pixels. The 380 is the same height the mouse tests use to scale
    // points on the foot switch.
    EXPECT_EQ (amp.powerStack.button.assetWidth, 349);
    EXPECT_EQ (amp.powerStack.button.assetHeight, 380);
    EXPECT_EQ (amp.boostStack.button.assetWidth, 89);
    EXPECT_EQ (amp.powerLed.assetWidth, 92);
    // Both amp lamps point to one shared image, not two copies.
    EXPECT_EQ (amp.boostLed.sharedImage, amp.powerLed.sharedImage);

    for (auto* stack : amp.knobStacks)
    {
        EXPECT_EQ (stack->knob.assetWidth, 306);
        EXPECT_EQ (stack->knob.assetHeight, 305);
        // Every amp knob draws from the panel's single knobBottomImage.
        EXPECT_EQ (stack->knob.stripImage, &amp.knobBottomImage);
    }

    auto& head = main.powerampSubsection;
    EXPECT_EQ (head.powerStack.button.assetHeight, 181);
    EXPECT_EQ (head.led.assetWidth, 74);

    for (auto* stack : head.knobStacks)
    {
        EXPECT_EQ (stack->knob.assetWidth, 332);
        EXPECT_EQ (stack->knob.assetHeight, PowerampSubsection::knobFrameHeight);
        // A valid frame means each strip knob has already picked its frame for the current value.
        EXPECT_TRUE (stack->knob.currentFrame.isValid());
    }

    // Two tasks each for the amp and the power amp, one for the cabinet; asking again starts none.
    const auto taskCounts = [&] { return std::vector<size_t> { amp.assetFutures.size(), head.assetFutures.size(),
                                                               main.cabSubsection.assetFutures.size(), main.assetFutures.size() }; };
    // The main section itself starts no tasks; only its three panels do.
    EXPECT_EQ (taskCounts(), (std::vector<size_t> { 2, 2, 1, 0 }));
    // Requesting again must leave the task lists as they were: neither grown nor emptied.
    e.refreshUIOnInit();
    EXPECT_EQ (taskCounts(), (std::vector<size_t> { 2, 2, 1, 0 }));
}

TEST (EditorSection, PictureTasksOnlyDecodeAndTheMessageThreadHandsThePicturesOver)
{
    auto processor = makeProcessor();
    // Built without an editor, so no assets are requested until the test asks for them.
    MainSection main (processor->apvts);

    for (auto* panel : main.subsections)
    {
        SCOPED_TRACE (panel->getName().toStdString());
        panel->getAssets (false);
        // ASSERT stops the test here, because with no tasks the waits below would pass trivially.
        ASSERT_FALSE (panel->assetFutures.empty());

        // Every task has finished decoding, and still nothing of the panel has changed.
        for (auto& task : panel->assetFutures)
            task.decoded.wait();

        // Waiting on the tasks alone applies nothing; the background stays empty until takeAssets
        // runs.
        EXPECT_FALSE (panel->backgroundImage.isValid());
    }

    auto& amp = main.morvaldenSubsection;
    auto& head = main.powerampSubsection;
    // Widget image pointers stay null until the hand-over.
    EXPECT_EQ (amp.powerStack.button.sharedImage, nullptr);
    EXPECT_EQ (amp.gainStack.knob.stripImage, nullptr);
    EXPECT_FALSE (amp.knobCapImage.isValid());
    EXPECT_EQ (head.resonanceStack.knob.stripImage, nullptr);
    EXPECT_EQ (head.led.sharedImage, nullptr);

    // Collected on this, the message thread, the pictures reach the panels and widgets.
    for (auto* panel : main.subsections)
    {
        // Called on the test's thread, which acts as the message thread here.
        panel->takeAssets();
        EXPECT_TRUE (panel->backgroundImage.isValid()) << panel->getName();
    }

    EXPECT_TRUE (amp.knobCapImage.isValid());
    // Widgets point into images owned by their panel, so the panel must outlive them.
    EXPECT_EQ (amp.gainStack.knob.capImage, &amp.knobCapImage);
    EXPECT_TRUE (amp.powerStack.button.currentImage.isValid());
    EXPECT_EQ (head.resonanceStack.knob.stripImage, &head.knobStripImage);
    EXPECT_EQ (head.led.sharedImage, &head.ledImage);

    // Collecting again hands nothing over twice.
    const auto* cap = amp.gainStack.knob.capImage;
    // A second takeAssets must not replace images already handed over; the unchanged pointer shows
    // it.
    amp.takeAssets();
    EXPECT_EQ (amp.gainStack.knob.capImage, cap);
}

TEST (SectionsBarSection, LaysTheBarOutOnlyOnceItHasAParent)
{
    auto processor = makeProcessor();
    SectionsBarSection holder (processor->apvts);

    // The editor's first layout runs before the holder is its child.
    holder.setBoundsFloat (100.0f, 100.0f, 281.25f, 60.0f);
    // Without a parent the holder skips the layout, leaving the bar's bounds empty.
    EXPECT_TRUE (holder.sectionsBar.getBounds().isEmpty());

    guitest::StandInEditor parent (1250, 706);
    parent.addAndMakeVisible (holder);
    // Places the holder at its layout-rule position: 281.25 × 60.01, centred at (625, 667.17).
    holder.setBoundsFloat (0.5f * 1250.0f - 140.625f, 0.945f * 706.0f - 30.005f, 281.25f, 60.01f);

    // The bar's true position is its whole-pixel bounds plus its fractional offset.
    const auto bar = holder.sectionsBar.getBoundsInParent().toFloat() + holder.sectionsBar.offsetFloat;
    // The bar's size follows the parent's size, 0.1675 × 1250 by 0.064 × 706, not the holder's.
    EXPECT_NEAR (holder.sectionsBar.widthFloat, 0.1675f * 1250.0f, 1.0e-3f);
    EXPECT_NEAR (holder.sectionsBar.heightFloat, 0.064f * 706.0f, 1.0e-3f);
    EXPECT_NEAR (bar.getX() + holder.sectionsBar.widthFloat / 2.0f, holder.localCentreFloat.x, 1.0e-3f);

    // The lines are max (1, 0.0015 H) thick: 1.059 at this height, 1 at the smallest.
    for (auto* button : holder.sectionsBar.buttons)
        EXPECT_NEAR (button->lineThickness, 0.0015f * 706.0f, 1.0e-4f);

    // At the smaller 1000 × 565 size, 0.0015 × 565 = 0.8475, so the thickness is clamped to 1.
    parent.setSize (1000, 565);
    // Setting the holder's bounds again is what lays the bar out anew at the parent's new size.
    holder.setBoundsFloat (0.0f, 0.0f, 225.0f, 48.0f);

    for (auto* button : holder.sectionsBar.buttons)
        EXPECT_FLOAT_EQ (button->lineThickness, 1.0f);
}
