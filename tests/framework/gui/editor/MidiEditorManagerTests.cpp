#include "tests/framework/gui/editor/EditorWiringTestSupport.h"

#include "framework/processor/ParameterIds.h"

using namespace wiringtest;
using namespace guitest;
using miditest::attributesOnDisk;
using miditest::cc;
using miditest::pc;

// Before any test of this program opens an editor.
static testing::Environment* const noNewsFromTheNetwork = testing::AddGlobalTestEnvironment (new NoNewsFromTheNetwork);

namespace
{
    /** Starts a learn as a user does: a right click on the output-gain knob shows its menu,
        then MIDI LEARN. */
    VanticMidiMenu& startLearnOnOutputGain (TestEditor& e)
    {
        auto& menu = e.bottomSection.outputGainMidiMenu;

        if (! menu.isVisible())
            click (e.bottomSection.outputGainKnob, rightButton);

        EXPECT_TRUE (menu.isVisible());
        click (menu.learnButton, leftButton);
        return menu;
    }

    /** Runs the message loop until the learn has been completed on the message thread. */
    bool learnCompleted (TestEditor& e)
    {
        return runUntil ([&e] { return ! e.midiEditorManager.isLearning(); });
    }
}

class MidiEditorManagerTest : public miditest::MidiMapFileTest
{};

TEST_F (MidiEditorManagerTest, AKnobLearnsController20AndThePopupClosesAtTheNextTick)
{
    EditorRig rig;
    auto& e = rig.e();
    auto& menu = startLearnOnOutputGain (e);

    // The popup opens centred over the veil; the knob learns a continuous controller.
    ASSERT_TRUE (e.midiLearnPopup.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    EXPECT_TRUE (rig.processor->midiMessageProcessor.learnContinuous.load());
    EXPECT_FALSE (rig.processor->midiMessageProcessor.learnCommand.load());
    const auto H = 706.0f, h = 0.28f * H;
    EXPECT_TRUE (rectNear (floatBounds (e.midiLearnPopup), { 625.0f - 2.0f * h, 353.0f - h / 2.0f, 4.0f * h, h }));

    // The learning message moves nothing; the completion shows and stores the code.
    const auto gainBefore = rig.plainValue (OUTPUT_GAIN_ID);
    rig.play ({ cc (20, 100) });
    EXPECT_EQ (rig.plainValue (OUTPUT_GAIN_ID), gainBefore);
    ASSERT_TRUE (learnCompleted (e));

    EXPECT_EQ (menu.getCodeText(), "C20");
    EXPECT_TRUE (attributesOnDisk().contains ("output-gain=C20")) << attributesOnDisk().joinIntoString (" ");
    EXPECT_FALSE (menu.isVisible());

    // The popup and the veil wait for the timer, and go at its next tick.
    EXPECT_TRUE (e.midiLearnPopup.isVisible());
    e.tick();
    EXPECT_FALSE (e.midiLearnPopup.isVisible());
    EXPECT_FALSE (e.veil.isVisible());

    // Only once: a popup opened afterwards keeps its veil through the following ticks.
    e.openAbout();
    e.tick();
    EXPECT_TRUE (e.aboutWindow.isVisible());
    EXPECT_TRUE (e.veil.isVisible());
    e.onVeilClicked();

    // The controller now drives the knob's parameter.
    rig.play ({ cc (20, 127) });
    EXPECT_FLOAT_EQ (rig.processor->apvts.getParameter (OUTPUT_GAIN_ID)->getValue(), 1.0f);
}

TEST_F (MidiEditorManagerTest, SwitchesLearnTriggersAndKnobsOnlyControllers)
{
    struct Case
    {
        const char* id;
        juce::MidiMessage message;
        const char* code;
    };

    const Case cases[] = {
        { "stomp-on", cc (64, 127), "C64_127" },
        { "stomp-on", pc (5), "P5" },
        { "output-gain", cc (7, 30), "C7" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EditorRig rig;
        auto& e = rig.e();
        VanticMidiMenu menu ("stand-in menu");
        e.addChildComponent (menu);

        // A section's MIDI LEARN reaches the manager through the editor's wiring.
        e.bottomSection.midiLearnClicked (c.id, &menu);
        ASSERT_TRUE (e.midiLearnPopup.isVisible());

        rig.play ({ c.message });
        ASSERT_TRUE (learnCompleted (e));
        e.tick();

        EXPECT_EQ (menu.getCodeText(), c.code);
        EXPECT_TRUE (attributesOnDisk().contains (juce::String (c.id) + "=" + c.code));
        EXPECT_FALSE (e.midiLearnPopup.isVisible());
        e.removeChildComponent (&menu);
    }

    // An empty id, or one that names nothing, starts nothing.
    EditorRig rig;
    VanticMidiMenu menu ("stand-in menu");

    for (const auto* id : { "", "no-such-parameter" })
    {
        rig.e().bottomSection.midiLearnClicked (id, &menu);
        EXPECT_FALSE (rig.e().midiLearnPopup.isVisible()) << id;
        EXPECT_FALSE (rig.e().midiEditorManager.isLearning()) << id;
    }
}

TEST_F (MidiEditorManagerTest, AKnobLearningThroughAProgramChangeLetsItActAndKeepsWaiting)
{
    EditorRig rig;
    auto& e = rig.e();
    const juce::SharedResourcePointer<MidiMapManager> midiMap;
    midiMap->saveNewMidiCode (STOMP_ON.id, "P5");
    const auto stompBefore = rig.plainValue (STOMP_ON.id);

    auto& menu = startLearnOnOutputGain (e);
    rig.play ({ pc (5) });
    settle();
    e.tick();

    EXPECT_NE (rig.plainValue (STOMP_ON.id), stompBefore) << "the program change did its own action";
    EXPECT_TRUE (e.midiLearnPopup.isVisible());
    EXPECT_TRUE (rig.processor->midiMessageProcessor.learnContinuous.load());
    EXPECT_EQ (menu.getCodeText(), "---");

    rig.play ({ cc (21, 0) });
    ASSERT_TRUE (learnCompleted (e));
    EXPECT_EQ (menu.getCodeText(), "C21");
}

TEST_F (MidiEditorManagerTest, ClearCancelAndVeilEndTheLearnAndPinnedMenusStayShown)
{
    enum class End { clear,
                     cancel,
                     pressOnPopup,
                     veil };

    struct Case
    {
        const char* name;
        End end;
        bool pinned;
    };

    const Case cases[] = {
        { "CLEAR", End::clear, false },
        { "CLEAR pinned", End::clear, true },
        { "CANCEL", End::cancel, false },
        { "CANCEL pinned", End::cancel, true },
        { "press on the popup", End::pressOnPopup, false },
        { "veil", End::veil, false },
        { "veil pinned", End::veil, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeMapFile ("<Morvalden_MidiMap output-gain=\"C20\"/>");
        EditorRig rig;
        auto& e = rig.e();

        if (c.pinned)
            click (e.midiMapButton, leftButton);

        auto& menu = startLearnOnOutputGain (e);
        ASSERT_TRUE (e.midiLearnPopup.isVisible());
        EXPECT_EQ (menu.getCodeText(), "C20");

        switch (c.end)
        {
            case End::clear:
                click (e.midiLearnPopup.clearButton, leftButton);
                break;
            case End::cancel:
                click (e.midiLearnPopup.cancelButton, leftButton);
                break;
            case End::pressOnPopup:
                click (e.midiLearnPopup, leftButton);
                break;
            case End::veil:
                click (e.veil, leftButton);
                break;
        }

        EXPECT_FALSE (e.midiLearnPopup.isVisible());
        EXPECT_FALSE (e.veil.isVisible());
        EXPECT_FALSE (e.midiEditorManager.isLearning());
        EXPECT_EQ (menu.isVisible(), c.pinned);

        // A message after the end is no code for the learn: CLEAR unbound the controller,
        // the others left it bound.
        const auto cleared = c.end == End::clear;
        EXPECT_EQ (menu.getCodeText(), cleared ? "---" : "C20");
        EXPECT_TRUE (attributesOnDisk().contains (cleared ? "output-gain=" : "output-gain=C20"));
        rig.play ({ cc (20, 127) });
        settle();
        EXPECT_EQ (rig.processor->apvts.getParameter (OUTPUT_GAIN_ID)->getValue() > 0.999f, ! cleared);
        EXPECT_EQ (menu.getCodeText(), cleared ? "---" : "C20");
    }
}

TEST_F (MidiEditorManagerTest, TheMidiMapTogglePinsTheBottomBarsAndThePresetBarsMenus)
{
    EditorRig rig;
    auto& e = rig.e();
    std::vector<VanticMidiMenu*> menus { &e.previousPresetMidiMenu, &e.nextPresetMidiMenu, &e.currentPresetMidiMenu };

    for (auto* menu : e.bottomSection.getMidiMenus())
        menus.push_back (menu);

    click (e.midiMapButton, leftButton);
    ASSERT_TRUE (e.midiMapButton.getToggleState());

    for (auto* menu : menus)
    {
        EXPECT_TRUE (menu->isVisible()) << menu->getName();
        EXPECT_TRUE (menu->alwaysVisible) << menu->getName();

        // Pinned menus ignore their hide timer.
        menu->startHideTimer();
        menu->timerCallback();
        EXPECT_TRUE (menu->isVisible()) << menu->getName();
    }

    click (e.midiMapButton, leftButton);

    for (auto* menu : menus)
    {
        EXPECT_FALSE (menu->isVisible()) << menu->getName();
        EXPECT_FALSE (menu->alwaysVisible) << menu->getName();
    }
}

TEST_F (MidiEditorManagerTest, ClosingTheEditorMidLearnEndsTheLearn)
{
    // Closed while waiting, and closed after the audio thread reported a code that the
    // message thread had not taken yet: neither stores anything.
    for (const auto reported : { false, true })
    {
        SCOPED_TRACE (reported ? "code reported" : "waiting");
        miditest::mapFile().deleteFile();
        EditorRig rig;
        const juce::SharedResourcePointer<MidiMapManager> midiMap;
        midiMap->saveNewMidiCode (OUTPUT_GAIN_ID, "C20");

        startLearnOnOutputGain (rig.e());

        if (reported)
            rig.play ({ cc (30, 1) });

        rig.close();
        settle();

        EXPECT_FALSE (rig.processor->midiMessageProcessor.learnContinuous.load());
        EXPECT_FALSE (rig.processor->midiMessageProcessor.learnCommand.load());
        EXPECT_EQ (midiMap->getCodeStrFor (OUTPUT_GAIN_ID), "C20");
        EXPECT_EQ (midiMap->getParameterFor ("C30"), "");

        // Controller 20 moves its parameter again.
        rig.play ({ cc (20, 127) });
        EXPECT_FLOAT_EQ (rig.processor->apvts.getParameter (OUTPUT_GAIN_ID)->getValue(), 1.0f);

        // The next editor shows the binding and learns as before.
        rig.open();
        EXPECT_EQ (rig.e().bottomSection.outputGainMidiMenu.getCodeText(), "C20");
        startLearnOnOutputGain (rig.e());
        rig.play ({ cc (31, 1) });
        ASSERT_TRUE (learnCompleted (rig.e()));
        EXPECT_EQ (midiMap->getCodeStrFor (OUTPUT_GAIN_ID), "C31");
    }
}
