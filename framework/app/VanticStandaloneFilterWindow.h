#pragma once

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "framework/gui/standalone/VanticMuteNotificationBar.h"
#include "framework/platform/StandaloneShell.h"
#include "framework/plugin/VanticLegacyUpdatedProcessor.h"
#include "framework/state/StateFiles.h"

namespace juce
{

    /** The stand-alone app's main window: JUCE's stand-alone filter window, which owns the
    plug-in holder and shows the processor's editor.

    What it changes in JUCE's window:
    - the keys: whenever the window itself would take the keyboard (when it opens, or is
      activated again with nothing inside it to give the keys back to), the editor takes
      them, and a key that reaches the window meanwhile is the editor's, so R, M and T act at
      once, without a click into the editor first;
    - the device settings: the product's settings window is the only one. The Options menu's
      "Audio/MIDI Settings..." and the input-mute notice's "Settings..." button open it
      (openDeviceSettings), as the editor's own settings button does. JUCE's Options button
      and its notice bar, whose buttons would open JUCE's own dialog, are covered: its Options
      button is hidden behind one of ours with the same menu, and its notice bar carries a
      VanticMuteNotificationBar over its whole area;
    - the notice bar also says when no audio output device is open (then nothing is heard and
      nothing can be recorded), whether or not the input is muted, and follows the device
      manager's changes. That notice outranks the muted input's when both apply: without an
      output nothing can feed back, and the bar's one button leads to both the device choice
      and the mute switch. Once an output is open the bar shows the muted input again, or
      goes when the input is not muted.

    The editor's stand-alone tools find this window among the desktop's top-level components
    as a StandaloneShell (framework/platform) and take from its holder the audio device
    manager, the channel configurations and the input-mute value.

    Everything here is inline on purpose. The class's type information is then emitted
    wherever the class is used, so code that is also compiled into the VST3 bundle can test
    for this window with dynamic_cast, while the application object and the termination
    handling (StandaloneApp.cpp, TerminationRequests.cpp) are compiled into the stand-alone
    target alone. */
    class VanticStandaloneFilterWindow : public StandaloneFilterWindow,
                                         public StandaloneShell,
                                         private ChangeListener
    {
    public:
        VanticStandaloneFilterWindow (const String& title,
                                      Colour backgroundColour,
                                      std::unique_ptr<StandalonePluginHolder> holder)
            : StandaloneFilterWindow (title, backgroundColour, std::move (holder))
        {
            coverOptionsButton();
            coverMuteNotification();

            getDeviceManager().addChangeListener (this);
            updateNotice();
        }

        ~VanticStandaloneFilterWindow() override
        {
            if (pluginHolder != nullptr)
                getDeviceManager().removeChangeListener (this);
        }

        /** True while the device manager has an audio device open and running with at least
            one output channel. */
        static bool hasAudioOutput (AudioDeviceManager& manager)
        {
            auto* device = manager.getCurrentAudioDevice();
            return device != nullptr && device->isOpen() && device->isPlaying() && ! device->getActiveOutputChannels().isZero();
        }

        /** Where the shell keeps its settings (the device set-up, the input mute, the
        processor's state and the window position): "Morvalden.settings" in the maker's
        application-data folder, ~/.config/Vantic DSP on Linux and
        ~/Library/Application Support/Vantic DSP on macOS, beside the product's own folder. */
        static PropertiesFile::Options getSettingsOptions()
        {
            PropertiesFile::Options options;
            options.applicationName = JucePlugin_Name;
            options.filenameSuffix = ".settings";
            options.osxLibrarySubFolder = "Application Support";

#if JUCE_LINUX || JUCE_BSD
            // On Linux the folder name is taken from the home folder; a full path puts the file
            // where the rest of the product keeps its settings.
            options.folderName = StateFiles::getMakerApplicationSupportFolder().getFullPathName();
#else
            options.folderName = JucePlugin_Manufacturer;
#endif

            return options;
        }

        /** The holder the app runs: it builds the processor as the stand-alone wrapper type,
        restores the device set-up, the input mute and the processor's state from settings
        (which it does not own) and starts playing. There are no preferred channel
        configurations, so the processor's buses decide the channel counts. MIDI inputs are
        not opened automatically (which would poll for devices twice a second); they are
        chosen in the device settings. */
        static std::unique_ptr<StandalonePluginHolder> createPluginHolder (PropertySet* settings)
        {
            return std::make_unique<StandalonePluginHolder> (settings,
                                                             false,
                                                             String(),
                                                             nullptr,
                                                             Array<StandalonePluginHolder::PluginInOuts>(),
                                                             false);
        }

        /** Writes what the settings keep of a running app: the processor's state, the device
        set-up and the input mute go into the settings, and the file is written when any of
        them changed (through a temporary file that replaces it, flushed to disk). A take
        that is running goes on. */
        static void saveHolderState (StandalonePluginHolder& holder)
        {
            holder.savePluginState();
            holder.saveAudioDeviceState();

            if (auto* file = dynamic_cast<PropertiesFile*> (holder.settings.get()))
                file->saveIfNeeded();
        }

        /** Stops what must stop before the app quits and writes what must outlive it: a running
        recording is stopped (the take is complete and its file closed), then the settings
        are written as saveHolderState writes them. Every ending of the app comes here, in
        the application's shutdown(). */
        static void saveHolderStateForQuit (StandalonePluginHolder& holder)
        {
            if (auto* processor = dynamic_cast<VanticLegacyUpdatedProcessor*> (holder.processor.get()))
                processor->recorder.stopRecording();

            saveHolderState (holder);
        }

        /** saveHolderState, with the window's place. */
        void saveState()
        {
            if (auto* holder = getPluginHolder())
            {
                saveWindowPlace (*holder);
                saveHolderState (*holder);
            }
        }

        /** saveHolderStateForQuit, with the window's place. */
        void saveStateForQuit()
        {
            if (auto* holder = getPluginHolder())
            {
                saveWindowPlace (*holder);
                saveHolderStateForQuit (*holder);
            }
        }

        /** The close button ends the app the way a termination request does. Without an
        application object (a window built by a test) it only saves. */
        void closeButtonPressed() override
        {
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
            else
                saveStateForQuit();
        }

        /** Opens the product's settings window in the editor. Without a framework editor (never
        in this product) JUCE's own dialog is the only way to the devices. */
        void openDeviceSettings()
        {
            if (auto* client = dynamic_cast<StandaloneShellClient*> (getEditor()))
                client->openDeviceSettings();
            else
                pluginHolder->showAudioSettingsDialog();
        }

        StandalonePluginHolder* getShellPluginHolder() override { return getPluginHolder(); }

        /** What an item of the Options menu does; "Audio/MIDI Settings..." (1) opens the product's
        settings window, the others do what JUCE's window does. */
        void handleOptionsMenuResult (int result)
        {
            if (result == audioSettingsItem)
                openDeviceSettings();
            else if (result != 0)
                handleMenuResult (result);

            // A reset builds the content anew, with a new notice bar of JUCE's to cover and a new
            // editor to hand the keys to.
            coverMuteNotification();

            if (auto* editor = getEditor(); editor != nullptr && hasKeyboardFocus (true) && ! editor->hasKeyboardFocus (true))
                handKeysToEditor();
        }

        /** The Options menu: JUCE's items, in JUCE's order. */
        static PopupMenu makeOptionsMenu()
        {
            PopupMenu m;
            m.addItem (audioSettingsItem, TRANS ("Audio/MIDI Settings..."));
            m.addSeparator();
            m.addItem (2, TRANS ("Save current state..."));
            m.addItem (3, TRANS ("Load a saved state..."));
            m.addSeparator();
            m.addItem (4, TRANS ("Reset to default state"));
            return m;
        }

        /** The editor shown in the window, if any. */
        AudioProcessorEditor* getEditor() const
        {
            if (auto* processor = getAudioProcessor())
                return processor->getActiveEditor();

            return nullptr;
        }

        /** The window's Options button (ours) and the bar over the input-mute notice. */
        TextButton& getOptionsButton() noexcept { return optionsButton; }
        VanticMuteNotificationBar& getMuteNotificationBar() noexcept { return muteNotificationBar; }

        void resized() override
        {
            StandaloneFilterWindow::resized();
            optionsButton.setBounds (8, 6, 60, getTitleBarHeight() - 8);
        }

        /** The window takes the keyboard when it opens, and when it is activated again with
        nothing inside it that held the keys (JUCE gives them back to what held them, an open
        popup's field say, without passing through here); the editor takes them from it. */
        void focusGained (FocusChangeType cause) override
        {
            StandaloneFilterWindow::focusGained (cause);
            handKeysToEditor();
        }

        /** A key that reaches the window while nothing in the editor holds the keys (one that came
        while the window was still taking the keyboard at its opening, say) is the editor's:
        the editor answers it and takes the keys. Keys that came through the editor are not
        handed to it again. */
        bool keyPressed (const KeyPress& key) override
        {
            if (auto* editor = getEditor(); editor != nullptr && editor->isShowing() && ! editor->hasKeyboardFocus (true))
            {
                handKeysToEditor();
                return editor->keyPressed (key);
            }

            return StandaloneFilterWindow::keyPressed (key);
        }

        /** A height factor for the notification that tells the input is muted. It is kept for
        whoever lays the window out; JUCE's own notification bar has a fixed height inside
        its private content component, which a derived window cannot reach, so the factor
        does not change that bar. */
        void setMuteNotificationHeightMultiplier (float newMultiplier) noexcept override { muteNotificationHeightMultiplier = newMultiplier; }
        float getMuteNotificationHeightMultiplier() const noexcept { return muteNotificationHeightMultiplier; }

    private:
        static constexpr int audioSettingsItem = 1;

        /** The device manager opened, closed or changed a device. */
        void changeListenerCallback (ChangeBroadcaster*) override { updateNotice(); }

        /** The notice bar says that no output is open, shown whatever the input mute says;
            with an output open it says the input is muted, shown as JUCE's bar is. */
        void updateNotice()
        {
            const auto noOutput = ! hasAudioOutput (getDeviceManager());
            muteNotificationBar.setNotice (noOutput ? VanticMuteNotificationBar::Notice::noAudioOutput
                                                    : VanticMuteNotificationBar::Notice::inputMuted);
            setNotificationShownAnyway (noOutput);
        }

        /** The window's place, under the names JUCE's window gives it when it goes. */
        void saveWindowPlace (StandalonePluginHolder& holder) const
        {
            if (auto* settings = holder.settings.get())
            {
                settings->setValue ("windowX", getX());
                settings->setValue ("windowY", getY());
            }
        }

        void handKeysToEditor()
        {
            if (auto* editor = getEditor())
                if (editor->isShowing() && editor->getWantsKeyboardFocus())
                    editor->grabKeyboardFocus();
        }

        /** Hides JUCE's Options button (a private member of the base, found among the children)
        and shows ours in its place. Ours takes no keyboard focus.

        Its menu is drawn inside this window, not in a window of its own. A menu window that
        closes leaves the area under it to be drawn again only when the window system's news
        of it reaches the app, and JUCE's X11 code can take that news off the connection while
        destroying the menu window and then leave it unhandled until the next input: the
        menu's picture stayed over the title bar and the notice (after a pick more often than
        after Escape) for as long as the user did not move the mouse. Inside the window, the
        menu going is an ordinary change of this window's children, which repaints the area
        at once on every system. */
        void coverOptionsButton()
        {
            for (auto* child : getChildren())
                if (auto* button = dynamic_cast<TextButton*> (child))
                    if (button != &optionsButton && button->getButtonText() == "Options")
                        button->setVisible (false);

            optionsButton.setWantsKeyboardFocus (false);
            optionsButton.setTriggeredOnMouseDown (true);
            optionsButton.onClick = [this] {
                const auto where = PopupMenu::Options().withTargetComponent (&optionsButton).withParentComponent (this);
                makeOptionsMenu().showMenuAsync (where,
                                                 [safe = SafePointer<VanticStandaloneFilterWindow> (this)] (int result) {
                                                     if (safe != nullptr)
                                                         safe->handleOptionsMenuResult (result);
                                                 });
            };
            Component::addAndMakeVisible (optionsButton);
            resized();
        }

        /** Lays our notice bar over JUCE's: the child of the content component that is not the
        editor. JUCE shows and hides its bar with the input mute and gives it its place; ours
        fills it. */
        void coverMuteNotification()
        {
            muteNotificationBar.onSettingsClicked = [this] { openDeviceSettings(); };
            auto* content = getContentComponent();

            if (content != nullptr && content->isParentOf (&muteNotificationBar))
                return;

            if (content != nullptr)
                for (auto* child : content->getChildren())
                    if (dynamic_cast<AudioProcessorEditor*> (child) == nullptr)
                    {
                        child->addAndMakeVisible (muteNotificationBar);
                        break;
                    }
        }

        TextButton optionsButton { "Options" };
        VanticMuteNotificationBar muteNotificationBar;
        float muteNotificationHeightMultiplier = 1.0f;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VanticStandaloneFilterWindow)
    };

} // namespace juce
