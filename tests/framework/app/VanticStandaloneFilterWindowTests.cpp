#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "product/PluginProcessor.h"
#include "framework/gui/editor/VanticLegacyUpdatedEditor.h"
#include "tests/framework/app/ShellTestSupport.h"

#include "tests/framework/gui/standalone/FakeAudioDevices.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"

// X11 last: its macros would trip over JUCE's headers.
#include "tests/support/XTestDisplay.h"

namespace
{
    /** The stand-alone tools' way of finding the shell: the first top-level component of the
        desktop that is a juce::VanticStandaloneFilterWindow. */
    juce::VanticStandaloneFilterWindow* findShellWindow()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = dynamic_cast<juce::VanticStandaloneFilterWindow*> (desktop.getComponent (i)))
                return window;

        return nullptr;
    }
}

TEST (VanticStandaloneFilterWindow, IsFoundByClassOnTheDesktopAndOffersItsHolder)
{
    // Another top-level window first, so the search has to look past it.
    juce::DocumentWindow other ("other", juce::Colours::grey, juce::DocumentWindow::closeButton);
    other.addToDesktop();

    shelltest::ShellWindow shell;
    shell.window->setVisible (true);

    auto* found = findShellWindow();
    ASSERT_EQ (found, shell.window.get());

    auto* holder = found->getPluginHolder();
    ASSERT_NE (holder, nullptr);
    EXPECT_EQ (&holder->deviceManager, &found->getDeviceManager());
    EXPECT_EQ (holder->deviceManager.getCurrentAudioDevice(), nullptr) << "the test set-up names no device";
    EXPECT_TRUE (holder->channelConfiguration.isEmpty()) << "the buses decide the channel counts";

    // The processor runs as the stand-alone wrapper type, so its stand-alone tools are on,
    // and its editor is the window's content.
    auto* processor = dynamic_cast<Processor*> (holder->processor.get());
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (processor->isStandaloneWrapper());
    ASSERT_NE (processor->getActiveEditor(), nullptr);
    EXPECT_TRUE (found->isParentOf (processor->getActiveEditor()));

    // The input-mute value is the one that silences the device's input (its listeners hear
    // of a change through the message loop).
    for (const bool muted : { false, true, false })
    {
        holder->getMuteInputValue() = muted;
        EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] { return holder->muteInput.load() == muted; }));
    }

    found->setMuteNotificationHeightMultiplier (1.5f);
    EXPECT_FLOAT_EQ (shell.window->getMuteNotificationHeightMultiplier(), 1.5f);
}

TEST (VanticStandaloneFilterWindow, CloseStopsTheRecordingAndWritesTheSettings)
{
    const auto settingsFile = shelltest::expectedSettingsFile (juce::File ("~"));
    ASSERT_EQ (juce::VanticStandaloneFilterWindow::getSettingsOptions().getDefaultFile(), settingsFile);

    shelltest::ShellWindow shell;
    auto& holder = *shell.window->getPluginHolder();
    auto& processor = dynamic_cast<Processor&> (*holder.processor);

    // A take running when the user closes the window.
    const auto take = juce::File::createTempFile (".wav");
    processor.recorder.setSampleRate (44100.0);
    processor.recorder.startRecording (take, true);
    ASSERT_TRUE (processor.recorder.isRecording());

    juce::AudioBuffer<float> block (1, 4410);
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, 0.5f * std::sin ((float) i * 0.05f));
    processor.recorder.addSamples (block.getArrayOfReadPointers(), block.getNumSamples());

    // A knob turned away from its default, and the input unmuted.
    auto* outputGain = processor.apvts.getParameter (OUTPUT_GAIN_ID);
    ASSERT_NE (outputGain, nullptr);
    const auto turned = outputGain->getDefaultValue() < 0.5f ? 0.8f : 0.2f;
    outputGain->setValueNotifyingHost (turned);
    holder.getMuteInputValue() = false;

    shell.window->closeButtonPressed();

    // The take is complete and closed at once: its header counts every sample handed over.
    EXPECT_FALSE (processor.recorder.isRecording());
    const auto recorded = standalonetest::readWav (take);
    EXPECT_EQ (recorded.numChannels, 1);
    EXPECT_EQ (recorded.samples.getNumSamples(), block.getNumSamples());
    take.deleteFile();

    // The settings file on disk already holds the device state and the processor's state.
    ASSERT_TRUE (settingsFile.existsAsFile());
    const auto written = shelltest::openShellSettings();
    EXPECT_TRUE (written->containsKey ("shouldMuteInput"));
    EXPECT_FALSE (written->getBoolValue ("shouldMuteInput", true));
    EXPECT_TRUE (written->getValue ("filterState").isNotEmpty());

    const auto setup = written->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->hasTagName ("DEVICESETUP"));
    EXPECT_TRUE (setup->getStringAttribute ("audioOutputDeviceName").isEmpty());

    // The stored processor state brings the knob back.
    juce::MemoryBlock state;
    ASSERT_TRUE (state.fromBase64Encoding (written->getValue ("filterState")));
    auto restored = standalonetest::makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    restored->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (restored->apvts.getParameter (OUTPUT_GAIN_ID)->getValue(), outputGain->getValue(), 1e-6f);
}

TEST (VanticStandaloneFilterWindow, TheEditorHasTheKeysWhenTheWindowOpensOrTakesThemAgain)
{
    const shelltest::XTestDisplay display;
    ASSERT_TRUE (display.isOpen());

    shelltest::ShellWindow shell;
    auto& window = *shell.window;
    auto* editor = dynamic_cast<VanticLegacyUpdatedEditor*> (window.getEditor());
    ASSERT_NE (editor, nullptr);

    const auto focusedName = [] {
        auto* c = juce::Component::getCurrentlyFocusedComponent();
        return c != nullptr ? juce::String (typeid (*c).name()) + " " + c->getName() : juce::String ("nobody");
    };

    // Opened as the app opens it; the display gives it the keyboard as a window manager does.
    window.setVisible (true);
    ASSERT_TRUE (shelltest::runMessageLoopUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); }));
    const auto windowId = (::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    int tick = 0;
    EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] {
        if (tick++ % 20 == 0)
            display.focus (windowId);

        return editor->hasKeyboardFocus (false);
    })) << focusedName();

    // The mute notice's button and the Options button leave the keys with the editor.
    EXPECT_FALSE (window.getMuteNotificationBar().settingsButton.getWantsKeyboardFocus());
    EXPECT_FALSE (window.getOptionsButton().getWantsKeyboardFocus());

    // Whenever the window itself takes the keys again, they go on to the editor; an open
    // popup's field that has them keeps them.
    window.grabKeyboardFocus();
    EXPECT_TRUE (editor->hasKeyboardFocus (false)) << focusedName();

    editor->standaloneTools.recorderControls.startRecording();
    editor->standaloneTools.recorderControls.stopRecording();
    auto& field = editor->standaloneTools.recordingPopup.fileNameEditor;
    ASSERT_TRUE (shelltest::runMessageLoopUntil ([&] { return field.hasKeyboardFocus (false); })) << focusedName();
    window.toFront (true);
    EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] { return window.isActiveWindow(); }));
    EXPECT_TRUE (field.hasKeyboardFocus (false)) << focusedName();
    editor->standaloneTools.recordingPopup.closeWindow();
}

TEST (VanticStandaloneFilterWindow, AResetFromTheOptionsMenuKeepsTheNoticeCoveredAndTheKeysWithTheNewEditor)
{
    const shelltest::XTestDisplay display;
    ASSERT_TRUE (display.isOpen());

    shelltest::ShellWindow shell;
    auto& window = *shell.window;
    window.getPluginHolder()->getMuteInputValue() = true;
    window.setVisible (true);
    ASSERT_TRUE (shelltest::runMessageLoopUntil ([&] { return window.getPeer() != nullptr && window.isShowing(); }));
    display.focus ((::Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle());
    ASSERT_TRUE (shelltest::runMessageLoopUntil ([&] { return window.getEditor() != nullptr && window.getEditor()->hasKeyboardFocus (false); }));

    window.handleOptionsMenuResult (4);

    auto* editor = dynamic_cast<VanticLegacyUpdatedEditor*> (window.getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] { return editor->hasKeyboardFocus (false); }));

    // The new content's notice is ours again, and it still leads to the product's settings.
    auto& bar = window.getMuteNotificationBar();
    EXPECT_TRUE (window.getContentComponent()->isParentOf (&bar));
    EXPECT_TRUE (bar.isShowing());
    EXPECT_EQ (bar.getBounds(), bar.getParentComponent()->getLocalBounds());

    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    bar.settingsButton.triggerClick();
    EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] { return editor->settingsWindow.isVisible(); }));
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows) << "a dialog window of its own opened";
    editor->settingsWindow.closeWindow();
}

TEST (VanticStandaloneFilterWindow, TheNoticeBarFollowsTheDevicesAndNoOutputOutranksTheMutedInput)
{
    // The user opens a card, mutes the input, closes the card, unmutes it, resets the app:
    // at each step the bar above the editor says what it must, or is not there.
    shelltest::ShellWindow shell;
    auto& window = *shell.window;
    auto& holder = *window.getPluginHolder();
    auto& bar = window.getMuteNotificationBar();
    window.setVisible (true);

    // The mute value tells its listeners, the holder's and the window's, in one message.
    const auto mute = [&] (bool muted) {
        holder.getMuteInputValue() = muted;
        ASSERT_TRUE (shelltest::runMessageLoopUntil ([&] { return holder.muteInput.load() == muted; }));
    };

    using Notice = VanticMuteNotificationBar::Notice;
    fakeaudio::DeviceLog log;
    fakeaudio::DeviceSpec card;
    card.name = "Card";

    struct Step
    {
        const char* name;
        std::function<void()> act;
        std::optional<Notice> notice; // nothing: no bar
    };

    const std::vector<Step> steps {
        { "no device, the input not muted", [&] { mute (false); }, Notice::noAudioOutput },
        { "a card opened", [&] { ASSERT_EQ (fakeaudio::openCard (holder.deviceManager, log, card), ""); }, std::nullopt },
        { "the input muted", [&] { mute (true); }, Notice::inputMuted },
        { "the card closed", [&] { holder.deviceManager.closeAudioDevice(); }, Notice::noAudioOutput },
        { "the input not muted", [&] { mute (false); }, Notice::noAudioOutput },
        { "reset to the default state", [&] { window.handleOptionsMenuResult (4); }, Notice::noAudioOutput },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        ASSERT_NO_FATAL_FAILURE (step.act());

        const auto shown = step.notice.has_value();
        const auto barIsRight = [&] {
            auto* editor = window.getEditor();
            return editor != nullptr && bar.isShowing() == shown && (! shown || bar.getNotice() == *step.notice)
                   && editor->getY() == (shown ? 30 : 0);
        };

        // The device manager tells of a change through the message loop.
        EXPECT_TRUE (shelltest::runMessageLoopUntil (barIsRight))
            << "bar " << (bar.isShowing() ? "shown" : "hidden") << ", saying " << VanticMuteNotificationBar::getNoticeText (bar.getNotice());
    }
}
