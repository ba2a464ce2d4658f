#include "tests/product/gui/ProductEditorTestSupport.h"

#include "tests/framework/midi/MidiTestSupport.h"
#include "tests/support/NoNewsFromTheNetwork.h"

using namespace producteditortest;
using namespace guitest;
using miditest::attributesOnDisk;
using miditest::cc;

// Before any test of this program opens an editor.
static testing::Environment* const noNewsFromTheNetwork = testing::AddGlobalTestEnvironment (new NoNewsFromTheNetwork);

namespace
{
    /** A prepared processor fed MIDI through its block road, with the product editor open. */
    struct LearningEditor
    {
        std::unique_ptr<miditest::MidiTestProcessor> processor
            = testhelpers::makeProcessorFor<miditest::MidiTestProcessor> (juce::AudioProcessor::wrapperType_VST3);
        OpenEditor editor = openEditor (*processor);
    };
}

class EditorMidiLearnTest : public miditest::MidiMapFileTest
{};

TEST_F (EditorMidiLearnTest, PanelControlsLearnFromTheirMenusAndThePopupClosesAtTheNextTick)
{
    struct Case
    {
        const char* name;
        std::function<juce::Component&(MorvaldenSubsection&)> control;
        std::function<VanticMidiMenu&(MorvaldenSubsection&)> menu;
        juce::String id;
        juce::MidiMessage learnt;
        const char* code;
        juce::MidiMessage mapped; // moves the parameter to its maximum once learnt
    };

    const Case cases[] = {
        { "gain knob", [] (MorvaldenSubsection& a) -> juce::Component& { return a.gainStack.knob; },
          [] (MorvaldenSubsection& a) -> VanticMidiMenu& { return a.gainStack.midiMenu; },
          STOMP_GAIN.id, cc (20, 100), "C20", cc (20, 127) },
        { "foot switch", [] (MorvaldenSubsection& a) -> juce::Component& { return a.powerStack.button; },
          [] (MorvaldenSubsection& a) -> VanticMidiMenu& { return a.powerStack.midiMenu; },
          STOMP_ON.id, cc (64, 127), "C64_127", cc (64, 127) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        miditest::mapFile().deleteFile();
        LearningEditor open;
        auto& e = *open.editor;
        auto& p = *open.processor;
        auto& amp = e.mainSection.morvaldenSubsection;
        auto& menu = c.menu (amp);

        // The foot switch starts the amp on: the mapped trigger has to switch it off.
        p.setPlainValue (c.id, c.id == STOMP_ON.id ? 1.0f : 5.0f);
        drainMessages();
        const auto before = p.plainValue (c.id);

        // A right click shows the control's menu and moves nothing; MIDI LEARN opens the
        // popup over the veil.
        click (c.control (amp), rightButton);
        ASSERT_TRUE (menu.isVisible());
        EXPECT_EQ (p.plainValue (c.id), before);
        click (menu.learnButton, leftButton);
        ASSERT_TRUE (e.midiLearnPopup.isVisible());
        EXPECT_TRUE (e.veil.isVisible());

        // The learning message moves nothing; the completion shows and stores the code.
        p.play ({ c.learnt });
        EXPECT_EQ (p.plainValue (c.id), before);
        ASSERT_TRUE (runUntil ([&e] { return ! e.midiEditorManager.isLearning(); }));
        EXPECT_EQ (menu.getCodeText(), c.code);
        EXPECT_TRUE (attributesOnDisk().contains (c.id + "=" + c.code)) << attributesOnDisk().joinIntoString (" ");
        EXPECT_FALSE (menu.isVisible());

        // Popup and veil go at the editor's next tick at the latest (its own timer may
        // already have ticked while the message loop ran above).
        e.timerCallback();
        EXPECT_FALSE (e.midiLearnPopup.isVisible());
        EXPECT_FALSE (e.veil.isVisible());

        // The code now drives the control's parameter, and the control follows.
        p.play ({ c.mapped });
        drainMessages();

        if (c.id == STOMP_ON.id)
        {
            EXPECT_EQ (p.plainValue (c.id), 0.0f);
            EXPECT_FALSE (amp.powerStack.button.getToggleState());
            EXPECT_FALSE (amp.powerLed.isOn);
        }
        else
        {
            EXPECT_FLOAT_EQ (p.normalisedValue (c.id), 1.0f);
            EXPECT_DOUBLE_EQ (amp.gainStack.knob.getValue(), amp.gainStack.knob.getMaximum());
        }
    }
}
