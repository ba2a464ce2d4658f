#include "tests/framework/gui/presets/PresetUiTestSupport.h"

#include "framework/state/PresetNames.h"

#include "tests/framework/midi/MidiTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"

#include <chrono>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

using namespace presettest;
using namespace statetest;
using guitest::click;
using guitest::leftButton;
using guitest::rightButton;

namespace
{
    /** A change made as a knob attachment makes it: a new undo transaction, then one gesture. */
    void turn (Processor& p, const juce::String& id, float value)
    {
        p.undoManager.beginNewTransaction();
        auto& param = parameter (p, id);
        param.beginChangeGesture();
        param.setValueNotifyingHost (param.convertTo0to1 (value));
        param.endChangeGesture();
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }

    const juce::StringArray inputSideIds { "mono-input", "gate-threshold", "input-gain", "input-transpose" };

    /** A file in the presets folder that is no preset: the parameter tree as plain XML text,
        without the binary form's header, as a user might write one by hand. */
    void writePlainXmlPreset()
    {
        ASSERT_TRUE (presetFolder().getChildFile ("Plain.xml").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS PresetName=\"Plain\"><PARAM id=\"output-gain\" value=\"-20\"/></PARAMETERS>\n"));
    }

    using testsupport::FileSizeLimit;

    /** The preset folder swapped for a plain file of the same name, and back when it goes. */
    class PresetFolderReplacedByAFile
    {
    public:
        PresetFolderReplacedByAFile()
        {
            applied = presetFolder().moveFileTo (away) && presetFolder().replaceWithText ("not a folder");
        }

        ~PresetFolderReplacedByAFile()
        {
            presetFolder().deleteFile();
            away.moveFileTo (presetFolder());
        }

        bool applied = false;

    private:
        const juce::File away { presetFolder().getSiblingFile ("Presets moved away") };
    };
}

/** Three user presets A, B and C on disk, a processor that has listed them, and a stand-in
    editor; the bar is opened by each test. */
class PresetManagerComponentTest : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        writePresetsAToC();

        processor = std::make_unique<Processor>();
        editor = std::make_unique<TestEditor> (*processor);
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
    }

    PluginPresetManagerComponent& openBar()
    {
        editor->openBar();
        settle();
        return *editor->bar;
    }

    StateAndPresetManager& manager() { return processor->presetManager; }

    /** The presets in the list's own order. */
    juce::StringArray listed() const { return processor->presetManager.getUserPresetList(); }

    static std::map<juce::String, float> valuesOf (const juce::String& name) { return presetValues (name[0] - 'A'); }

    /** Chooses a preset as a pick in the list's menu does: its id, with the list's change
        notification. */
    void choose (const juce::String& name)
    {
        editor->bar->presetList.setSelectedId (listed().indexOf (name) + 1);
        settle();
    }

    /** Loads another preset, then name again: name holds the saved output gain. */
    void expectPresetHolds (const juce::String& name, float outputGain)
    {
        choose (name == "A" ? "C" : "A");
        choose (name);
        EXPECT_EQ (manager().getCurrentPresetName(), name);
        EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), outputGain) << name;
    }

    /** Loads a preset and changes its output gain as a knob does, until the change is in the
        undo history and the bar's undo button is on. */
    testing::AssertionResult chooseAndChangeOutputGain (const juce::String& name, float outputGain)
    {
        choose (name);
        turn (*processor, "output-gain", outputGain);
        settle();
        flushParametersToUndoHistory (*processor);

        if (runUntil ([&] { return editor->bar->undoButton.isEnabled(); }))
            return testing::AssertionSuccess();

        return testing::AssertionFailure() << "undo never came on";
    }

    /** Marks the current preset modified, which enables SAVE. */
    void modify()
    {
        turn (*processor, "output-gain", 9.0f);
        settle();
    }

    std::unique_ptr<Processor> processor;
    std::unique_ptr<TestEditor> editor;
};

TEST_F (PresetManagerComponentTest, ListsTheUserPresetsInOneSubmenuWithIdsFromOne)
{
    auto& bar = openBar();
    ASSERT_EQ (listed().size(), 3);

    juce::PopupMenu::MenuItemIterator top (*bar.presetList.getRootMenu());
    ASSERT_TRUE (top.next());
    const auto& submenuItem = top.getItem();
    EXPECT_EQ (submenuItem.text, "User_category");
    ASSERT_NE (submenuItem.subMenu, nullptr);
    EXPECT_FALSE (top.next()) << "one submenu only";

    juce::StringArray names;
    juce::PopupMenu::MenuItemIterator items (*submenuItem.subMenu);

    for (int id = 1; items.next(); ++id)
    {
        EXPECT_EQ (items.getItem().itemID, id);
        EXPECT_TRUE (items.getItem().isEnabled);
        names.add (items.getItem().text);
    }

    EXPECT_EQ (names, listed());
    EXPECT_EQ (bar.presetList.getNumItems(), 3);
    EXPECT_EQ (bar.presetList.getSelectedId(), 0);
    EXPECT_EQ (bar.getCurrentPresetName(), "Default");
    EXPECT_FALSE (bar.deleteButton.isEnabled());
    EXPECT_FALSE (bar.saveButton.isEnabled());
}

TEST_F (PresetManagerComponentTest, WithoutPresetsTheListHasOneEmptySubmenuAndStepsDoNothing)
{
    editor.reset();
    processor.reset();
    presetFolder().deleteRecursively();
    presetFolder().createDirectory();
    processor = std::make_unique<Processor>();
    editor = std::make_unique<TestEditor> (*processor);

    auto& bar = openBar();
    juce::PopupMenu::MenuItemIterator top (*bar.presetList.getRootMenu());
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "User");
    ASSERT_NE (top.getItem().subMenu, nullptr);
    EXPECT_EQ (top.getItem().subMenu->getNumItems(), 0);
    EXPECT_EQ (bar.presetList.getNumItems(), 0);
    EXPECT_EQ (bar.getCurrentPresetName(), "Default");

    // Nothing to step to: the buttons stay usable.
    click (bar.nextButton, leftButton);
    click (bar.previousButton, leftButton);
    EXPECT_TRUE (bar.nextButton.isEnabled());
    EXPECT_TRUE (bar.previousButton.isEnabled());
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
}

TEST_F (PresetManagerComponentTest, StepsWrapOverTheListsOwnOrder)
{
    auto& bar = openBar();
    const auto names = listed();
    ASSERT_EQ (names.size(), 3);

    enum class Start { item,
                       modifiedItem,
                       unknownText };
    struct Case
    {
        Start start;
        int index;
        bool next;
        int expected;
    };

    const Case cases[] = {
        { Start::item, 0, true, 1 },  // next from the first
        { Start::item, 2, true, 0 },  // next wraps from the last to the first
        { Start::item, 0, false, 2 }, // previous wraps from the first to the last
        { Start::item, 2, false, 1 },
        { Start::modifiedItem, 1, true, 2 }, // a modified name steps from its unmarked item
        { Start::modifiedItem, 1, false, 0 },
        { Start::modifiedItem, 2, true, 0 },
        { Start::unknownText, 0, true, 0 },  // a name that is no item: next gives the first
        { Start::unknownText, 0, false, 2 }, // and previous the last
    };

    for (const auto& c : cases)
    {
        const auto label = juce::String ((int) c.start) + " " + juce::String (c.index) + (c.next ? " next" : " previous");

        switch (c.start)
        {
            case Start::item:
                choose (names[c.index]);
                break;
            case Start::modifiedItem:
                choose (names[c.index]);
                turn (*processor, "output-gain", 5.0f);
                settle();
                ASSERT_EQ (bar.getCurrentPresetName(), names[c.index] + "*");
                break;
            case Start::unknownText:
                // As the list shows "Default", or a restored name that no file has.
                bar.presetList.setText ("Not a preset", juce::dontSendNotification);
                settle();
                ASSERT_EQ (bar.presetList.getSelectedId(), 0);
                break;
        }

        click (c.next ? bar.nextButton : bar.previousButton, leftButton);

        // Both buttons wait for the end of the load.
        EXPECT_FALSE (bar.nextButton.isEnabled()) << label;
        EXPECT_FALSE (bar.previousButton.isEnabled()) << label;

        settle();
        EXPECT_EQ (bar.getCurrentPresetName(), names[c.expected]) << label;
        EXPECT_EQ (manager().getCurrentPresetName(), names[c.expected]) << label;
        EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), valuesOf (names[c.expected]).at ("output-gain")) << label;
        EXPECT_TRUE (bar.nextButton.isEnabled()) << label;
        EXPECT_TRUE (bar.previousButton.isEnabled()) << label;
    }
}

TEST_F (PresetManagerComponentTest, AStepPassesOverAPresetWhoseFileIsGone)
{
    auto& bar = openBar();
    const auto names = listed();
    choose (names[0]);

    ASSERT_TRUE (presetFolder().getChildFile (names[1] + ".xml").deleteFile());
    click (bar.nextButton, leftButton);
    settle();

    EXPECT_EQ (bar.getCurrentPresetName(), names[2]);
    EXPECT_EQ (manager().getCurrentPresetName(), names[2]);
    EXPECT_TRUE (bar.nextButton.isEnabled());

    // With no file left to load, the list shows the preset that is still current, and the
    // buttons are usable again at once.
    for (const auto& name : names)
        presetFolder().getChildFile (name + ".xml").deleteFile();

    click (bar.nextButton, leftButton);
    EXPECT_EQ (bar.getCurrentPresetName(), names[2]);
    EXPECT_TRUE (bar.nextButton.isEnabled());
    EXPECT_TRUE (bar.previousButton.isEnabled());
    EXPECT_TRUE (bar.loadRefusalLine.isVisible());
    EXPECT_EQ (bar.loadRefusalLine.getText(), juce::String (PresetManagerComponent::presetCannotBeRead));
}

TEST_F (PresetManagerComponentTest, APresetThatCannotBeReadIsNeverShownAsLoaded)
{
    auto& bar = openBar();
    writePlainXmlPreset();
    auto other = std::make_unique<Processor>(); // a scan lists the new file in every instance
    settle();
    const auto names = listed();
    ASSERT_EQ (names.size(), 4);
    ASSERT_FALSE (bar.loadRefusalLine.isVisible());

    // Picked in the list, with the current preset marked and unmarked: the preset, its name,
    // its mark and the sound stay as they were, and the line under the bar says why.
    for (const auto modified : { true, false })
    {
        SCOPED_TRACE (modified ? "B modified" : "B");
        choose ("B");

        if (modified)
            modify();

        const auto before = snapshot (*processor);
        const auto shown = juce::String (modified ? "B*" : "B");
        choose ("Plain");

        EXPECT_EQ (bar.getCurrentPresetName(), shown);
        EXPECT_EQ (manager().getCurrentPresetName(), shown);
        EXPECT_EQ (snapshot (*processor), before);
        EXPECT_EQ (bar.saveButton.isEnabled(), modified);
        EXPECT_TRUE (bar.deleteButton.isEnabled());
        EXPECT_TRUE (bar.loadRefusalLine.isVisible());
        EXPECT_EQ (bar.loadRefusalLine.getParentComponent(), editor.get());
        EXPECT_EQ (bar.loadRefusalLine.getText(), juce::String (PresetManagerComponent::presetCannotBeRead));

        // SAVE offers the preset that is current, so it is the one written over.
        if (modified)
        {
            click (bar.saveButton, leftButton);
            ASSERT_NE (bar.savePopup.getComponent(), nullptr);
            EXPECT_EQ (bar.savePopup->nameEditor.getText(), "B");
            EXPECT_FALSE (bar.loadRefusalLine.isVisible()) << "a popup takes the line away";
            editor->onVeilClicked();
        }
    }

    // A step passes over it to the next preset that loads, and says so.
    const auto plainAt = names.indexOf ("Plain");
    const auto before = names[(plainAt + 3) % 4], after = names[(plainAt + 1) % 4];

    for (const auto next : { true, false })
    {
        SCOPED_TRACE (next ? "next" : "previous");
        choose (next ? after : before);
        choose (next ? before : after);
        EXPECT_FALSE (bar.loadRefusalLine.isVisible()) << "a load takes the line away";

        click (next ? bar.nextButton : bar.previousButton, leftButton);
        settle();

        const auto landed = next ? after : before;
        EXPECT_EQ (bar.getCurrentPresetName(), landed);
        EXPECT_EQ (manager().getCurrentPresetName(), landed);
        EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), valuesOf (landed).at ("output-gain"));
        EXPECT_TRUE (bar.loadRefusalLine.isVisible());
        EXPECT_EQ (bar.loadRefusalLine.getText(), PresetManagerComponent::describePassedOver (1));
    }

    // A change of the sound takes the line away.
    modify();
    EXPECT_FALSE (bar.loadRefusalLine.isVisible());
}

TEST_F (PresetManagerComponentTest, AStepSaysHowManyPresetsItPassedOver)
{
    // Between B and C in the list: two files that are no presets.
    for (const auto* name : { "Ba", "Bb" })
        ASSERT_TRUE (presetFolder().getChildFile (juce::String (name) + ".xml").replaceWithText ("not a preset"));

    auto& bar = openBar();
    auto other = std::make_unique<Processor>(); // a scan lists the new files in every instance
    settle();
    ASSERT_EQ (listed(), juce::StringArray ("A", "B", "Ba", "Bb", "C"));

    choose ("B");
    click (bar.nextButton, leftButton);
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "C");
    EXPECT_EQ (bar.loadRefusalLine.getText(), "Passed over 2 presets that cannot be read");

    click (bar.previousButton, leftButton);
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "B");
    EXPECT_EQ (bar.loadRefusalLine.getText(), "Passed over 2 presets that cannot be read");

    // With Bb a preset again, one is passed over.
    writePresetFile ("Bb", presetValues (1));
    click (bar.nextButton, leftButton);
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "Bb");
    EXPECT_EQ (bar.loadRefusalLine.getText(), "Passed over a preset that cannot be read");
}

TEST_F (PresetManagerComponentTest, AStepPassesOverTensOfThousandsOfPresetsThatCannotBeReadInBoundedTime)
{
    // Between B and C in the list: 40,000 files that are no presets. A step reads each once;
    // finding an item or a file by its name must not take a pass over the whole list each
    // time, or the step freezes the window for the square of their number.
    constexpr int unreadable = 40000;
    const juce::MemoryBlock garbage ("not a preset", 12);

    for (int i = 0; i < unreadable; ++i)
        ASSERT_TRUE (writeFileNamedByBytes ("Bx" + std::to_string (i) + ".xml", garbage));

    auto& bar = openBar();
    auto other = std::make_unique<Processor>(); // a scan lists the new files in every instance
    settle();
    ASSERT_EQ (listed().size(), unreadable + 3);

    for (const auto next : { true, false })
    {
        SCOPED_TRACE (next ? "next" : "previous");
        choose (next ? "B" : "C");

        const auto start = std::chrono::steady_clock::now();
        click (next ? bar.nextButton : bar.previousButton, leftButton);
        const auto took = std::chrono::steady_clock::now() - start;
        settle();

        EXPECT_EQ (manager().getCurrentPresetName(), next ? "C" : "B");
        EXPECT_EQ (bar.loadRefusalLine.getText(), PresetManagerComponent::describePassedOver (unreadable));
        EXPECT_LT (took, std::chrono::seconds (5)) << "a few hundred milliseconds in a Release build";
    }
}

TEST_F (PresetManagerComponentTest, PreviousAndNextFollowTheNamesIgnoringCaseWithNumbersByValue)
{
    // Beside A, B and C, presets whose order by the bytes of their names, or as the file
    // system returns them, is another.
    for (const auto* name : { "Lead 10", "a2", "lead 3", "Lead 2", "b1" })
        ASSERT_TRUE (writeFileNamedByBytes (std::string (name) + ".xml", presetFileData (name, { { "cab-mix", 0.05f * (float) std::strlen (name) } })));

    auto& bar = openBar();
    auto other = std::make_unique<Processor>(); // a scan lists the new files in every instance
    settle();

    const juce::StringArray inOrder { "A", "a2", "B", "b1", "C", "Lead 2", "lead 3", "Lead 10" };
    EXPECT_EQ (listed(), inOrder);
    EXPECT_EQ (other->presetManager.getUserPresetList(), inOrder);

    juce::StringArray items;
    for (int i = 0; i < bar.presetList.getNumItems(); ++i)
        items.add (bar.presetList.getItemText (i));
    EXPECT_EQ (items, inOrder);

    // From "Default", next walks the list and wraps; previous walks back.
    juce::StringArray forwards, backwards;

    for (int i = 0; i <= inOrder.size(); ++i)
    {
        click (bar.nextButton, leftButton);
        settle();
        forwards.add (bar.getCurrentPresetName());
        EXPECT_EQ (manager().getCurrentPresetName(), forwards.strings.getLast());
    }

    for (int i = 0; i <= inOrder.size(); ++i)
    {
        click (bar.previousButton, leftButton);
        settle();
        backwards.add (bar.getCurrentPresetName());
    }

    EXPECT_EQ (forwards, juce::StringArray ("A", "a2", "B", "b1", "C", "Lead 2", "lead 3", "Lead 10", "A"));
    EXPECT_EQ (backwards, juce::StringArray ("Lead 10", "lead 3", "Lead 2", "C", "b1", "B", "a2", "A", "Lead 10"));
    EXPECT_NEAR (plain (*processor, "cab-mix"), 0.05f * 7.0f, 1e-4f) << "Lead 10's own values";
}

TEST_F (PresetManagerComponentTest, NamesFromTheFolderAreShownWithPlaceholdersAndLoadFromTheirOwnFiles)
{
    // Files named by other programs: each is listed under its name, shown with visible
    // placeholders, and loads its own values, the one whose name is not UTF-8 included.
    struct Case
    {
        std::string fileName;
        juce::String drawn;
        float outputGain;
    };
    const Case cases[] = {
        { "rtl\xe2\x80\xaelmx.exe.xml", "RTL<U+202E>LMX.EXE", -1.0f },
        { "esc\x1b[31mred.xml", "ESC<U+001B>[31MRED", -2.0f },
        { "two\nlines.xml", "TWO<U+000A>LINES", -3.0f },
        { "bad\xf8\xf8utf8.xml", "BAD<U+FFFD><U+FFFD>UTF8", -4.0f },
    };

    for (const auto& c : cases)
        ASSERT_TRUE (writeFileNamedByBytes (c.fileName, presetFileData ("stored", { { "output-gain", c.outputGain } })));

    auto& bar = openBar();
    auto other = std::make_unique<Processor>(); // a scan lists the new files in every instance
    settle();
    ASSERT_EQ (listed().size(), 3 + 4);

    // The list as drawn: the same pixels as a list showing the placeholders as text.
    const auto drawnAs = [this, &bar] (const juce::String& text) {
        PresetListComboBox box ("presets");
        box.setLookAndFeel (&bar.presetListLookAndFeel);
        box.setBounds (bar.presetList.getLocalBounds());
        box.addItem (text, 1);
        box.setSelectedId (1, juce::dontSendNotification);
        auto image = guitest::snapshot (box);
        box.setLookAndFeel (nullptr);
        return image;
    };

    const auto samePixels = [] (const juce::Image& a, const juce::Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return a.getBounds() == b.getBounds();
    };

    for (const auto& c : cases)
    {
        const auto name = PresetNames::fromFileNameBytes (c.fileName.data(), c.fileName.size() - 4);
        SCOPED_TRACE (c.drawn);
        ASSERT_TRUE (listed().contains (name));

        choose (name);
        EXPECT_EQ (manager().getCurrentPresetName(), name);
        EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), c.outputGain);
        EXPECT_TRUE (bar.deleteButton.isEnabled());
        EXPECT_TRUE (samePixels (guitest::snapshot (bar.presetList), drawnAs (c.drawn)));

        // SAVE does not offer such a name: the field would show it as it stands, and a
        // placeholder would become a file's name.
        modify();
        click (bar.saveButton, leftButton);
        ASSERT_NE (bar.savePopup.getComponent(), nullptr);
        EXPECT_EQ (bar.savePopup->nameEditor.getText(), "");
        EXPECT_FALSE (bar.savePopup->saveButton.isEnabled());
        editor->onVeilClicked();
    }

    // Nothing in the folder changed.
    for (const auto& c : cases)
        EXPECT_TRUE (existsInPresetFolder (c.fileName)) << c.drawn;
}

TEST_F (PresetManagerComponentTest, ChoosingAPresetLoadsItsValuesAndLeavesTheInputSideAlone)
{
    auto& bar = openBar();
    const std::map<juce::String, float> inputSide { { "mono-input", 1.0f }, { "gate-threshold", -70.0f }, { "input-gain", -4.0f }, { "input-transpose", -3.0f } };
    setAll (*processor, inputSide);
    settle();

    choose ("B");

    EXPECT_EQ (manager().getCurrentPresetName(), "B");
    EXPECT_EQ (bar.getCurrentPresetName(), "B");

    for (const auto& [id, value] : valuesOf ("B"))
    {
        if (inputSideIds.contains (id))
            EXPECT_FLOAT_EQ (plain (*processor, id), inputSide.at (id)) << id;
        else
            EXPECT_FLOAT_EQ (plain (*processor, id), value) << id;
    }

    EXPECT_FALSE (bar.saveButton.isEnabled());
    EXPECT_TRUE (bar.deleteButton.isEnabled());
    EXPECT_GT (editor->uiUpdates, 0);
}

TEST_F (PresetManagerComponentTest, TurningAMarkingParameterMarksTheNameAndUndoRestoresIt)
{
    auto& bar = openBar();
    choose ("B");
    ASSERT_FALSE (bar.undoButton.isEnabled());

    turn (*processor, "output-gain", 7.0f);
    EXPECT_EQ (bar.getCurrentPresetName(), "B") << "the name follows once the message loop runs";

    settle();
    EXPECT_EQ (bar.getCurrentPresetName(), "B*");
    EXPECT_TRUE (bar.saveButton.isEnabled());

    // The tree records the change in the undo history on its timer; undo follows it.
    EXPECT_TRUE (runUntil ([&] { return bar.undoButton.isEnabled(); }));
    EXPECT_FALSE (bar.redoButton.isEnabled());

    const auto updatesBefore = editor->uiUpdates;
    bar.undoClicked();
    EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), valuesOf ("B").at ("output-gain"));
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_TRUE (bar.redoButton.isEnabled());
    EXPECT_EQ (editor->uiUpdates, updatesBefore + 1);

    // The undone value counts as a change of the preset, which must not light undo again.
    settle();
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_TRUE (bar.redoButton.isEnabled());
    EXPECT_EQ (bar.getCurrentPresetName(), "B*");

    bar.redoClicked();
    EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), 7.0f);
    EXPECT_TRUE (bar.undoButton.isEnabled());
    EXPECT_FALSE (bar.redoButton.isEnabled());

    // An amp-panel knob marks the preset like any control that shapes the sound, so the
    // change can be saved.
    choose ("C");
    ASSERT_FALSE (bar.saveButton.isEnabled());
    turn (*processor, "morvalden-gain", 9.5f);
    settle();
    EXPECT_EQ (bar.getCurrentPresetName(), "C*");
    EXPECT_TRUE (bar.saveButton.isEnabled());
}

TEST_F (PresetManagerComponentTest, OpeningTheBarShowsTheCurrentPresetAndLoadsNothing)
{
    // Sessions as a host restores them before the editor opens, each with the amp's gain at
    // 9, away from every preset file: opening the bar never changes the sound, whether the
    // preset is marked or not (an earlier version saved unmarked presets whose amp knobs had
    // been turned). Delete is on exactly when the current preset has a file.
    struct Case
    {
        const char* preset;
        bool marked;
        bool deletable;
    };

    const Case cases[] = { { "B", false, true }, { "B", true, true }, { "Gone", false, false } };

    for (const auto& c : cases)
    {
        const auto shown = juce::String (c.preset) + (c.marked ? "*" : "");
        SCOPED_TRACE (shown);

        juce::MemoryBlock session;
        {
            Processor saving;
            setPlain (saving, "morvalden-gain", 9.0f);
            auto xml = xmlOf (hostState (saving));
            ASSERT_NE (xml, nullptr);
            xml->setAttribute ("PresetName", c.preset);
            xml->setAttribute ("presetWasModified", c.marked ? 1 : 0);
            juce::AudioProcessor::copyXmlToBinary (*xml, session);
        }

        editor.reset();
        processor = std::make_unique<Processor>();
        ASSERT_TRUE (setHostState (*processor, session));
        editor = std::make_unique<TestEditor> (*processor);

        auto& bar = openBar();
        EXPECT_FLOAT_EQ (plain (*processor, "morvalden-gain"), 9.0f);
        EXPECT_EQ (manager().getCurrentPresetName(), shown);
        EXPECT_EQ (bar.getCurrentPresetName(), shown);
        EXPECT_EQ (bar.saveButton.isEnabled(), c.marked);
        EXPECT_EQ (bar.deleteButton.isEnabled(), c.deletable);
        EXPECT_FALSE (bar.undoButton.isEnabled());

        // The editor closed and opened again: still nothing loaded.
        editor->bar.reset();
        auto& reopened = openBar();
        EXPECT_FLOAT_EQ (plain (*processor, "morvalden-gain"), 9.0f);
        EXPECT_EQ (reopened.getCurrentPresetName(), shown);
        EXPECT_EQ (reopened.deleteButton.isEnabled(), c.deletable);
    }
}

TEST_F (PresetManagerComponentTest, TheModifiedDefaultCannotBeDeletedInTheSessionAfterAReopenOrASessionRestore)
{
    // "Default*" is still the state without a preset: modifying it changes the sound only.
    auto& bar = openBar();
    ASSERT_EQ (bar.getCurrentPresetName(), "Default");
    modify();
    ASSERT_EQ (bar.getCurrentPresetName(), "Default*");
    EXPECT_FALSE (bar.deleteButton.isEnabled());
    EXPECT_TRUE (manager().isStockPresetSelected (manager().getCurrentPresetName()));

    // The editor closed and opened again.
    editor->bar.reset();
    auto& reopened = openBar();
    ASSERT_EQ (reopened.getCurrentPresetName(), "Default*");
    EXPECT_FALSE (reopened.deleteButton.isEnabled());

    // The host restores the session into a new instance, whose editor then opens.
    const auto session = hostState (*processor);
    editor.reset();
    processor = std::make_unique<Processor>();
    ASSERT_TRUE (setHostState (*processor, session));
    ASSERT_EQ (manager().getCurrentPresetName(), "Default*");
    editor = std::make_unique<TestEditor> (*processor);

    auto& restored = openBar();
    EXPECT_EQ (restored.getCurrentPresetName(), "Default*");
    EXPECT_FALSE (restored.deleteButton.isEnabled());
    EXPECT_TRUE (restored.saveButton.isEnabled());

    // Nor does the manager delete anything for it.
    EXPECT_FALSE (manager().deletePreset());
    EXPECT_EQ (listed().size(), 3);
}

TEST_F (PresetManagerComponentTest, ADeleteTheManagerRefusesLeavesThePopupTheHistoryAndTheButtons)
{
    auto& bar = openBar();
    ASSERT_TRUE (chooseAndChangeOutputGain ("B", 8.0f));

    click (bar.deleteButton, leftButton);
    ASSERT_NE (bar.deletePopup.getComponent(), nullptr);

    // B's file cannot be deleted: something else has put a folder with content in its place.
    const auto file = presetFolder().getChildFile ("B.xml");
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.getChildFile ("kept").create().wasOk());

    const auto buttonsBefore = std::vector<bool> { bar.saveButton.isEnabled(), bar.deleteButton.isEnabled(),
                                                   bar.undoButton.isEnabled(), bar.redoButton.isEnabled() };
    click (bar.deletePopup->deleteButton, leftButton);
    settle();

    EXPECT_TRUE (file.isDirectory());
    ASSERT_NE (bar.deletePopup.getComponent(), nullptr) << "the popup stays open";
    EXPECT_TRUE (bar.deletePopupOpen);

    // It says why, on one line between its title and its buttons.
    auto& popup = *bar.deletePopup;
    EXPECT_TRUE (popup.refusalLine.isVisible());
    EXPECT_EQ (popup.refusalLine.getText(), "The preset file could not be deleted");
    EXPECT_GE (popup.refusalLine.getBoundsInParent().getY(), popup.title.getBoundsInParent().getBottom());
    EXPECT_LE (popup.refusalLine.getBoundsInParent().getBottom(), popup.deleteButton.getBoundsInParent().getY());
    EXPECT_TRUE (editor->veil.isVisible());
    EXPECT_EQ (editor->closed, 0);
    EXPECT_EQ ((std::vector<bool> { bar.saveButton.isEnabled(), bar.deleteButton.isEnabled(),
                                    bar.undoButton.isEnabled(), bar.redoButton.isEnabled() }),
               buttonsBefore);
    EXPECT_TRUE (processor->undoManager.canUndo());
    EXPECT_EQ (bar.getCurrentPresetName(), "B*");
    EXPECT_EQ (listed().size(), 3);

    // CANCEL then closes it.
    click (bar.deletePopup->cancelButton, leftButton);
    EXPECT_EQ (bar.deletePopup.getComponent(), nullptr);
    EXPECT_FALSE (editor->veil.isVisible());

    file.deleteRecursively();
}

TEST_F (PresetManagerComponentTest, AListChangedElsewhereLeavesTheSoundAndTheMarkAsTheyAre)
{
    auto& bar = openBar();
    choose ("B");

    // Another program rewrites B's file, and another instance finds a new file when it scans
    // the folder: every instance's list follows, and B is not loaded again.
    writePresetFile ("B", presetValues (2));
    writePresetFile ("D", presetValues (0));
    auto other = std::make_unique<Processor>();
    settle();
    EXPECT_EQ (bar.presetList.getNumItems(), 4);
    EXPECT_EQ (bar.getCurrentPresetName(), "B");
    EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), valuesOf ("B").at ("output-gain")) << "B is not loaded again";

    // A modified preset stays savable.
    modify();
    writePresetFile ("E", presetValues (1));
    other = std::make_unique<Processor>();
    settle();
    EXPECT_EQ (bar.presetList.getNumItems(), 5);
    EXPECT_EQ (bar.getCurrentPresetName(), "B*");
    EXPECT_TRUE (bar.saveButton.isEnabled());
    EXPECT_TRUE (bar.deleteButton.isEnabled());
}

TEST_F (PresetManagerComponentTest, SavingANewNameAddsAFileAndAnEntry)
{
    auto& bar = openBar();
    ASSERT_TRUE (chooseAndChangeOutputGain ("B", 8.0f));

    click (bar.saveButton, leftButton);
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    auto& field = bar.savePopup->nameEditor;
    EXPECT_EQ (field.getText(), "B") << "the name without its mark";
    EXPECT_TRUE (bar.savePopupOpen);
    EXPECT_TRUE (editor->veil.isVisible());
    EXPECT_EQ (bar.savePopup->getParentComponent(), editor.get());
    settle();
    EXPECT_TRUE (bar.savePopup->saveButton.isEnabled());

    clearByKeyboard (field);
    settle();
    EXPECT_FALSE (bar.savePopup->saveButton.isEnabled());
    typeInto (field, "Lead Tone");
    settle();
    ASSERT_TRUE (bar.savePopup->saveButton.isEnabled());

    click (bar.savePopup->saveButton, leftButton);

    EXPECT_EQ (bar.savePopup.getComponent(), nullptr);
    EXPECT_EQ (editor->countChildren<SaveComponent>(), 0);
    EXPECT_FALSE (bar.savePopupOpen);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_EQ (editor->closed, 1);

    EXPECT_TRUE (presetFolder().getChildFile ("Lead Tone.xml").existsAsFile());
    EXPECT_EQ (listed().size(), 4);
    EXPECT_TRUE (listed().contains ("Lead Tone"));
    EXPECT_EQ (bar.presetList.getNumItems(), 4);
    EXPECT_EQ (bar.getCurrentPresetName(), "Lead Tone");
    EXPECT_EQ (manager().getCurrentPresetName(), "Lead Tone");
    EXPECT_FALSE (bar.saveButton.isEnabled());
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_FALSE (bar.redoButton.isEnabled());
    EXPECT_FALSE (manager().ignoreParameterChanges.load());

    settle();
    EXPECT_EQ (bar.getCurrentPresetName(), "Lead Tone");
    EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), 8.0f);
    EXPECT_FALSE (bar.undoButton.isEnabled()) << "undo stays off until the next change";

    expectPresetHolds ("Lead Tone", 8.0f);
}

TEST_F (PresetManagerComponentTest, SavingAnExistingNameOverwritesItInPlace)
{
    auto& bar = openBar();
    choose ("B");
    const auto namesBefore = listed();
    const auto before = bytesOf (presetFolder().getChildFile ("B.xml"));
    modify();

    // Return in the field saves, as SAVE does.
    click (bar.saveButton, leftButton);
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    pressReturn (bar.savePopup->nameEditor);
    settle();

    EXPECT_EQ (bar.savePopup.getComponent(), nullptr);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_NE (bytesOf (presetFolder().getChildFile ("B.xml")), before);
    EXPECT_EQ (listed(), namesBefore) << "one entry, in its place";
    EXPECT_EQ (bar.presetList.getNumItems(), 3);
    EXPECT_EQ (bar.getCurrentPresetName(), "B");
    EXPECT_EQ (manager().getCurrentPresetName(), "B");
    expectPresetHolds ("B", 9.0f);
}

TEST_F (PresetManagerComponentTest, ARefusedNameWritesNothingAndKeepsThePopupOpen)
{
    auto& bar = openBar();
    choose ("B");
    modify();

    const auto mapFile = StateFiles::getProductDocumentsFolder().getChildFile ("MidiMap.xml");
    ASSERT_TRUE (mapFile.existsAsFile());
    const auto mapBefore = bytesOf (mapFile);
    const auto presetsBefore = filesInPresetFolder();

    click (bar.saveButton, leftButton);
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    clearByKeyboard (bar.savePopup->nameEditor);
    typeInto (bar.savePopup->nameEditor, "../MidiMap");
    settle();
    click (bar.savePopup->saveButton, leftButton);
    settle();

    EXPECT_EQ (bytesOf (mapFile), mapBefore);
    EXPECT_EQ (filesInPresetFolder(), presetsBefore);
    EXPECT_EQ (listed().size(), 3);

    // Nothing was saved: the sound still differs from B, and the name can be corrected.
    EXPECT_EQ (manager().getCurrentPresetName(), "B*");
    EXPECT_EQ (bar.getCurrentPresetName(), "B*");
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    EXPECT_TRUE (bar.savePopupOpen);
    EXPECT_TRUE (editor->veil.isVisible());
    EXPECT_FALSE (manager().ignoreParameterChanges.load());

    // CANCEL saves nothing and takes the popup and the veil away.
    click (bar.savePopup->cancelButton, leftButton);
    EXPECT_EQ (bar.savePopup.getComponent(), nullptr);
    EXPECT_EQ (editor->countChildren<SaveComponent>(), 0);
    EXPECT_FALSE (bar.savePopupOpen);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_EQ (filesInPresetFolder(), presetsBefore);
    EXPECT_EQ (manager().getCurrentPresetName(), "B*");
}

TEST_F (PresetManagerComponentTest, ASaveThatCannotBeWrittenSaysWhyAndKeepsThePresetAndThePopup)
{
    auto& bar = openBar();
    choose ("B");
    modify();
    const auto file = presetFolder().getChildFile ("B.xml");
    const auto before = bytesOf (file);
    const auto filesBefore = filesInPresetFolder();

    enum class Trouble { nothingFits,
                         fillsUpDuringTheWrite,
                         folderIsAFile };

    struct Case
    {
        const char* what;
        Trouble trouble;
        const char* name;
        const char* line;
    };

    const Case cases[] = {
        { "a full disk", Trouble::nothingFits, "B", "There is no room left on the disk" },
        { "a disk that fills up during the write", Trouble::fillsUpDuringTheWrite, "B", "There is no room left on the disk" },
        { "the preset folder replaced by a file", Trouble::folderIsAFile, "Lead", "The preset folder cannot be written" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        click (bar.saveButton, leftButton);
        ASSERT_NE (bar.savePopup.getComponent(), nullptr);
        auto& popup = *bar.savePopup;
        popup.nameEditor.setText (c.name, true);
        settle();
        ASSERT_FALSE (popup.refusalLine.isVisible());

        {
            std::optional<FileSizeLimit> limit;
            std::optional<PresetFolderReplacedByAFile> replaced;

            if (c.trouble == Trouble::folderIsAFile)
            {
                ASSERT_TRUE (replaced.emplace().applied);
            }
            else
            {
                ASSERT_TRUE (limit.emplace (c.trouble == Trouble::nothingFits ? 0 : 100).applied);
            }

            click (popup.saveButton, leftButton);
        }

        settle();

        // Nothing written: the popup stays open and says why, the preset stays as it was.
        ASSERT_EQ (bar.savePopup.getComponent(), &popup);
        EXPECT_TRUE (popup.refusalLine.isVisible());
        EXPECT_EQ (popup.refusalLine.getText(), c.line);
        EXPECT_TRUE (editor->veil.isVisible());
        EXPECT_EQ (bytesOf (file), before);
        EXPECT_EQ (filesInPresetFolder(), filesBefore) << "no temporary file left behind";
        EXPECT_EQ (listed().size(), 3);
        EXPECT_EQ (manager().getCurrentPresetName(), "B*");
        EXPECT_EQ (bar.getCurrentPresetName(), "B*");
        EXPECT_TRUE (bar.saveButton.isEnabled());
        EXPECT_FALSE (manager().ignoreParameterChanges.load());

        click (popup.cancelButton, leftButton);
        ASSERT_EQ (bar.savePopup.getComponent(), nullptr);
    }

    // With room again, the same save writes the file.
    click (bar.saveButton, leftButton);
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    click (bar.savePopup->saveButton, leftButton);
    settle();
    EXPECT_EQ (bar.savePopup.getComponent(), nullptr);
    EXPECT_NE (bytesOf (file), before);
    expectPresetHolds ("B", 9.0f);
}

TEST_F (PresetManagerComponentTest, AReadOnlyPresetFolderIsNamedWhenSavingOrDeleting)
{
    auto& bar = openBar();
    choose ("B");
    modify();

    const testsupport::ReadOnlyFolder readOnly (presetFolder().getFullPathName().toStdString());

    if (! readOnly.applied)
        GTEST_SKIP() << "the preset folder could not be made read-only: " << readOnly.whyNot;

    click (bar.saveButton, leftButton);
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    click (bar.savePopup->saveButton, leftButton);
    settle();
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    EXPECT_EQ (bar.savePopup->refusalLine.getText(), "The preset folder cannot be written");
    click (bar.savePopup->cancelButton, leftButton);

    click (bar.deleteButton, leftButton);
    ASSERT_NE (bar.deletePopup.getComponent(), nullptr);
    click (bar.deletePopup->deleteButton, leftButton);
    settle();
    ASSERT_NE (bar.deletePopup.getComponent(), nullptr);
    EXPECT_TRUE (bar.deletePopup->refusalLine.isVisible());
    EXPECT_EQ (bar.deletePopup->refusalLine.getText(), "The preset folder cannot be written");
    EXPECT_TRUE (presetFolder().getChildFile ("B.xml").existsAsFile());
    click (bar.deletePopup->cancelButton, leftButton);
}

TEST_F (PresetManagerComponentTest, ReturnInAnEmptyFieldDoesNothing)
{
    auto& bar = openBar();
    modify();
    click (bar.saveButton, leftButton);
    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    clearByKeyboard (bar.savePopup->nameEditor);
    pressReturn (bar.savePopup->nameEditor);
    settle();

    ASSERT_NE (bar.savePopup.getComponent(), nullptr);
    EXPECT_TRUE (bar.savePopupOpen);
    EXPECT_TRUE (editor->veil.isVisible());
    EXPECT_EQ (listed().size(), 3);
    EXPECT_EQ (editor->closed, 0);
}

TEST_F (PresetManagerComponentTest, DeletingRemovesTheFileOfThePresetShownEvenWhenModified)
{
    auto& bar = openBar();
    choose ("B");
    modify();
    ASSERT_EQ (bar.getCurrentPresetName(), "B*");
    ASSERT_TRUE (bar.deleteButton.isEnabled());

    // CANCEL deletes nothing.
    click (bar.deleteButton, leftButton);
    ASSERT_NE (bar.deletePopup.getComponent(), nullptr);
    EXPECT_TRUE (editor->veil.isVisible());
    click (bar.deletePopup->cancelButton, leftButton);
    EXPECT_EQ (bar.deletePopup.getComponent(), nullptr);
    EXPECT_EQ (editor->countChildren<DeleteComponent>(), 0);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_TRUE (presetFolder().getChildFile ("B.xml").existsAsFile());

    click (bar.deleteButton, leftButton);
    ASSERT_NE (bar.deletePopup.getComponent(), nullptr);
    click (bar.deletePopup->deleteButton, leftButton);

    EXPECT_EQ (bar.deletePopup.getComponent(), nullptr);
    EXPECT_FALSE (bar.deletePopupOpen);
    EXPECT_FALSE (editor->veil.isVisible());
    EXPECT_FALSE (presetFolder().getChildFile ("B.xml").exists());
    EXPECT_TRUE (presetFolder().getChildFile ("A.xml").existsAsFile());
    EXPECT_EQ (listed().size(), 2);
    EXPECT_FALSE (listed().contains ("B"));
    EXPECT_EQ (bar.presetList.getNumItems(), 2);

    settle();
    EXPECT_EQ (bar.getCurrentPresetName(), "Default");
    EXPECT_EQ (bar.presetList.getSelectedId(), 0);
    EXPECT_FALSE (bar.deleteButton.isEnabled());
    EXPECT_FALSE (bar.undoButton.isEnabled());
    EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), 9.0f) << "the sound stays";
}

TEST_F (PresetManagerComponentTest, AVeilClickDestroysAnOpenPopupWithoutItsCloseHooks)
{
    auto& bar = openBar();
    choose ("B");
    modify();

    for (const auto deleting : { false, true })
    {
        click (deleting ? bar.deleteButton : bar.saveButton, leftButton);
        ASSERT_TRUE (deleting ? bar.deletePopup != nullptr : bar.savePopup != nullptr);
        ASSERT_TRUE (editor->veil.isVisible());

        click (editor->veil, leftButton);

        EXPECT_EQ (bar.savePopup.getComponent(), nullptr);
        EXPECT_EQ (bar.deletePopup.getComponent(), nullptr);
        EXPECT_FALSE (bar.savePopupOpen);
        EXPECT_FALSE (bar.deletePopupOpen);
        EXPECT_EQ (editor->countChildren<VanticPopupWindow>(), 0);
        EXPECT_FALSE (editor->veil.isVisible());
    }

    EXPECT_EQ (editor->opened, 2);
    EXPECT_EQ (editor->closed, 0);
    EXPECT_TRUE (presetFolder().getChildFile ("B.xml").existsAsFile());
}

TEST_F (PresetManagerComponentTest, ClosingTheBarWithAPopupOpenDestroysItAndLeavesTheManager)
{
    auto& bar = openBar();
    modify();
    click (bar.saveButton, leftButton);
    const juce::Component::SafePointer<SaveComponent> popup (bar.savePopup);
    ASSERT_NE (popup.getComponent(), nullptr);
    ASSERT_TRUE (manager().hasPresetManagerComponent());

    editor->bar.reset();

    EXPECT_EQ (popup.getComponent(), nullptr);
    EXPECT_EQ (editor->countChildren<VanticPopupWindow>(), 0);
    EXPECT_EQ (editor->countChildren<VanticTooltipPopup>(), 0);
    EXPECT_FALSE (manager().hasPresetManagerComponent());

    // Requests made afterwards reach nothing.
    manager().switchPreset (true);
    manager().loadPresetFromName ("B");
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "Default*");
}

TEST_F (PresetManagerComponentTest, RightClicksOnlyCallTheirHooks)
{
    auto& bar = openBar();
    int previous = 0, next = 0, current = 0;
    bar.onPreviousPresetRightClick = [&] { ++previous; };
    bar.onNextPresetRightClick = [&] { ++next; };
    bar.onCurrentPresetRightClick = [&] { ++current; };

    click (bar.previousButton, rightButton);
    click (bar.nextButton, rightButton);
    click (bar.presetList, rightButton);
    settle();

    EXPECT_EQ (previous, 1);
    EXPECT_EQ (next, 1);
    EXPECT_EQ (current, 1);
    EXPECT_FALSE (bar.presetList.isPopupActive());
    EXPECT_EQ (manager().getCurrentPresetName(), "Default");
    EXPECT_FALSE (editor->hasMenuWindow());
}

TEST_F (PresetManagerComponentTest, APresetNameFromMidiSelectsAndLoadsIt)
{
    auto& bar = openBar();

    bar.setPresetMenuText ("C");
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "C");
    EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), valuesOf ("C").at ("output-gain"));

    // A name that is no preset loads nothing.
    bar.setPresetMenuText ("Nothing");
    settle();
    EXPECT_EQ (manager().getCurrentPresetName(), "C");
    EXPECT_FLOAT_EQ (plain (*processor, "output-gain"), valuesOf ("C").at ("output-gain"));
}

TEST_F (PresetManagerComponentTest, LayoutFollowsTheBarAndTheEditor)
{
    const auto nearly = [] (juce::Rectangle<float> a, juce::Rectangle<float> b) {
        const auto e = 2.0e-3f;
        return std::abs (a.getX() - b.getX()) < e && std::abs (a.getY() - b.getY()) < e
               && std::abs (a.getWidth() - b.getWidth()) < e && std::abs (a.getHeight() - b.getHeight()) < e;
    };

    for (const auto size : { juce::Point<int> (1250, 706), juce::Point<int> (2000, 1130) })
    {
        editor = std::make_unique<TestEditor> (*processor, size.x, size.y);
        auto& bar = openBar();
        const auto W = (float) size.x, H = (float) size.y;

        // Children in editor coordinates, as the editor places the preset MIDI menus by them.
        const auto inEditor = [&] (const juce::Component& c, const FloatPrecision& f) {
            return editor->getLocalArea (&c, f.localBoundsFloat);
        };

        const auto list = bar.getPresetListFloatRect(), previous = bar.getPrevButtonFloatRect(),
                   next = bar.getNextButtonFloatRect();
        EXPECT_TRUE (nearly (list, inEditor (bar.presetList, bar.presetList))) << size.x;
        EXPECT_TRUE (nearly (previous, inEditor (bar.previousButton, bar.previousButton))) << size.x;
        EXPECT_TRUE (nearly (next, inEditor (bar.nextButton, bar.nextButton))) << size.x;

        const auto h = 0.029f * H, b = 0.99f * h, g = 0.25f * h;
        EXPECT_TRUE (nearly (list, { 0.5f * W - 4.4f * b, 0.017f * H + (h - b) / 2.0f, 8.8f * b, b })) << size.x;
        EXPECT_TRUE (nearly (previous, list.withX (list.getX() - g - b).withWidth (b))) << size.x;
        EXPECT_TRUE (nearly (next, list.withX (list.getRight() + g).withWidth (b))) << size.x;

        const auto del = inEditor (bar.deleteButton, bar.deleteButton), save = inEditor (bar.saveButton, bar.saveButton),
                   undo = inEditor (bar.undoButton, bar.undoButton), redo = inEditor (bar.redoButton, bar.redoButton);
        EXPECT_TRUE (nearly (del, previous.withX (previous.getX() - 1.5f * g - b))) << size.x;
        EXPECT_TRUE (nearly (save, del.withX (del.getX() - g - b))) << size.x;
        EXPECT_TRUE (nearly (undo, next.withX (next.getRight() + 1.5f * g))) << size.x;
        EXPECT_TRUE (nearly (redo, undo.withX (undo.getRight() + g))) << size.x;

        // Tooltips: 0.85 b high, from three quarters along their button, their bottom 0.55 b below its top.
        const auto t = 0.85f * b;
        const std::tuple<VanticTooltipPopup*, juce::Rectangle<float>, float> tooltips[] = {
            { &bar.saveTooltip, save, 5.6f }, { &bar.deleteTooltip, del, 6.5f }, { &bar.undoTooltip, undo, 6.2f }, { &bar.redoTooltip, redo, 6.2f }
        };

        for (const auto& [tooltip, button, widthInT] : tooltips)
        {
            EXPECT_EQ (tooltip->getParentComponent(), editor.get());
            EXPECT_FALSE (tooltip->isVisible());
            EXPECT_TRUE (nearly (inEditor (*tooltip, *tooltip),
                                 { button.getX() + 0.75f * b, button.getY() + 0.55f * b - t, widthInT * t, t }))
                << tooltip->getName() << " " << size.x;
        }

        // The popups: 0.55 by 0.34 (save) and 0.27 (delete) of the editor's smaller side, centred.
        choose ("B");
        modify();
        click (bar.saveButton, leftButton);
        ASSERT_NE (bar.savePopup.getComponent(), nullptr);
        EXPECT_TRUE (nearly (inEditor (*bar.savePopup, *bar.savePopup),
                             juce::Rectangle<float> (0.55f * H, 0.34f * H).withCentre ({ W / 2.0f, H / 2.0f })))
            << size.x;
        editor->onVeilClicked();

        click (bar.deleteButton, leftButton);
        ASSERT_NE (bar.deletePopup.getComponent(), nullptr);
        EXPECT_TRUE (nearly (inEditor (*bar.deletePopup, *bar.deletePopup),
                             juce::Rectangle<float> (0.55f * H, 0.27f * H).withCentre ({ W / 2.0f, H / 2.0f })))
            << size.x;
        editor->onVeilClicked();
    }
}

//==============================================================================
class PresetManagerComponentMidi : public PresetFolderTest
{
protected:
    void SetUp() override
    {
        PresetFolderTest::SetUp();
        writePresetsAToC();

        // Program change 2 steps to the next preset.
        ASSERT_TRUE (isInsidePrivateHome (miditest::mapFile()));
        ASSERT_TRUE (miditest::mapFile().replaceWithText ("<Morvalden_MidiMap switch_preset_next=\"P2\"/>"));
    }
};

TEST_F (PresetManagerComponentMidi, APresetThatCannotBeReadIsNeverShownAsLoadedWhenMidiAsksForIt)
{
    // Program 3 asks for the preset Plain, which is no preset file; program 4 for Gone, which
    // has no file at all; program 2 steps to the next preset.
    writePlainXmlPreset();
    ASSERT_TRUE (miditest::mapFile().replaceWithText ("<Morvalden_MidiMap switch_preset_next=\"P2\" set_preset_Plain=\"P3\" set_preset_Gone=\"P4\"/>"));

    miditest::MidiTestProcessor p;
    TestEditor editor (p);
    editor.openBar();
    settle();
    auto& bar = *editor.bar;
    const auto names = p.presetManager.getUserPresetList();
    ASSERT_EQ (names.size(), 4);

    const auto before = snapshot (p);

    for (const auto program : { 3, 4 })
    {
        SCOPED_TRACE (program);
        p.play ({ miditest::pc (program) });
        settle();

        EXPECT_EQ (bar.getCurrentPresetName(), "Default");
        EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default");
        EXPECT_EQ (snapshot (p), before);
        EXPECT_TRUE (bar.loadRefusalLine.isVisible());
        EXPECT_EQ (bar.loadRefusalLine.getText(), juce::String (PresetManagerComponent::presetCannotBeRead));
    }

    // Stepping from the preset before Plain passes over it.
    const auto plainAt = names.indexOf ("Plain");
    bar.presetList.setSelectedItemIndex ((plainAt + 3) % 4);
    settle();
    ASSERT_EQ (p.presetManager.getCurrentPresetName(), names[(plainAt + 3) % 4]);

    p.play ({ miditest::pc (2) });
    settle();
    EXPECT_EQ (bar.getCurrentPresetName(), names[(plainAt + 1) % 4]);
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), names[(plainAt + 1) % 4]);
    EXPECT_EQ (bar.loadRefusalLine.getText(), PresetManagerComponent::describePassedOver (1));
    EXPECT_TRUE (bar.loadRefusalLine.isVisible());
}

TEST_F (PresetManagerComponentMidi, AProgramChangeStepsTheListOnlyWhileABarExists)
{
    miditest::MidiTestProcessor p;
    const auto names = p.presetManager.getUserPresetList();
    ASSERT_EQ (names.size(), 3);

    // No editor, no bar: the step is dropped.
    p.play ({ miditest::pc (2) });
    settle();
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default");

    TestEditor editor (p);
    editor.openBar();
    settle();
    EXPECT_EQ (editor.bar->getCurrentPresetName(), "Default");

    p.play ({ miditest::pc (2) });
    settle();
    EXPECT_EQ (editor.bar->getCurrentPresetName(), names[0]);
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), names[0]);
    EXPECT_FLOAT_EQ (p.plainValue ("output-gain"), presetValues (names[0][0] - 'A').at ("output-gain"));

    p.play ({ miditest::pc (2) });
    settle();
    EXPECT_EQ (editor.bar->getCurrentPresetName(), names[1]);

    // Once the bar has gone, steps do nothing.
    editor.bar.reset();
    p.play ({ miditest::pc (2) });
    settle();
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), names[1]);
}
