// Pictures of the product editor as users see it, on the X display the program runs on (a
// private Xvfb screen of 1920 × 1080 under tests/support/with-xvfb.sh): the stand-alone app's
// real shell window with the amp's editor at 1250 × 706 and 1600 × 904, and the plug-in
// (VST3) build of the editor in a plain host window at 1250 × 706. The whole screen is read
// back from the X server.
//
// Usage: product_editor_screenshots OUTPUT_FOLDER

#include "tests/support/NoNewsFromTheNetwork.h"
#include "product/PluginProcessor.h"
#include "tests/framework/app/ShellTestSupport.h"
#include "tests/support/TestHelpers.h"
#include "tests/support/WrapperTypes.h"
#include "product/gui/Editor.h"
#include "framework/gui/presets/PresetPopups.h"
#include "framework/processor/ParameterIds.h"

// After the product's headers: the X11 headers define macros that clash with JUCE names.
#include "tests/support/ScreenPictures.h"

#include <cmath>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace shelltest;

namespace
{
    /** Moves the pointer onto the first item of the menu open in the editor, as a user's
        pointer would go there, and waits for its submenu to open. */
    void hoverOverMenuItem (juce::Component& editor)
    {
        const auto openMenus = [&editor] {
            std::vector<juce::Component*> menus;

            for (auto* child : editor.getChildren())
                if (child->getName() == "menu" && child->isVisible())
                    menus.push_back (child);

            return menus;
        };

        const auto menus = openMenus();

        if (menus.empty() || ! guitest::movePointerTo (*menus.front(), menus.front()->getLocalBounds().getCentre()))
            return;

        guitest::runUntil ([&] { return openMenus().size() > 1; }, 2000);
    }

    void setPlain (Processor& p, const juce::String& id, float plain)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** A few user presets for the list; "Crunch Rhythm" is loaded. */
    void makePresets (Processor& p)
    {
        for (const auto* name : { "Clean Jazz", "Crunch Rhythm", "Lead Solo" })
        {
            setPlain (p, STOMP_GAIN.id, juce::String (name).startsWith ("Clean") ? 2.5f : 7.0f);
            p.presetManager.presetWasModified = false;
            p.presetManager.savePreset (name, false);
        }

        p.presetManager.loadPreset ("Crunch Rhythm");
    }

    /** Preset files whose names hold control and direction characters, bytes that are not
        UTF-8 and many two-byte characters, written as another program could name them (the
        save popup takes none of these names); the processor's list is read again and the
        first of them loaded. */
    bool makeUnusualPresets (Processor& p)
    {
        juce::MemoryBlock preset;
        p.presetManager.getStateInformation (preset, false);
        const auto folder = StateAndPresetManager::getPresetDirectory().getFullPathName().toStdString();

        for (const std::string name : { "rtl\xe2\x80\xaelmx.exe", "esc\x1b[31mred", "two\nlines", "bad\xf8\xf8utf8",
                                        "\xc3\x9c" "berlange Klangfarbe f\xc3\xbcr \xc3\xa4u\xc3\x9f" "erst \xc3\xb6lige T\xc3\xb6ne",
                                        "Lead 10", "lead 9", "Lead 2" })
        {
            const auto fd = ::open ((folder + "/" + name + ".xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

            if (fd < 0)
                return false;

            const auto written = ::write (fd, preset.getData(), preset.getSize());
            ::close (fd);

            if (written != (ssize_t) preset.getSize())
                return false;
        }

        p.presetManager.addAllPresets();
        return p.presetManager.loadPreset (juce::String::fromUTF8 ("rtl\xe2\x80\xaelmx.exe"));
    }

    /** Blocks of a sine through the processor's block road, as a sound card would play them. */
    struct Player
    {
        explicit Player (Processor& processorToPlay) : processor (processorToPlay) {}

        void play (double frequency, float amplitude, int samples)
        {
            testhelpers::playSine (processor, frequency, amplitude, 44100.0, samples, 441, position);
        }

        Processor& processor;
        int position = 0;
    };

    juce::String sizeName (const juce::Component& c)
    {
        return juce::String (c.getWidth()) + "x" + juce::String (c.getHeight());
    }

    /** The stand-alone app's main window as the app builds it, on a settings file that names
        no audio device, with the app's window colour. */
    struct AppWindow : ShellWindow
    {
        AppWindow()
            : ShellWindow (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId))
        {
            window->setTopLeftPosition (40, 40);
            window->setVisible (true);
        }

        Processor& processor() const { return dynamic_cast<Processor&> (*window->getPluginHolder()->processor); }
        Editor& editor() const { return dynamic_cast<Editor&> (*processor().getActiveEditor()); }
    };

    bool shootStandalone (const juce::File& folder)
    {
        AppWindow app;

        if (! guitest::runUntil ([&] { return app.window->isShowing(); }))
        {
            std::fprintf (stderr, "the app's window did not show\n");
            return false;
        }

        auto& processor = app.processor();
        auto& editor = app.editor();
        bool ok = true;
        const auto shoot = [&] (const juce::String& name) { ok = shootScreen (*app.window, folder, name + "_" + sizeName (editor) + ".png") && ok; };

        // The test display has no sound card: the processor is driven here as a device would.
        processor.prepareToPlay (44100.0, 441);
        Player player (processor);
        makePresets (processor);
        editor.standaloneTools.metronomeManager.stopTimer(); // its clicks are shown by the ticks below

        for (const auto width : { 1250, 1600 })
        {
            editor.setSize (width, (int) ((float) width * 0.565f));

            // The amplifier at rest, the meters lit by a chord's worth of signal.
            player.play (110.0, 0.3f, 4410);
            shoot ("amp");

            // Cabinet off (darkened, mix disabled) and boost on (its switch picture gone,
            // its lamp lit), the pointer on the gain knob showing its value.
            auto& gain = editor.mainSection.morvaldenSubsection.gainStack;
            setPlain (processor, CAB_ON.id, 0.0f);
            setPlain (processor, STOMP_BOOST.id, 1.0f);
            guitest::enter (gain.knob);
            shoot ("cab_off_boost_on");
            guitest::leave (gain.knob);
            setPlain (processor, CAB_ON.id, 1.0f);
            setPlain (processor, STOMP_BOOST.id, 0.0f);

            // The tuner with an A played a little sharp, a tick's worth of audio per tick.
            guitest::click (editor.tunerButton, guitest::leftButton);

            for (int i = 0; i < 8; ++i)
            {
                player.play (110.0 * std::pow (2.0, 8.0 / 1200.0), 0.4f, 1470);
                editor.timerCallback();
            }

            shoot ("tuner");
            editor.onVeilClicked();

            // The learn popup, started from the amp's gain knob.
            guitest::click (gain.knob, guitest::rightButton);
            guitest::click (gain.midiMenu.learnButton, guitest::leftButton);
            shoot ("learn");
            editor.onVeilClicked();

            // The news strip, through the manager's callbacks as a collected item shows it.
            editor.newsManager->setNotificationText ("New cabinet pack out now: eight more cabinets for every amp");
            editor.newsManager->setNotificationVisible (true);
            shoot ("news");
            editor.newsManager->setNotificationVisible (false);

            // The preset list open, with the pointer on its user submenu.
            editor.presetBar->presetList.showPopup();
            settle (*app.window);
            hoverOverMenuItem (editor);
            shoot ("preset_menu");
            editor.presetBar->presetList.hidePopup();

            // The save popup for the modified preset.
            setPlain (processor, STOMP_VOLUME.id, width == 1250 ? 6.0f : 4.0f);
            settle (*app.window);
            guitest::click (editor.presetBar->saveButton, guitest::leftButton);
            shoot ("save");

            // SAVE with a name the popup refuses: the field keeps it and one line says why.
            if (auto* popup = editor.presetBar->savePopup.getComponent())
            {
                popup->nameEditor.setText ("Riff/Lead", true);
                popup->saveButton.triggerClick();
                settle (*app.window);
                shoot ("save_refused");
            }
            editor.onVeilClicked();

            // The tools: recording (the dot lit), the metronome running (the beat dot sky
            // blue after a click), the studio environment on.
            guitest::click (editor.standaloneTools.startRecordingButton, guitest::leftButton);
            guitest::click (editor.standaloneTools.metronomeButton, guitest::leftButton);
            guitest::click (editor.standaloneTools.studioEnvButton, guitest::leftButton);
            player.play (110.0, 0.2f, 441);
            editor.standaloneTools.metronomeManager.timerCallback();
            shoot ("tools");

            guitest::click (editor.standaloneTools.metronomeButton, guitest::leftButton);
            guitest::click (editor.standaloneTools.studioEnvButton, guitest::leftButton);
            guitest::click (editor.standaloneTools.stopRecordingButton, guitest::leftButton); // opens the save popup
            editor.standaloneTools.recordingPopup.closeWindow();

            // The settings window over the veil, opened by its button.
            guitest::click (editor.settingsButton, guitest::leftButton);
            shoot ("settings");
            editor.onVeilClicked();
        }

        // Presets named by other programs: a right-to-left override, an escape sequence, a
        // newline, bytes that are not UTF-8 and a long name of two-byte characters, among
        // names in number order. The one with the override is current; the menu is open.
        if (makeUnusualPresets (processor))
        {
            settle (*app.window);
            editor.presetBar->presetList.showPopup();
            settle (*app.window);
            hoverOverMenuItem (editor);
            shoot ("preset_menu_unusual_names");
            editor.presetBar->presetList.hidePopup();

            // The long name current: the bar shortens it in its middle, between characters.
            editor.presetBar->setPresetMenuText (juce::String::fromUTF8 ("\xc3\x9c" "berlange Klangfarbe f\xc3\xbcr \xc3\xa4u\xc3\x9f" "erst \xc3\xb6lige T\xc3\xb6ne"));
            settle (*app.window);
            shoot ("preset_bar_long_name");
        }
        else
        {
            ok = false;
        }

        return ok;
    }

    /** The plug-in build of the editor in a plain host window, with its About window. */
    bool shootPlugin (const juce::File& folder)
    {
        auto processor = testhelpers::makeProcessorFor<Processor> (juce::AudioProcessor::wrapperType_VST3);
        processor->prepareToPlay (48000.0, 480);
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditorIfNeeded());

        auto ok = false;

        {
            HostWindow window ("Host: Morvalden", juce::Colours::darkgrey, *editor);
            auto& e = dynamic_cast<Editor&> (*editor);

            if (window.shows())
            {
                ok = shootScreen (window, folder, "vst3_amp_" + sizeName (e) + ".png");
                e.openAbout();
                ok = shootScreen (window, folder, "vst3_about_" + sizeName (e) + ".png") && ok;
                e.onVeilClicked();
            }
        }

        processor->editorBeingDeleted (editor.get());
        editor.reset();
        return ok;
    }
}

int main (int argc, char** argv)
{
    const auto folder = pictureFolderFromArguments (argc, argv);

    if (! folder.has_value())
        return 2;

    const PictureSession session;
    NoNewsFromTheNetwork().SetUp();

    const auto standalone = shootStandalone (*folder);
    const auto plugin = shootPlugin (*folder);
    return standalone && plugin ? 0 : 1;
}
