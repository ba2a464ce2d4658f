/*
 * Tests of the framework editor in both wrappers: which flags, children and size limits each
 * wrapper gets, how sizes are corrected to the 0.565 ratio and stored in the preset manager, and
 * how the VST3 wrapper nudges its size on ticks. Each test builds a processor with makeProcessor
 * and an editor with openEditor, drives it through setSize, tick, clicks or keys, and reads back
 * the processor's presetManager, apvts, editorIsOpen and learn flags. Other tests cover the mono
 * button following inputs prepared on a host thread, the veil and its popups, the link openers,
 * the undo and redo keys, and twenty open–close cycles that must leave no desktop window or MIDI
 * menu behind.
 */
#include "tests/framework/gui/editor/EditorTestSupport.h"

#include "framework/platform/DesktopOpener.h"
#include "framework/platform/VanticLinks.h"
#include "framework/processor/ParameterIds.h"

#include <thread>

using namespace editortest;
using namespace guitest;
using Wrapper = juce::AudioProcessor::WrapperType;

namespace
{
    // Height over width: heightForWidth gives 706 for 1250 and 904 for 1600.
    constexpr float ratio = 0.565f;

    struct SizeCase
    {
        Wrapper type;
        const char* name;
    };

    // Loops over this table run each check once per wrapper, with the name as the trace.
    const SizeCase bothWrappers[] = { { juce::AudioProcessor::wrapperType_VST3, "VST3" },
                                      { juce::AudioProcessor::wrapperType_Standalone, "stand-alone" } };

    // Child order: a higher index paints in front of a lower one.
    int childIndex (const juce::Component& parent, const juce::Component& child)
    {
        return parent.getIndexOfChildComponent (&child);
    }
}

TEST (VanticLegacyUpdatedEditor, WrapperTypeSetsFlagsChildrenConstrainerAndTrademarkLine)
{
    for (const auto& c : bothWrappers)
    {
        SCOPED_TRACE (c.name);
        const auto vst3 = c.type == juce::AudioProcessor::wrapperType_VST3;
        auto p = makeProcessor (c.type);
        auto editor = openEditor (*p);

        EXPECT_EQ (editor->isVST3, vst3);
        EXPECT_EQ (editor->isStandalone, ! vst3);
        EXPECT_FALSE (editor->hostIsAbletonLive);

        // Opens at the stored width with the ratio's height and stores it back.
        EXPECT_EQ (editor->getWidth(), 1250);
        EXPECT_EQ (editor->getHeight(), 706);
        // The opening size is written back to the preset manager as soon as the editor opens.
        EXPECT_EQ (p->presetManager.lastUIWidth.load(), 1250);
        EXPECT_EQ (p->presetManager.lastUIHeight.load(), 706);

        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        // The limits lie on the ratio: 1000 × 565 up to 4000 × 2260.
        EXPECT_EQ (constrainer->getMinimumWidth(), 1000);
        EXPECT_EQ (constrainer->getMinimumHeight(), 565);
        EXPECT_EQ (constrainer->getMaximumWidth(), 4000);
        EXPECT_EQ (constrainer->getMaximumHeight(), 2260);
        // Only VST3 fixes the aspect, at 1 / 0.565 ≈ 1.770 width over height; 0 means none, and
        // the stand-alone editor corrects off-ratio sizes itself, as the resizing test shows.
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), vst3 ? 1.0 / (double) ratio : 0.0);

        // The settings button and its tooltip exist only in the stand-alone app.
        EXPECT_EQ (editor->settingsButton.getParentComponent() == editor.get(), ! vst3);
        EXPECT_EQ (editor->settingsTooltip.getParentComponent() == editor.get(), ! vst3);
        // The About window's trademark line and its label show only in the VST3 wrapper.
        EXPECT_EQ (editor->aboutWindow.vstLineShown, vst3);
        EXPECT_EQ (editor->aboutWindow.vstLabel.isVisible(), vst3);

        // Every popup lies above the veil, the veil above everything else; all start hidden.
        const auto veilAt = childIndex (*editor, editor->veil);
        EXPECT_GT (childIndex (*editor, editor->aboutWindow), veilAt);
        EXPECT_GT (childIndex (*editor, editor->midiLearnPopup), veilAt);

        for (auto* below : std::initializer_list<juce::Component*> { &editor->topSection, &editor->bottomSection,
                                                                     &editor->aboutButton, &editor->monoButton,
                                                                     &editor->midiMapButton, &editor->currentPresetMidiMenu })
            EXPECT_LT (childIndex (*editor, *below), veilAt) << below->getName();

        for (auto* hidden : std::initializer_list<juce::Component*> { &editor->veil, &editor->aboutWindow,
                                                                      &editor->midiLearnPopup, &editor->aboutTooltip,
                                                                      &editor->previousPresetMidiMenu })
            EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

        // The mono-input attachment drives the button.
        p->apvts.getParameter (PLUGIN_MONO_ID)->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (editor->monoButton.getToggleState());
    }
}

TEST (VanticLegacyUpdatedEditor, EditorIsOpenFromTheEndOfStartUpToTheDestructor)
{
    // Probe records, in its destructor, whether the processor still counts the editor as open; a
    // derived destructor runs before its bases', so this sees the state before the framework's
    // cleanup.
    struct Probe : TestEditor
    {
        Probe (VanticLegacyUpdatedProcessor& p, bool& seen) : TestEditor (p), openAtDestructor (seen) {}
        ~Probe() override { openAtDestructor = processor.editorIsOpen.load(); }

        bool& openAtDestructor;
    };

    auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    bool openAtDestructor = false;
    auto editor = std::make_unique<Probe> (*p, openAtDestructor);

    // Not yet during start-up (the refresh hooks run before its end), then open.
    EXPECT_EQ (editor->openWhileRefreshing, std::vector<bool> { false });
    EXPECT_TRUE (p->editorIsOpen.load());

    // Still open when the product's destructor runs; closed once the framework's has.
    editor.reset();
    EXPECT_TRUE (openAtDestructor);
    EXPECT_FALSE (p->editorIsOpen.load());
}

TEST (VanticLegacyUpdatedEditor, ResizingLaysOutOnceAtTheRuledSizeAndStoresIt)
{
    for (const auto& c : bothWrappers)
    {
        SCOPED_TRACE (c.name);
        auto p = makeProcessor (c.type);
        auto editor = openEditor (*p);
        auto& e = *editor;

        // A size with the ratio: one layout, nothing corrected.
        e.layoutSizes.clear();
        // 1600 × 0.565 is exactly 904, so the size is already on the ratio.
        e.setSize (1600, 904);
        EXPECT_EQ (e.layoutSizes, (std::vector<EditorSizeRule::Size> { { 1600, 904 } }));
        EXPECT_EQ (p->presetManager.lastUIWidth.load(), 1600);
        EXPECT_EQ (p->presetManager.lastUIHeight.load(), 904);

        // A drag that leaves the ratio (the stand-alone app's resizer does not keep it): the
        // window widens to the height, and only the corrected size is laid out.
        e.layoutSizes.clear();
        // The height is kept and the width follows it: 800 / 0.565 ≈ 1415.9, rounded to 1416.
        e.setSize (1300, 800);
        EXPECT_EQ (e.getWidth(), 1416);
        EXPECT_EQ (e.getHeight(), 800);
        EXPECT_EQ (e.layoutSizes, (std::vector<EditorSizeRule::Size> { { 1416, 800 } }));
        EXPECT_EQ (p->presetManager.lastUIWidth.load(), 1416);
        EXPECT_EQ (p->presetManager.lastUIHeight.load(), 800);
    }
}

TEST (VanticLegacyUpdatedEditor, OpeningStoresNoSizeButTheOneItOpensAt)
{
    // A host may save its state on another thread while the editor is being built: whenever
    // it does, the state must hold the size the editor opens at, never a size it passed
    // through on the way (its minimum, before the stored size is applied).
    for (const auto& c : bothWrappers)
    {
        // 1250 is the default width and 4000 the largest allowed.
        for (const auto width : { 1250, 1600, 4000 })
        {
            SCOPED_TRACE (juce::String (c.name) + " " + juce::String (width));
            auto p = makeProcessor (c.type);
            // The stored height is computed with the same rule the editor uses, so a stored pair
            // already lies on the ratio.
            const EditorSizeRule::Size stored { width, EditorSizeRule::heightForWidth (width, ratio) };
            p->presetManager.lastUIWidth = stored.width;
            p->presetManager.lastUIHeight = stored.height;

            auto editor = openEditor (*p);
            const EditorSizeRule::Size opened { editor->getWidth(), editor->getHeight() };
            const EditorSizeRule::Size kept { p->presetManager.lastUIWidth.load(), p->presetManager.lastUIHeight.load() };
            ASSERT_EQ (opened, stored);
            // storedSizes has to be non-empty, so the loop below actually checks something.
            ASSERT_FALSE (editor->storedSizes.empty());

            for (const auto& seen : editor->storedSizes)
                EXPECT_EQ (seen, stored) << seen.width << " x " << seen.height << " was stored while the editor was built";

            EXPECT_EQ (kept, stored);
        }
    }
}

TEST (VanticLegacyUpdatedEditor, TopBarButtonsTooltipsMidiMenuHeightAndVeilFollowTheSize)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    // Only the width is stored; the height, 904, comes from the ratio.
    p->presetManager.lastUIWidth = 1600;
    auto editor = openEditor (*p);
    auto& e = *editor;
    ASSERT_EQ (e.getHeight(), 904);

    const float W = 1600.0f, H = 904.0f;
    // g is the gap, s the button side, y the bar's top, t the tooltip height and ty the tooltips'
    // top; at 904, g ≈ 20.79, s ≈ 26.22 and y ≈ 15.37.
    const auto g = 0.023f * H, s = 0.029f * H, y = 0.017f * H, t = 0.85f * s, ty = y + 0.55f * s - t;

    // Left-hand buttons step from the left edge by g + s, right-hand ones from the right edge the
    // same way.
    EXPECT_TRUE (rectNear (floatBounds (e.aboutButton), { g, y, s, s }));
    EXPECT_TRUE (rectNear (floatBounds (e.manualButton), { 2 * g + s, y, s, s }));
    EXPECT_TRUE (rectNear (floatBounds (e.settingsButton), { 3 * g + 2 * s, y, s, s }));
    EXPECT_TRUE (rectNear (floatBounds (e.tunerButton), { W - g - s, y, s, s }));
    EXPECT_TRUE (rectNear (floatBounds (e.midiMapButton), { W - 2 * g - 2 * s, y, s, s }));

    // Left-hand tooltips open to the right of their button, right-hand ones to the left.
    EXPECT_TRUE (rectNear (floatBounds (e.aboutTooltip), { g + 0.75f * s, ty, 3.6f * t, t }));
    EXPECT_TRUE (rectNear (floatBounds (e.manualTooltip), { 2 * g + s + 0.75f * s, ty, 4.1f * t, t }));
    EXPECT_TRUE (rectNear (floatBounds (e.settingsTooltip), { 3 * g + 2 * s + 0.75f * s, ty, 4.4f * t, t }));
    EXPECT_TRUE (rectNear (floatBounds (e.tunerTooltip), { W - g - s + 0.25f * s - 3.5f * t, ty, 3.5f * t, t }));
    EXPECT_TRUE (rectNear (floatBounds (e.midiMapTooltip), { W - 2 * g - 2 * s + 0.25f * s - 4.6f * t, ty, 4.6f * t, t }));

    // The veil is checked in float and in integer bounds, so rounding cannot leave an uncovered
    // edge.
    EXPECT_TRUE (rectNear (floatBounds (e.veil), { 0, 0, W, H }));
    EXPECT_EQ (e.veil.getBounds(), juce::Rectangle<int> (0, 0, 1600, 904));
    // The bars are placed by a product's placeSections (the product editor's tests check its
    // own); the framework lays out only what it owns.
    EXPECT_FLOAT_EQ (e.midiEditorManager.midiMenuH, 0.045f * H);
    EXPECT_FLOAT_EQ (e.bottomSection.midiMenuHeight, 0.045f * H);
}

TEST (VanticLegacyUpdatedEditor, Vst3NudgesItsSizeOnceAndTheStandaloneAppNever)
{
    struct Case
    {
        // widths lists every width laid out over the two ticks, in order; an empty list means
        // nothing is laid out.
        Wrapper type;
        int storedWidth;
        std::vector<int> widths;
    };

    // The nudge lays out two widths next to the stored one and then the stored width again.
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, 1250, { 1251, 1249, 1250 } },
        // At the largest width a wider size is out of the limits: the nudge goes narrower.
        { juce::AudioProcessor::wrapperType_VST3, 4000, { 3999, 3998, 4000 } },
        { juce::AudioProcessor::wrapperType_Standalone, 1250, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storedWidth);
        auto p = makeProcessor (c.type);
        p->presetManager.lastUIWidth = c.storedWidth;
        auto editor = openEditor (*p);
        const EditorSizeRule::Size opened { editor->getWidth(), editor->getHeight() };
        ASSERT_EQ (opened.width, c.storedWidth);

        // Both logs are cleared, so only the ticks' work is checked.
        editor->layoutSizes.clear();
        editor->storedSizes.clear();
        // Two ticks, with every layout from both expected in the list, so a second nudge would
        // show up as extra entries.
        editor->tick();
        editor->tick();

        std::vector<EditorSizeRule::Size> expected;
        // The expected heights come from the same ratio rule as the editor's.
        for (auto w : c.widths)
            expected.push_back ({ w, EditorSizeRule::heightForWidth (w, ratio) });

        EXPECT_EQ (editor->layoutSizes, expected);

        // The nudge's passing sizes are never stored: a host saving meanwhile keeps the size.
        for (const auto& seen : editor->storedSizes)
            EXPECT_EQ (seen, opened) << seen.width << " x " << seen.height << " was stored during the nudge";

        EXPECT_EQ (editor->getWidth(), opened.width);
        EXPECT_EQ (editor->getHeight(), opened.height);
        EXPECT_EQ (p->presetManager.lastUIWidth.load(), opened.width);
        EXPECT_EQ (p->presetManager.lastUIHeight.load(), opened.height);
    }
}

TEST (VanticLegacyUpdatedEditor, MonoButtonFollowsThePreparedInputsAtTheNextTick)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    // Mono inputs are in place before the first prepare.
    useInputs (*p, juce::AudioChannelSet::mono());
    p->prepareToPlay (48000.0, 256);
    p->apvts.getParameter (PLUGIN_MONO_ID)->setValueNotifyingHost (1.0f);

    auto editor = openEditor (*p);
    auto& button = editor->monoButton;
    EXPECT_FALSE (button.isVisible());
    // The parameter is on, yet the hidden button shows off.
    EXPECT_FALSE (button.getToggleState()) << "a hidden mono button is switched off";

    // Prepares on a separate thread and joins it, as a host might, before the message thread
    // ticks.
    const auto prepareOnAnotherThread = [&p] (const juce::AudioChannelSet& inputs) {
        useInputs (*p, inputs);
        std::thread host ([&p] { p->prepareToPlay (48000.0, 256); });
        host.join();
    };

    prepareOnAnotherThread (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (button.isVisible()) << "the button changes on the message thread only";
    editor->tick();
    EXPECT_TRUE (button.isVisible());
    EXPECT_TRUE (button.getToggleState()) << "a shown button tells \"mono-input\", which stayed on";
    EXPECT_FLOAT_EQ (p->apvts.getParameter (PLUGIN_MONO_ID)->getValue(), 1.0f);

    const auto H = 706.0f, g = 0.023f * H, s = 0.029f * H;
    // At 706 the mono button is 1.3 s wide, placed 3 g + 3.3 s from the right edge at the bar's
    // top.
    EXPECT_TRUE (rectNear (floatBounds (button), { 1250.0f - 3 * g - 3.3f * s, 0.017f * H, 1.3f * s, s }));

    // The toggle is switched on first, so hiding it has to turn it off.
    button.setToggleState (true, juce::sendNotificationSync);
    prepareOnAnotherThread (juce::AudioChannelSet::mono());
    editor->tick();
    EXPECT_FALSE (button.isVisible());
    EXPECT_FALSE (button.getToggleState());

    // "mono-input" keeps its value while the button is hidden; shown again, the button tells it.
    for (const auto mono : { true, false })
    {
        p->apvts.getParameter (PLUGIN_MONO_ID)->setValueNotifyingHost (mono ? 1.0f : 0.0f);
        prepareOnAnotherThread (juce::AudioChannelSet::mono());
        editor->tick();
        EXPECT_FALSE (button.getToggleState());
        prepareOnAnotherThread (juce::AudioChannelSet::stereo());
        editor->tick();
        EXPECT_TRUE (button.isVisible());
        EXPECT_EQ (button.getToggleState(), mono);
    }
}

TEST (VanticLegacyUpdatedEditor, PreparesOnAnotherThreadNeverReachAClosedEditor)
{
    // A host thread prepares over and over while editors open, tick and close. An editor
    // that closes puts back the do-nothing callback under the lock the prepare holds while
    // calling it, so no call lands in an editor that is going or gone.
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    useInputs (*p, juce::AudioChannelSet::stereo());
    p->prepareToPlay (48000.0, 64);

    std::atomic<bool> stop { false };
    std::atomic<int> prepares { 0 };
    // The host thread prepares without pause until stop is set, racing each editor's opening, tick
    // and closing.
    std::thread host ([&] {
        while (! stop.load())
        {
            p->prepareToPlay (48000.0, 64);
            ++prepares;
        }
    });

    for (int cycle = 0; cycle < 20; ++cycle)
    {
        auto editor = openEditor (*p);
        const auto before = prepares.load();

        // Waits for two more prepares, so at least one whole prepare ran while this editor was
        // open.
        while (prepares.load() < before + 2)
            std::this_thread::yield();

        editor->tick();
        // Stereo inputs, so a tick after a prepare shows the mono button.
        EXPECT_TRUE (editor->monoButton.isVisible()) << cycle;
    }

    stop = true;
    host.join();
    // After the last editor closes, the processor counts none as open.
    EXPECT_FALSE (p->editorIsOpen.load());
}

TEST (VanticLegacyUpdatedEditor, AboutOpensWithTheVeilAndAPressOnTheVeilClosesBothAndReachesNothingBelow)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto editor = openEditor (*p);
    auto& e = *editor;
    // Visible, so the clicks and the hit tests below work.
    e.setVisible (true);

    click (e.aboutButton, leftButton);
    ASSERT_TRUE (e.aboutWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());

    // Landscape 1250 × 706 with the credit and the trademark line: 0.72 H wide,
    // (0.45 + 2 × 0.075) H high, centred.
    const auto H = 706.0f, w = 0.72f * H, h = 0.6f * H;
    EXPECT_TRUE (rectNear (floatBounds (e.aboutWindow), { 625.0f - w / 2, 353.0f - h / 2, w, h }, 0.02f));

    // While the veil is up, a press over a knob lands on the veil.
    const auto knobCentre = floatBoundsIn (e, e.bottomSection.gateKnob).getCentre().roundToInt();
    EXPECT_EQ (e.getComponentAt (knobCentre), &e.veil);
    const auto gateBefore = p->apvts.getRawParameterValue (GATE_THRESHOLD_ID)->load();

    // The press and release go straight to the veil at the knob's point; the gate threshold is
    // unchanged afterwards.
    e.veil.mouseDown (mouseEvent (e.veil, knobCentre.toFloat(), leftButton));
    e.veil.mouseUp (mouseEvent (e.veil, knobCentre.toFloat(), leftButton));
    EXPECT_FALSE (e.aboutWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());
    EXPECT_EQ (p->apvts.getRawParameterValue (GATE_THRESHOLD_ID)->load(), gateBefore);
    // Once the veil is hidden, the same point reaches the knob again.
    EXPECT_EQ (e.getComponentAt (knobCentre), &e.bottomSection.gateKnob);

    // The About button opens both again; the close button closes both too.
    click (e.aboutButton, leftButton);
    EXPECT_TRUE (e.aboutWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    click (e.aboutWindow.quitButton, leftButton);
    EXPECT_FALSE (e.aboutWindow.isVisible());
    EXPECT_FALSE (e.veil.isVisible());

    // A press on the veil during a learn ends the learn and closes its popup.
    e.midiLearnPopup.setVisible (true);
    // The learn state is set up by hand: popup shown, veil shown, continuous learn on.
    e.showVeil();
    p->midiMessageProcessor.learnContinuous = true;
    click (e.veil, leftButton);
    EXPECT_FALSE (e.midiLearnPopup.isVisible());
    // A press on the veil clears both learn flags, not only the one that was set.
    EXPECT_FALSE (p->midiMessageProcessor.learnContinuous.load());
    EXPECT_FALSE (p->midiMessageProcessor.learnCommand.load());
}

TEST (VanticLegacyUpdatedEditor, LearnPopupIsPlacedCentredWhileShown)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto editor = openEditor (*p);
    auto& e = *editor;

    e.midiLearnPopup.setVisible (true);
    // Resized after being shown, so the placement is the one done while the popup is visible.
    e.setSize (1600, 904);

    const auto H = 904.0f, h = 0.28f * H;
    // At 904, h ≈ 253.1, and the popup is 4 h ≈ 1012.5 wide, centred on (800, 452).
    EXPECT_TRUE (rectNear (floatBounds (e.midiLearnPopup), { 800.0f - 2 * h, 452.0f - h / 2, 4 * h, h }));
}

TEST (VanticLegacyUpdatedEditor, ManualAndHomePageOpenThroughTheDesktopOpener)
{
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto editor = openEditor (*p);

    // By default both open addresses with the no-shell opener.
    using Opener = bool (*) (const juce::String&);
    // target returns a pointer to the stored function only if the std::function holds that exact
    // type, so null means another opener.
    ASSERT_NE (editor->openLink.target<Opener>(), nullptr);
    EXPECT_EQ (*editor->openLink.target<Opener>(), &DesktopOpener::openWebAddress);
    ASSERT_NE (editor->aboutWindow.openLink.target<Opener>(), nullptr);
    EXPECT_EQ (*editor->aboutWindow.openLink.target<Opener>(), &DesktopOpener::openWebAddress);

    juce::StringArray opened;
    // One recording lambda replaces both openers, so the clicks open nothing.
    const auto record = [&opened] (const juce::String& address) { opened.add (address); return true; };
    editor->openLink = record;
    editor->aboutWindow.openLink = record;

    click (editor->manualButton, leftButton);
    click (editor->aboutWindow.linkButton, leftButton);

    EXPECT_EQ (opened, (juce::StringArray { "https://www.vantic-dsp.com/files/manuals/Vantic_DSP_Morvalden_Manual.pdf",
                                            "https://www.vantic-dsp.com/" }));

    // Each address the buttons produced also passes the opener's own check.
    for (const auto& address : opened)
        EXPECT_TRUE (DesktopOpener::isOpenableWebAddress (address)) << address;

    // A product name with blanks gets underscores in the manual's file name.
    EXPECT_EQ (VanticLinks::manualAddress ("Morvalden Pro Max"),
               "https://www.vantic-dsp.com/files/manuals/Vantic_DSP_Morvalden_Pro_Max_Manual.pdf");
}

TEST (VanticLegacyUpdatedEditor, HistoryKeys)
{
    using Key = VanticLegacyUpdatedEditor::HistoryKey;
    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    struct Case
    {
        int key;
        int mods;
        Key expected;
    };
    // Command+Z is undo; command+shift+Z and command+Y are redo; Z plain or with shift alone, and
    // R with or without command, are none.
    const Case cases[] = {
        { 'z', command, Key::undo },
        { 'z', command | shift, Key::redo },
        { 'y', command, Key::redo },
        { 'z', juce::ModifierKeys::ctrlModifier, Key::undo },
        { 'z', 0, Key::none },
        { 'z', shift, Key::none },
        { 'r', command, Key::none },
        { 'r', 0, Key::none },
    };

    for (const auto& c : cases)
    {
        // The key's text character is the same letter as its key code.
        const juce::KeyPress key (c.key, juce::ModifierKeys (c.mods), (juce::juce_wchar) c.key);
        EXPECT_EQ (VanticLegacyUpdatedEditor::historyKeyFor (key), c.expected) << key.getTextDescription();
    }

    // In the plug-in, R, M and T without a modifier are not the editor's keys.
    auto p = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    auto editor = openEditor (*p);

    // In the plug-in the plain letters are refused, while command+Z is still used.
    for (const auto letter : { 'r', 'm', 't' })
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress (letter, {}, (juce::juce_wchar) letter))) << letter;

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys (command), 'z')));
}

TEST (VanticLegacyUpdatedEditor, OpensResizesAndClosesCleanlyTwentyTimesInBothWrapperTypes)
{
    auto& desktop = juce::Desktop::getInstance();
    // The count before any editor opens, so that a leaked window shows up after each cycle.
    const auto desktopComponents = desktop.getNumComponents();
    const juce::StringArray menuIds { INPUT_GAIN_ID, GATE_THRESHOLD_ID, INPUT_TRANSPOSE_ID, OUTPUT_GAIN_ID };
    // The shared pointer keeps the one MidiMapManager instance alive across cycles, so each
    // editor's menus can be looked up in it.
    const juce::SharedResourcePointer<MidiMapManager> midiMap;

    for (const auto& c : bothWrappers)
    {
        SCOPED_TRACE (c.name);
        auto p = makeProcessor (c.type);
        p->prepareToPlay (48000.0, 256);

        for (int cycle = 0; cycle < 20; ++cycle)
        {
            auto editor = openEditor (*p);

            {
                // The window does not own its content, so the editor's lifetime stays with the
                // test.
                juce::DocumentWindow window ("Morvalden", juce::Colours::black, 0);
                window.setUsingNativeTitleBar (true);
                window.setContentNonOwned (editor.get(), true);
                window.setVisible (true);
                EXPECT_TRUE (runUntil ([&] { return window.isShowing(); }));

                // A tick with arguments, then a resize and a plain tick, before the checks.
                editor->tick (0.5f, 0.25f);
                editor->setSize (1600, 904);
                editor->tick();
                // The window's content follows the editor's new width.
                EXPECT_EQ (window.getContentComponent()->getBounds().getWidth(), 1600);
                EXPECT_EQ (p->presetManager.lastUIWidth.load(), 1600);

                // While an editor is open, each of these parameters has a MIDI menu in the shared
                // manager.
                for (const auto& id : menuIds)
                    EXPECT_NE (midiMap->getMenuFor (id), nullptr) << id;

                // The editor is detached before the window is destroyed.
                window.clearContentComponent();
            }

            editor.reset();
            EXPECT_FALSE (p->editorIsOpen.load());

            // After closing, the editor's menus are gone from the shared manager.
            for (const auto& id : menuIds)
                EXPECT_EQ (midiMap->getMenuFor (id), nullptr) << id;

            EXPECT_EQ (desktop.getNumComponents(), desktopComponents) << cycle;
            // The stored width is reset, so every cycle opens at 1250.
            p->presetManager.lastUIWidth = 1250;
        }
    }
}
