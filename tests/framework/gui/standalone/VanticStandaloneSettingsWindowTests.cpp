#include <gtest/gtest.h>

#include "tests/support/GuiTestSupport.h"
#include "product/PluginProcessor.h"
#include "tests/framework/gui/standalone/StandaloneUiTestSupport.h"
#include "framework/gui/standalone/VanticStandaloneSettingsWindow.h"

#include "tests/framework/app/ShellTestSupport.h"
#include "tests/framework/standalone/StandaloneTestSupport.h"

using namespace guitest;
using namespace devicetest;

namespace
{
    /** The settings window as the editor holds it: a child of the editor, placed by the
        editor's rule in its horizontal layout. */
    struct WindowInEditor
    {
        // The default 1000 x 565 editor is the size the expected values below are derived from.
        explicit WindowInEditor (int w = 1000, int h = 565) : editor (w, h), window (host.state)
        {
            // The window is added hidden; tests show it through openWindow or setVisible.
            editor.addChildComponent (window);
        }

        void place (bool horizontal = true, float widthMultiplier = 1.0f, float heightMultiplier = 1.0f)
        {
            // The static rule is called directly, so the placement can be checked apart from the
            // window's own state.
            const auto bounds = VanticStandaloneSettingsWindow::getBoundsInEditor ((float) editor.getWidth(), (float) editor.getHeight(),
                                                                                   horizontal, widthMultiplier, heightMultiplier);
            // Float bounds keep the fractional size that widthFloat and heightFloat report.
            window.setBoundsFloat (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight());
        }

        /** Opens the window as the editor does, its device panel on a fake device manager
            with the named device open and its switch bound to mute. */
        void openWithDevice (const juce::String& deviceName)
        {
            manager = fakeaudio::makeManager (deviceName);
            // Channel limits of two per side, and the mute switch bound to the fixture's value.
            window.setupDevicePanel (*manager, 2, 2, mute);
            window.openWindow();
            // Placing after opening lays the window out at the editor's size.
            place();
        }

        // Declared before the window, so the window and its selector, which refer to the manager
        // and mute value, are destroyed before them.
        std::unique_ptr<fakeaudio::DeviceManager> manager;
        juce::Value mute { false };
        // The host is built before the window, which takes its state in its constructor.
        ParameterHost host;
        StandInEditor editor;
        VanticStandaloneSettingsWindow window;
    };

    // Counts direct children that are selectors, which shows whether an old selector was removed
    // rather than just hidden.
    int countSelectors (const juce::Component& parent)
    {
        int n = 0;

        for (auto* child : parent.getChildren())
            if (dynamic_cast<VanticDeviceSelector*> (child) != nullptr)
                ++n;

        return n;
    }

    // A processor with no parameters and the given buses, for the channel maxima cases.
    struct BusHost : testhelpers::ParameterHolder
    {
        using Buses = BusesProperties;
        explicit BusHost (const Buses& buses) : ParameterHolder ({}, buses) {}
    };
}

TEST (VanticStandaloneSettingsWindow, IsPlacedCentredInTheEditorByItsRule)
{
    struct Case
    {
        int w, h;
        bool horizontal;
        float widthMultiplier, heightMultiplier;
        float expectedW, expectedH;
    };

    // Horizontal: 0.95 h by 0.85 h, 536.75 x 480.25 for h = 565, times the multipliers (1.2 and
    // 0.9 give 644.1 x 432.225). Vertical: 0.9 w by 0.65 h, 540 x 650 for 600 x 1000.
    const Case cases[] = {
        { 1000, 565, true, 1.0f, 1.0f, 536.75f, 480.25f },
        { 600, 1000, false, 1.0f, 1.0f, 540.0f, 650.0f },
        { 1000, 565, true, 1.2f, 0.9f, 644.1f, 432.225f },
        { 1000, 565, true, 1.0f, 0.5f, 536.75f, 480.25f }, // the height multiplier only acts with the width's
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h));
        WindowInEditor fixture (c.w, c.h);
        fixture.window.setVisible (true);
        fixture.place (c.horizontal, c.widthMultiplier, c.heightMultiplier);

        const auto& window = fixture.window;
        EXPECT_NEAR (window.widthFloat, c.expectedW, 1.0e-3f);
        EXPECT_NEAR (window.heightFloat, c.expectedH, 1.0e-3f);
        // The window's centre, offsets included, matches the editor's centre on both axes.
        EXPECT_NEAR ((float) window.getX() + window.offsetFloat.x + 0.5f * window.widthFloat, 0.5f * (float) c.w, 1.0e-3f);
        EXPECT_NEAR ((float) window.getY() + window.offsetFloat.y + 0.5f * window.heightFloat, 0.5f * (float) c.h, 1.0e-3f);
    }

    WindowInEditor fixture;
    fixture.place();
    // The default placement rounds to 537 x 480.
    EXPECT_EQ (juce::roundToInt (fixture.window.widthFloat), 537);
    EXPECT_EQ (juce::roundToInt (fixture.window.heightFloat), 480);
}

TEST (VanticStandaloneSettingsWindow, LaysOutTheMuteRowAndHandsItsLayoutToTheDevicePanel)
{
    WindowInEditor fixture;
    auto& window = fixture.window;
    fixture.openWithDevice ("Studio Interface");

    // a is 0.85 of the editor height, the window height from the placement rule; sizes below are
    // fractions of it or of the window width.
    const auto a = 0.85f * 565.0f;
    const auto x0 = window.offsetFloat.x, y0 = window.offsetFloat.y, w = window.widthFloat, h = window.heightFloat;
    const auto row = 0.045f * a;
    // The mute row's centre lies 0.02 a below the window's top plus half a row.
    const auto cy = y0 + 0.02f * a + 0.5f * row;

    EXPECT_FLOAT_EQ (window.rowHeight, row);
    // The switch starts at 25% of the width and is 20% wide.
    EXPECT_EQ (window.muteToggle.getBounds(),
               juce::Rectangle<int> ((int) (x0 + 0.25f * w), (int) (cy - 0.5f * row), (int) (0.2f * w), (int) row));
    // The label spans 10% to 24% of the width and is 0.028 a tall, centred on the row.
    EXPECT_EQ (window.muteLabel.getBounds(),
               juce::Rectangle<int> ((int) (x0 + 0.1f * w), (int) (cy - 0.014f * a), (int) (0.14f * w), (int) (0.028f * a)));
    EXPECT_FLOAT_EQ (window.muteLabel.getFont().getHeight(), 0.028f * a);
    EXPECT_EQ (window.muteLabel.getText(), "Mute:");
    bool labelTakesClicks = true, childrenTakeClicks = true;
    window.muteLabel.getInterceptsMouseClicks (labelTakesClicks, childrenTakeClicks);
    // The label does not take mouse clicks.
    EXPECT_FALSE (labelTakesClicks);

    ASSERT_NE (window.deviceSelector, nullptr);
    const auto& selector = *window.deviceSelector;
    // The selector's rows are 0.97 of the window's row height.
    EXPECT_FLOAT_EQ (selector.layoutRowHeight, 0.97f * row);
    EXPECT_FLOAT_EQ (selector.layoutLabelHeight, 0.028f * a);
    EXPECT_FLOAT_EQ (selector.layoutLabelWidth, 0.2f * w);
    EXPECT_FLOAT_EQ (selector.layoutGap, 0.025f * a);
    EXPECT_FLOAT_EQ (selector.layoutControlX, 0.25f * w);
    EXPECT_FLOAT_EQ (selector.layoutLabelX, 0.04f * w);

    EXPECT_NEAR ((float) selector.getX() + selector.offsetFloat.x, x0, 1.0e-3f);
    // The selector starts 0.09 a down and stops 0.025 a above the bottom, 0.115 a less than the
    // window's height.
    EXPECT_NEAR (floatTop (selector), y0 + 0.09f * a, 1.0e-3f);
    EXPECT_NEAR (selector.widthFloat, w, 1.0e-3f);
    EXPECT_NEAR (selector.heightFloat, h - 0.115f * a, 1.0e-3f);

    // Every child of the window draws with the window's look.
    EXPECT_EQ (&selector.settingsPanel->getLookAndFeel(), &window.lookAndFeel);
}

TEST (VanticStandaloneSettingsWindow, WithoutTheShellBuildsNoPanelAndBindsNothing)
{
    WindowInEditor fixture;
    auto& window = fixture.window;

    // A plug-in's processor, and a stand-alone one with no shell window on the desktop.
    EXPECT_FALSE (window.setupFromShell (fixture.host));

    // The wrapper type is set only for the next processor made and reset at once, so later
    // processors are not affected.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    ParameterHost standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (standalone.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
    // No shell window is on the desktop, so no holder is found.
    EXPECT_EQ (VanticStandaloneSettingsWindow::findShellHolder (standalone), nullptr);
    EXPECT_FALSE (window.setupFromShell (standalone));

    EXPECT_EQ (window.deviceSelector, nullptr);
    EXPECT_EQ (countSelectors (window), 0);

    // The window still opens and lays out its mute row; the switch flips only itself.
    window.openWindow();
    fixture.place();
    EXPECT_FALSE (window.muteToggle.getBounds().isEmpty());
    click (window.muteToggle, leftButton);
    EXPECT_TRUE (window.muteToggle.getToggleState());
}

TEST (VanticStandaloneSettingsWindow, EachOpeningBuildsAFreshDevicePanel)
{
    WindowInEditor fixture;
    auto& window = fixture.window;
    fixture.openWithDevice ("Plain Card");
    juce::Component::SafePointer<VanticDeviceSelector> first (window.deviceSelector.get());

    // The device changes while the window is open; the next opening starts from the
    // manager's state.
    fixture.manager->open ("Studio Interface");
    window.setupDevicePanel (*fixture.manager, 2, 2, fixture.mute);

    // Setting up again deletes the old selector.
    EXPECT_EQ (first.getComponent(), nullptr);
    // Exactly one selector child remains, and it shows the manager's current device.
    EXPECT_EQ (countSelectors (window), 1);
    ASSERT_NE (window.deviceSelector, nullptr);
    EXPECT_TRUE (window.deviceSelector->isVisible());
    EXPECT_EQ (window.deviceSelector->settingsPanel->outputDeviceBox->getText(), "Studio Interface");
}

TEST (VanticStandaloneSettingsWindow, MuteToggleSetsAndFollowsTheMuteValue)
{
    WindowInEditor fixture;
    auto& window = fixture.window;
    auto& toggle = window.muteToggle;
    auto& mute = fixture.mute;
    fixture.openWithDevice ("Plain Card");
    ASSERT_EQ (toggle.getName(), "M U T E");

    // A click sets the bound value at once.
    click (toggle, leftButton);
    EXPECT_TRUE ((bool) mute.getValue());

    // Assigning the value notifies the switch asynchronously, so messages are drained before it is
    // read.
    mute = false;
    drainMessages();
    EXPECT_FALSE (toggle.getToggleState());

    mute = true;
    drainMessages();
    EXPECT_TRUE (toggle.getToggleState());

    // While on it reads "M U T E D" on a face of slot 51, 52 while hovered, 53 while pressed
    // (drawn large, so that the text's strokes reach their full colour).
    const juce::SharedResourcePointer<VanticColors> colors;
    const auto w = 240, h = 48;
    toggle.setBounds (0, 0, w, h);
    // A large 48 px face makes the text 21.6 px high, so strokes reach their full colour.
    const auto font = window.lookAndFeel.vanticFonts->slot (VanticFonts::latoRegular).withHeight (0.45f * (float) h);
    const auto muted = inkOfCentredText ("M U T E D", font, w, h);
    const auto plain = inkOfCentredText ("M U T E", font, w, h);
    // The probe must tell the two texts apart for the ink checks to prove anything.
    ASSERT_FALSE (sameInk (muted, plain));

    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        juce::Colour face;
        std::pair<int, int> ink;
        juce::Colour text;
    };
    // When on, faces use slots 51 to 53 with text slot 9; when off, the face is slot 35 with slot
    // 1 overlaid at the state's alpha, as for other buttons.
    const Case cases[] = {
        { true, juce::Button::buttonNormal, colors->slot (51), muted, colors->slot (9) },
        { true, juce::Button::buttonOver, colors->slot (52), muted, colors->slot (9) },
        { true, juce::Button::buttonDown, colors->slot (53), muted, colors->slot (9) },
        { false, juce::Button::buttonNormal, colors->slot (35).overlaidWith (colors->slot (1).withAlpha (0.1f)), plain, colors->slot (10) },
        { false, juce::Button::buttonOver, colors->slot (35).overlaidWith (colors->slot (1).withAlpha (0.4f)), plain, colors->slot (9) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on, " : "off, ") + juce::String ((int) c.state));
        mute = c.on;
        drainMessages();
        toggle.setState (c.state);

        const auto image = snapshot (toggle);
        // x = 0.3 h, about 14 px, lies left of the text on plain face.
        EXPECT_TRUE (rgbNear (image.getPixelAt ((int) (0.3f * (float) h), h / 2), c.face));
        EXPECT_TRUE (sameInk (inkColumns (image, image.getBounds(), c.face), c.ink));

        juce::Colour brightest = c.face;

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image.getPixelAt (x, y).getPerceivedBrightness() > brightest.getPerceivedBrightness())
                    brightest = image.getPixelAt (x, y);

        // The brightest pixel is taken as a full text stroke, which assumes text brighter than
        // face.
        EXPECT_TRUE (rgbNear (brightest, c.text, 3));
    }
}

TEST (VanticStandaloneSettingsWindow, ChannelMaximaComeFromTheBusesDefaultLayouts)
{
    using Buses = BusHost::Buses;
    using Maxima = VanticStandaloneSettingsWindow::ChannelMaxima;
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();

    struct Case
    {
        const char* what;
        Buses buses;
        std::optional<Maxima> shell;
        int inputs, outputs;
    };

    // A side with a bus takes its default layout's channel count over the shell's; a side without
    // one takes the shell's count, negative counts become 0, and with neither the count is 0.
    const Case cases[] = {
        { "both buses decide", Buses().withInput ("In", mono).withOutput ("Out", stereo), Maxima { 4, 8 }, 1, 2 },
        { "no buses: the shell's first configuration", Buses(), Maxima { 3, 6 }, 3, 6 },
        { "a negative count is 0", Buses(), Maxima { -1, 6 }, 0, 6 },
        { "output bus only", Buses().withOutput ("Out", stereo), Maxima { 5, 1 }, 5, 2 },
        { "nothing at all", Buses(), std::nullopt, 0, 0 },
    };

    for (const auto& c : cases)
    {
        BusHost processor (c.buses);
        const auto maxima = VanticStandaloneSettingsWindow::getChannelMaxima (processor, c.shell);
        EXPECT_EQ (maxima.inputs, c.inputs) << c.what;
        EXPECT_EQ (maxima.outputs, c.outputs) << c.what;
    }
}

TEST (VanticStandaloneSettingsWindow, FindsTheShellAndBindsItsDevicesAndMute)
{
    // A real shell window, made visible so the lookup can find it on the desktop.
    shelltest::ShellWindow shell;
    shell.window->setVisible (true);
    auto* holder = shell.window->getPluginHolder();
    ASSERT_NE (holder, nullptr);
    auto& processor = dynamic_cast<Processor&> (*holder->processor);

    WindowInEditor fixture;
    auto& window = fixture.window;

    // Only the stand-alone app's processor leads to the shell.
    const auto plugin = standalonetest::makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    // A VST3 processor leads to no shell, so no selector is built.
    EXPECT_FALSE (window.setupFromShell (*plugin));
    EXPECT_EQ (window.deviceSelector, nullptr);

    ASSERT_EQ (VanticStandaloneSettingsWindow::findShellHolder (processor), holder);
    ASSERT_TRUE (window.setupFromShell (processor));
    ASSERT_NE (window.deviceSelector, nullptr);
    // The selector works on the holder's device manager with limits of two channels per side.
    EXPECT_EQ (&window.deviceSelector->deviceManager, &holder->deviceManager);
    EXPECT_EQ (window.deviceSelector->maxInputChannels, 2);
    EXPECT_EQ (window.deviceSelector->maxOutputChannels, 2);

    window.openWindow();
    fixture.place();

    // The switch shows and sets the shell's input mute, and follows it back.
    auto& mute = holder->getMuteInputValue();
    const auto initially = (bool) mute.getValue();
    EXPECT_EQ (window.muteToggle.getToggleState(), initially);

    click (window.muteToggle, leftButton);
    EXPECT_EQ ((bool) mute.getValue(), ! initially);
    // The holder's muteInput follows the value only after messages run, so the loop runs until it
    // does.
    EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] { return holder->muteInput.load() == ! initially; }));

    mute = initially;
    // Setting the holder's value back returns the switch to its first state.
    EXPECT_TRUE (shelltest::runMessageLoopUntil ([&] { return window.muteToggle.getToggleState() == initially; }));
}
