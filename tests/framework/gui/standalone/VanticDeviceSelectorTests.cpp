/*
 * Checks the audio device selector against a fake device manager: how it lays out its type row,
 * settings panel and MIDI rows, which texts and menu items it shows, and how choices in its boxes,
 * lists and buttons reach the manager. Each test builds a manager with fakeaudio::makeManager for
 * a named fake device and wraps it in a SelectorHarness, which exposes the selector, its settings
 * panel, its layout values and the alerts raised. After a choice, guitest::drainMessages lets the
 * manager's change messages run, so the checks that follow see the panel as rebuilt from the
 * manager's state.
 */
#include <gtest/gtest.h>

#include "tests/framework/gui/standalone/StandaloneUiTestSupport.h"
#include "tests/support/GuiTestSupport.h"

using namespace devicetest;

namespace
{
    /** The whole-pixel top a control gets for a row at y (truncated). */
    int truncated (float y) { return (int) y; }
}

TEST (VanticDeviceSelector, LaysOutTheTypeRowThePanelAndTheMidiRows)
{
    // One layout case: the fake device to open, whether the manager also gets a second device
    // type, and whether the panel is expected to carry the control-panel and reset row.
    struct Case
    {
        const char* device;
        bool secondType;
        bool buttonRow;
    };

    // The control panel and reset buttons exist only for a device with a control panel; the
    // type row only when there is more than one type.
    const Case cases[] = {
        { "Studio Interface", false, true },
        { "Plain Card", false, false },
        { "Plain Card", true, false },
    };

    for (const auto& c : cases)
    {
        // All cases share the same assertions, so the trace names the device and type count on any
        // failure.
        SCOPED_TRACE (juce::String (c.device) + (c.secondType ? ", two types" : ", one type"));

        auto manager = fakeaudio::makeManager (c.device, c.secondType);
        // The panel's channel, rate and buffer rows exist only with an open device, so a case
        // without one stops here rather than dereferencing null boxes below.
        ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);
        SelectorHarness harness (*manager);
        auto& selector = harness.selector;
        auto& panel = harness.panel();

        const auto r = harness.layout.rowHeight, g = harness.layout.gap, cx = harness.layout.controlX;
        // W and H are the selector's size in the harness; every expected position below is derived
        // from them and from the offsets, which keep the fractional part that integer bounds drop.
        const auto y0 = selector.offsetFloat.y, x0 = selector.offsetFloat.x, W = 540.0f, H = 440.0f;

        // Type row on top, or the panel right at the top.
        EXPECT_EQ (selector.deviceTypeBox != nullptr, c.secondType);
        // With a type row, the panel starts one row and one gap lower; with r = 20 and g = 10 that
        // is 30 below the selector's top.
        const auto panelTop = c.secondType ? y0 + r + g : y0;

        if (c.secondType)
        {
            // The type box sits at the control column, takes 0.515 of the width (278 px for W =
            // 540) and is one row tall.
            EXPECT_EQ (selector.deviceTypeBox->getBounds(), juce::Rectangle<int> ((int) cx, 0, (int) (0.515f * W), (int) r));
            // The label is centred in the row: its top is (r - labelHeight) / 2 below the row's
            // top, truncated as integer bounds are.
            EXPECT_EQ (selector.deviceTypeLabel->getY(), truncated (y0 + 0.5f * (r - harness.layout.labelHeight)));
        }

        // The MIDI rows at the bottom, one gap above the bottom edge.
        const auto yOut = y0 + H - g - r;
        // Asserted, not expected, because the lines below dereference both.
        ASSERT_NE (selector.midiOutputBox, nullptr);
        ASSERT_NE (selector.midiInputsList, nullptr);
        EXPECT_EQ (selector.midiOutputBox->getY(), truncated (yOut));
        // The MIDI inputs list spans three rows and ends one gap above the output box.
        EXPECT_NEAR (floatTop (*selector.midiInputsList), yOut - g - 3.0f * r, 1.0e-3f);
        EXPECT_NEAR (selector.midiInputsList->heightFloat, 3.0f * r, 1.0e-3f);
        EXPECT_EQ (selector.midiInputsList->getRowHeight(), (int) r);
        // Lists cut their corners by half a row height.
        EXPECT_FLOAT_EQ (selector.midiInputsList->cutSize, 0.5f * r);

        // The panel fills what is left, one gap above the MIDI inputs.
        EXPECT_NEAR (floatTop (panel), panelTop, 1.0e-3f);
        EXPECT_NEAR ((float) panel.getX() + panel.offsetFloat.x, x0, 1.0e-3f);
        // The panel's bottom is one gap above the MIDI inputs list's top, so it takes all the
        // height between the type row and the MIDI rows.
        EXPECT_NEAR (floatTop (panel) + panel.heightFloat, yOut - g - 3.0f * r - g, 1.0e-3f);

        // Inside the panel: seven rows with equal gaps that fill its height exactly.
        const auto p0 = panel.offsetFloat.y, h = panel.heightFloat, w = panel.widthFloat;
        // With the button row the panel holds 11 row heights (input, output, three per channel
        // list, rate, buffer, buttons) and six gaps; without it, 10 heights and five gaps. For h =
        // 300 and r = 20 with buttons, the gap is (300 - 220) / 6 ≈ 13.3.
        const auto gap = c.buttonRow ? (h - 11.0f * r) / 6.0f : (h - 10.0f * r) / 5.0f;
        // Cumulative row tops; rows[3] adds 5 r because the input channel list above it spans
        // three rows, and rows[4] adds another three for the output list.
        const float rows[] = { p0, p0 + r + gap, p0 + 2 * r + 2 * gap, p0 + 5 * r + 3 * gap,
                               p0 + 8 * r + 4 * gap, p0 + 9 * r + 5 * gap, p0 + 10 * r + 6 * gap };

        // Boxes are placed on whole pixels and so are compared by truncated top, while the lists
        // keep float bounds and are compared by floatTop.
        EXPECT_EQ (panel.inputDeviceBox->getY(), truncated (rows[0]));
        EXPECT_EQ (panel.outputDeviceBox->getY(), truncated (rows[1]));
        ASSERT_NE (panel.inputChannelsList, nullptr);
        ASSERT_NE (panel.outputChannelsList, nullptr);
        EXPECT_NEAR (floatTop (*panel.inputChannelsList), rows[2], 1.0e-3f);
        EXPECT_NEAR (floatTop (*panel.outputChannelsList), rows[3], 1.0e-3f);
        EXPECT_EQ (panel.inputChannelsList->getRowHeight(), (int) r);
        EXPECT_EQ (panel.sampleRateBox->getY(), truncated (rows[4]));
        EXPECT_EQ (panel.bufferSizeBox->getY(), truncated (rows[5]));
        EXPECT_EQ (panel.sampleRateLabel->getY(), truncated (rows[4] + 0.5f * (r - harness.layout.labelHeight)));
        EXPECT_EQ (panel.sampleRateLabel->getX(), (int) harness.layout.labelX);

        EXPECT_EQ (panel.controlPanelButton != nullptr, c.buttonRow);
        EXPECT_EQ (panel.resetDeviceButton != nullptr, c.buttonRow);

        const auto lastRowBottom = c.buttonRow ? rows[6] + r : rows[5] + r;
        // The equal gaps leave no slack: the last row's bottom lands on the panel's bottom.
        EXPECT_NEAR (lastRowBottom, p0 + h, 1.0e-3f);

        if (c.buttonRow)
        {
            // The control panel button is 5.2 rows wide; the reset button follows it after a
            // further 0.04 of the panel width.
            EXPECT_EQ (panel.controlPanelButton->getBounds(),
                       juce::Rectangle<int> ((int) cx, truncated (rows[6]), (int) (5.2f * r), (int) r));
            EXPECT_EQ (panel.resetDeviceButton->getX(), (int) (cx + 5.2f * r + 0.04f * w));
        }

        // The right column: test button beside the output box, meter beside the input box.
        const auto bx = panel.offsetFloat.x + 0.78f * w;
        EXPECT_EQ (panel.testButton->getBounds(), juce::Rectangle<int> ((int) bx, truncated (rows[1]), (int) (3.8f * r), (int) r));
        // The meter is 0.95 r tall and 4.5 times as wide as tall; its 0.025 r top offset centres
        // it in the input row, since (r - 0.95 r) / 2 = 0.025 r.
        EXPECT_EQ (panel.inputLevelMeter->getBounds(),
                   juce::Rectangle<int> ((int) bx, truncated (rows[0] + 0.025f * r), (int) (4.5f * 0.95f * r), (int) (0.95f * r)));
    }
}

TEST (VanticDeviceSelector, ShowsTheDeviceTextsAndTheNoDeviceItems)
{
    auto manager = fakeaudio::makeManager ("Studio Interface");
    SelectorHarness harness (*manager);
    auto& panel = harness.panel();
    const auto none = juce::String ("<< none >>");

    // Devices by name, the no-device item last.
    const std::vector<std::pair<int, juce::String>> deviceItems { { 1, "Studio Interface" }, { 2, "Plain Card" }, { 3, "Busy Card" }, { 4, "Odd Clock" }, { -1, none } };
    // menuItems reads each box as (id, text) pairs.
    EXPECT_EQ (menuItems (*panel.outputDeviceBox), deviceItems);
    EXPECT_EQ (menuItems (*panel.inputDeviceBox), deviceItems);
    EXPECT_EQ (panel.outputDeviceBox->getText(), "Studio Interface");

    // The MIDI output box starts with the no-device item and a separator, whatever MIDI
    // outputs the machine has after them.
    const auto midiOutputs = menuItems (*harness.selector.midiOutputBox);
    // At least the no-device item and the separator, whatever the machine has.
    ASSERT_GE (midiOutputs.size(), 2u);
    EXPECT_EQ (midiOutputs[0], std::make_pair (-1, none));
    // The separator reads as id 0.
    EXPECT_EQ (midiOutputs[1].first, 0);
    // The remaining entries count the machine's own MIDI outputs, so this holds on any host.
    EXPECT_EQ ((int) midiOutputs.size() - 2, juce::MidiOutput::getAvailableDevices().size());

    // Each rate is its own item id.
    EXPECT_EQ (menuItems (*panel.sampleRateBox),
               (std::vector<std::pair<int, juce::String>> { { 44100, "44100 Hz" }, { 48000, "48000 Hz" } }));
    EXPECT_EQ (panel.sampleRateBox->getText(), "44100 Hz");
    // 256 samples at 44100 Hz is 5.805 ms, shown to one decimal as 5.8.
    EXPECT_EQ (panel.bufferSizeBox->getText(), "256 samples (5.8 ms)");
    // The first buffer size is 128 samples, 2.9 ms at 44100 Hz.
    EXPECT_EQ (menuItems (*panel.bufferSizeBox)[0].second, "128 samples (2.9 ms)");

    // Labels and buttons (the buttons show their names).
    EXPECT_EQ (panel.inputDeviceLabel->getText(), "Input:");
    EXPECT_EQ (panel.outputDeviceLabel->getText(), "Output:");
    EXPECT_EQ (panel.inputChannelsLabel->getText(), "Input channels:");
    EXPECT_EQ (panel.outputChannelsLabel->getText(), "Output channels:");
    EXPECT_EQ (panel.sampleRateLabel->getText(), "Sample rate:");
    EXPECT_EQ (panel.bufferSizeLabel->getText(), "Audio buffer size:");
    EXPECT_EQ (harness.selector.midiInputsLabel->getText(), "Active MIDI inputs:");
    EXPECT_EQ (harness.selector.midiOutputLabel->getText(), "MIDI Output:");
    EXPECT_EQ (harness.selector.midiOutputLabel->getName(), "lm");
    EXPECT_EQ (panel.sampleRateLabel->getJustificationType(), juce::Justification (juce::Justification::right));

    EXPECT_EQ (panel.testButton->getName(), "T E S T");
    EXPECT_EQ (panel.testButton->getTooltip(), "Plays a test tone");
    EXPECT_EQ (panel.controlPanelButton->getName(), "C O N T R O L   P A N E L");
    EXPECT_EQ (panel.resetDeviceButton->getName(), "R E S E T   D E V I C E");
    EXPECT_TRUE (panel.testButton->isEnabled());

    // Channel rows by name.
    EXPECT_EQ (panel.inputChannelsList->items, juce::StringArray ("In 1", "In 2", "In 3", "In 4"));
    EXPECT_EQ (panel.outputChannelsList->items, juce::StringArray ("Out 1", "Out 2"));
}

TEST (VanticDeviceSelector, BufferSizesAtAReportedRateOfZeroCountAt48000)
{
    auto manager = fakeaudio::makeManager ("Odd Clock");
    // The fake device "Odd Clock" reports a sample rate of 0, which the panel must still turn into
    // a buffer time.
    ASSERT_EQ (manager->getCurrentAudioDevice()->getCurrentSampleRate(), 0.0);
    SelectorHarness harness (*manager);

    // At a reported rate of 0 the time is counted at 48000 Hz: 256 / 48000 = 5.33 ms, shown as
    // 5.3.
    EXPECT_EQ (harness.panel().bufferSizeBox->getText(), "256 samples (5.3 ms)");

    struct Case
    {
        int samples;
        double rate;
        const char* text;
    };
    // 64 / 96000 = 0.667 ms rounds to 0.7; 1024 / 48000 = 21.33 ms rounds to 21.3.
    const Case cases[] = {
        { 256, 44100.0, "256 samples (5.8 ms)" },
        { 256, 0.0, "256 samples (5.3 ms)" },
        { 64, 96000.0, "64 samples (0.7 ms)" },
        { 1024, 48000.0, "1024 samples (21.3 ms)" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AudioDeviceSettingsPanel::getBufferSizeText (c.samples, c.rate), c.text);
}

TEST (VanticDeviceSelector, MidiInputsAreListedByTheirLastWord)
{
    struct Case
    {
        const char* name;
        const char* shown;
    };
    // The shown name is the last space-separated word: "USB Keystation 61 MIDI 1" shows as "1", a
    // trailing space is dropped, and an empty name stays empty.
    const Case cases[] = {
        { "Midi Through Port-0", "Port-0" },
        { "USB Keystation 61 MIDI 1", "1" },
        { "Keystation", "Keystation" },
        { "Pedalboard ", "Pedalboard" },
        { "", "" },
    };

    // The raw name is streamed on failure, since the empty and trailing-space cases would
    // otherwise be hard to tell apart.
    for (const auto& c : cases)
        EXPECT_EQ (VanticDeviceSelector::getMidiInputDisplayName (c.name), c.shown) << "\"" << c.name << "\"";
}

TEST (VanticDeviceSelector, ChoosingNoOutputClosesItAndDisablesTheTestButton)
{
    auto manager = fakeaudio::makeManager ("Studio Interface");
    SelectorHarness harness (*manager);
    auto& panel = harness.panel();
    ASSERT_TRUE (panel.testButton->isEnabled());

    // Id -1 is the no-device item; a synchronous notification runs the panel's handler before this
    // call returns, so the setup can be checked at once.
    panel.outputDeviceBox->setSelectedId (-1, juce::sendNotificationSync);

    const auto setup = manager->getAudioDeviceSetup();
    // Only the output is closed: the input keeps its device and the output channels are all
    // cleared.
    EXPECT_TRUE (setup.outputDeviceName.isEmpty());
    EXPECT_EQ (setup.inputDeviceName, "Studio Interface");
    EXPECT_TRUE (setup.outputChannels.isZero());
    EXPECT_FALSE (panel.testButton->isEnabled());

    // Still so once the manager's change has gone round.
    guitest::drainMessages();
    EXPECT_EQ (panel.outputDeviceBox->getSelectedId(), -1);
    EXPECT_EQ (panel.inputDeviceBox->getText(), "Studio Interface");
    EXPECT_FALSE (panel.testButton->isEnabled());
    // Choosing no output is not an error, so no alert is raised.
    EXPECT_TRUE (harness.errors.empty());
}

TEST (VanticDeviceSelector, ADeviceThatFailsToOpenRaisesTheAlert)
{
    auto manager = fakeaudio::makeManager ("Studio Interface");
    SelectorHarness harness (*manager);
    auto& panel = harness.panel();

    // Id 3 is the fourth device item, and the fake manager fails to open it.
    panel.outputDeviceBox->setSelectedId (3, juce::sendNotificationSync); // "Busy Card"

    // Exactly one alert, carrying the manager's error text as its message.
    ASSERT_EQ (harness.errors.size(), 1u);
    EXPECT_EQ (harness.errors[0].title, "Error when trying to open audio device!");
    EXPECT_EQ (harness.errors[0].message, "The device is in use by another program");

    // The boxes then show what the manager has: no device, nothing to test or configure.
    guitest::drainMessages();
    // After the failed open the manager has no device, so both boxes fall back to the no-device
    // item.
    EXPECT_EQ (manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (panel.outputDeviceBox->getSelectedId(), -1);
    EXPECT_EQ (panel.inputDeviceBox->getSelectedId(), -1);
    EXPECT_FALSE (panel.testButton->isEnabled());
    // The level meter stays; the channel, rate, buffer and control panel rows are removed because
    // they need a device.
    EXPECT_NE (panel.inputLevelMeter, nullptr);
    EXPECT_EQ (panel.inputChannelsList, nullptr);
    EXPECT_EQ (panel.sampleRateBox, nullptr);
    EXPECT_EQ (panel.bufferSizeBox, nullptr);
    EXPECT_EQ (panel.controlPanelButton, nullptr);

    // Choosing a working device again brings it all back.
    panel.outputDeviceBox->setSelectedId (2, juce::sendNotificationSync); // "Plain Card"
    guitest::drainMessages();
    ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getName(), "Plain Card");
    EXPECT_TRUE (panel.testButton->isEnabled());
    EXPECT_NE (panel.sampleRateBox, nullptr);
    // Recovering raises no further alert: the count is still the one from the failed open.
    EXPECT_EQ (harness.errors.size(), 1u);
}

TEST (VanticDeviceSelector, RateAndBufferSizeChoicesReachTheDevice)
{
    auto manager = fakeaudio::makeManager ("Studio Interface");
    SelectorHarness harness (*manager);
    auto& panel = harness.panel();

    // The synchronous notification applies the rate to the open device before the call returns.
    panel.sampleRateBox->setSelectedId (48000, juce::sendNotificationSync);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);

    // The panel catches up with the manager's change before the next choice is made on it.
    guitest::drainMessages();
    panel.bufferSizeBox->setSelectedId (512, juce::sendNotificationSync);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 512);

    guitest::drainMessages();
    EXPECT_EQ (panel.sampleRateBox->getText(), "48000 Hz");
    // 512 samples at the new 48000 Hz is 10.67 ms, shown as 10.7.
    EXPECT_EQ (panel.bufferSizeBox->getText(), "512 samples (10.7 ms)");
    EXPECT_TRUE (harness.errors.empty());
}

TEST (VanticDeviceSelector, ChannelRowsFlipWithinTheChannelLimits)
{
    auto manager = fakeaudio::makeManager ("Studio Interface");
    // The two counts are the channel limits the comments below rely on: at most two active
    // channels.
    SelectorHarness harness (*manager, 2, 2);
    auto& list = *harness.panel().inputChannelsList;
    ASSERT_EQ (list.getNumRows(), 4);

    // The active inputs as a bit mask: bit n is channel n + 1.
    const auto inputs = [&] { return manager->getAudioDeviceSetup().inputChannels.toInteger(); };
    // The tick column is as wide as a row is tall, so x below tickX is on the tick.
    const auto tickX = (float) list.getRowHeight();
    const auto clickRow = [&] (int row, float x) {
        list.listBoxItemClicked (row, guitest::mouseEvent (list, { x, 5.0f }, guitest::leftButton));
        guitest::drainMessages();
    };

    // Channels 1 and 2 start active.
    ASSERT_EQ (inputs(), 0b0011);

    // A click right of the tick column only selects the row.
    clickRow (2, tickX + 10.0f);
    EXPECT_EQ (inputs(), 0b0011);
    EXPECT_TRUE (list.isRowSelected (2));

    // On the tick: at the maximum of two, the first active channel gives way.
    clickRow (2, 0.5f * tickX);
    EXPECT_EQ (inputs(), 0b0110);

    // Below the first active channel, the highest one gives way.
    clickRow (0, 0.5f * tickX);
    EXPECT_EQ (inputs(), 0b0011);

    // A double click and Return switch channels off, down to none (the minimum is 0).
    list.listBoxItemDoubleClicked (1, guitest::mouseEvent (list, { tickX + 10.0f, 5.0f }, guitest::leftButton));
    guitest::drainMessages();
    EXPECT_EQ (inputs(), 0b0001);
    // Return toggles the row it is given, switching off the last channel.
    list.returnKeyPressed (0);
    guitest::drainMessages();
    EXPECT_EQ (inputs(), 0);

    EXPECT_TRUE (harness.errors.empty());
}

TEST (VanticDeviceSelector, ResetAndControlPanelButtonsRestartTheDevice)
{
    auto manager = fakeaudio::makeManager ("Studio Interface");
    SelectorHarness harness (*manager);
    auto& panel = harness.panel();
    // The fake manager counts device opens, so each restart shows as one more.
    const auto opensBefore = manager->log.opens;

    // Reset reopens the same device, adding exactly one open.
    panel.resetDeviceButton->triggerClick();
    guitest::drainMessages();
    EXPECT_EQ (manager->log.opens, opensBefore + 1);
    ASSERT_NE (manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager->getCurrentAudioDevice()->getName(), "Studio Interface");

    // The device's own panel reports a change: the device is restarted.
    ASSERT_NE (panel.controlPanelButton, nullptr);
    // The fake device's control panel is shown once and reports a change, which makes the selector
    // reopen the device.
    panel.controlPanelButton->triggerClick();
    guitest::drainMessages();
    EXPECT_EQ (manager->log.controlPanelsShown, 1);
    EXPECT_EQ (manager->log.opens, opensBefore + 2);
    EXPECT_NE (manager->getCurrentAudioDevice(), nullptr);
}

TEST (VanticDeviceSelector, TheTypeBoxSwitchesTheDeviceTypeAndItsPanel)
{
    auto manager = fakeaudio::makeManager ("Plain Card", true);
    SelectorHarness harness (*manager);
    ASSERT_NE (harness.selector.deviceTypeBox, nullptr);
    // The first device type's name shows in the type box.
    EXPECT_EQ (harness.selector.deviceTypeBox->getText(), "Fake Audio");
    // The safe pointer goes null if the panel is deleted, which shows whether a new panel replaced
    // it.
    juce::Component::SafePointer<AudioDeviceSettingsPanel> firstPanel (harness.selector.settingsPanel.get());

    // Without an open device the manager switches at once.
    manager->closeAudioDevice();
    // Id 2 selects the second device type.
    harness.selector.deviceTypeBox->setSelectedId (2, juce::sendNotificationSync);
    guitest::drainMessages();

    EXPECT_EQ (manager->getCurrentAudioDeviceType(), "Other Audio");
    EXPECT_EQ (harness.selector.settingsPanelType, "Other Audio");
    ASSERT_NE (harness.selector.settingsPanel, nullptr);
    EXPECT_EQ (firstPanel.getComponent(), nullptr) << "a new panel for the new type";
    // The new panel lists the new type's devices, again with the no-device item last.
    EXPECT_EQ (menuItems (*harness.panel().outputDeviceBox),
               (std::vector<std::pair<int, juce::String>> { { 1, "Other Card" }, { -1, "<< none >>" } }));

    // The panel is laid out below the type row.
    EXPECT_NEAR (floatTop (harness.panel()), harness.selector.offsetFloat.y + 30.0f, 1.0e-3f);
}
