// Pictures of the framework editor on the X display it runs on (a private Xvfb screen of
// 1920 × 1080 under tests/support/with-xvfb.sh), for people to look at: the whole screen is
// read back from the X server, so they show what a user would see.
//
// Usage: editor_screenshots OUTPUT_FOLDER

#include "tests/framework/gui/editor/EditorTestSupport.h"
#include "tests/support/ScreenPictures.h"
#include "tests/support/TestHelpers.h"
#include "framework/news/WebsiteNewsGetter.h"
#include "framework/processor/ParameterIds.h"
#include "framework/state/GlobalSettingsManager.h"

#include <cmath>

using namespace editortest;
using namespace shelltest;

namespace
{
    /** A tick's worth (1/30 s) of a sine through the processor's block road, then one tick of
        the editor's timer. */
    void playTick (TestProcessor& p, TestEditor& editor, double frequency, int& position)
    {
        testhelpers::playSine (p, frequency, 0.4f, 48000.0, 1600, 256, position);
        editor.tick (0.4f, 0.3f);
    }

    /** Moves the pointer onto the first item of the menu open in the editor, as a user's
        pointer would go there, and waits for a submenu to open. */
    void hoverOverMenuItem (juce::Component& editor)
    {
        juce::Component* menu = nullptr;

        for (auto* child : editor.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                menu = child;

        if (menu == nullptr || ! guitest::movePointerTo (*menu, menu->getLocalBounds().getCentre()))
            return;

        guitest::runUntil ([&editor] {
            int menus = 0;

            for (auto* child : editor.getChildren())
                menus += child->getName() == "menu" && child->isVisible() ? 1 : 0;

            return menus > 1;
        },
                           2000);
    }
}

int main (int argc, char** argv)
{
    const auto folder = pictureFolderFromArguments (argc, argv);

    if (! folder.has_value())
        return 2;

    const PictureSession session;

    // No news from the network: the strip is shown with a text of our own below.
    GlobalSettingsManager::getInstance()->setStringSetting (WebsiteNewsSettings::feedAddressKey, "http://127.0.0.1:9");

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->prepareToPlay (48000.0, 256); // two inputs: the mono/stereo button shows

    // A few user presets for the list, "Crunch Rhythm" the current one.
    for (const auto* name : { "Clean Jazz", "Crunch Rhythm", "Lead Solo" })
    {
        auto* gain = processor->apvts.getParameter (OUTPUT_GAIN_ID);
        gain->setValueNotifyingHost (gain->getValue() * 0.9f);
        processor->presetManager.presetWasModified = false;
        processor->presetManager.savePreset (name, false);
    }

    processor->presetManager.loadPreset ("Crunch Rhythm");
    auto editor = openEditor (*processor);

    HostWindow window ("Morvalden", juce::Colours::black, *editor);

    if (! window.shows())
        return 1;

    bool ok = true;
    const auto shoot = [&] (const juce::String& name) { ok = shootScreen (window, *folder, name) && ok; };

    // 1250 × 706 with both meters lit: the input near full scale, the output lower.
    for (int i = 0; i < 3; ++i)
        editor->tick (0.7f, 0.25f);

    shoot ("editor_1250x706.png");

    // 1600 × 904 with the gate knob's MIDI menu open and the input meter clipping.
    editor->setSize (1600, 904);
    editor->tick (1.0f, 0.4f);
    guitest::click (editor->bottomSection.gateKnob, guitest::rightButton);
    shoot ("editor_1600x904.png");

    // The About window over the veil.
    editor->bottomSection.gateMidiMenu.setVisible (false);
    editor->setSize (1250, 706);
    editor->openAbout();
    shoot ("editor_about_1250x706.png");
    editor->onVeilClicked();

    int position = 0;

    for (const auto width : { 1250, 1600 })
    {
        editor->setSize (width, width == 1250 ? 706 : 904);
        const auto size = juce::String (editor->getWidth()) + "x" + juce::String (editor->getHeight());

        // The tuner with an A played a little sharp.
        guitest::click (editor->tunerButton, guitest::leftButton);

        for (int i = 0; i < 8; ++i)
            playTick (*processor, *editor, 110.0 * std::pow (2.0, 8.0 / 1200.0), position);

        shoot ("editor_tuner_" + size + ".png");
        editor->onVeilClicked();

        // The learn popup, started from the output knob's menu.
        guitest::click (editor->bottomSection.outputGainKnob, guitest::rightButton);
        guitest::click (editor->bottomSection.outputGainMidiMenu.learnButton, guitest::leftButton);
        shoot ("editor_learn_" + size + ".png");
        editor->onVeilClicked();

        // The news strip, through the manager's callbacks as a collected item shows it.
        editor->newsManager->setNotificationText ("New cabinet pack out now: eight more cabinets for every amp");
        editor->newsManager->setNotificationVisible (true);
        shoot ("editor_news_" + size + ".png");
        editor->newsManager->setNotificationVisible (false);

        // The preset list open, with the pointer on its user submenu, which opens beside it.
        editor->presetBar->presetList.showPopup();
        settle (window);
        hoverOverMenuItem (*editor);
        shoot ("editor_preset_menu_" + size + ".png");
        editor->presetBar->presetList.hidePopup();

        // The save popup for the modified preset.
        auto* gain = processor->apvts.getParameter (OUTPUT_GAIN_ID);
        gain->setValueNotifyingHost (0.3f);
        settle (window);
        guitest::click (editor->presetBar->saveButton, guitest::leftButton);
        shoot ("editor_save_" + size + ".png");
        editor->onVeilClicked();
    }

    window.clearContentComponent();
    editor.reset();
    return ok ? 0 : 1;
}
