/*
 * Builds the stand-alone app's settings popup: a mute switch and its label above a device panel
 * that is made on demand. setupFromShell reaches the shell's plug-in holder through
 * findShellHolder, turns its first channel configuration and the processor's main buses into
 * channel maxima with getChannelMaxima, and hands them to setupDevicePanel, which replaces the
 * panel and binds the switch to the holder's input-mute value. placeComponents sizes every child
 * from the window's float bounds and its parent's size, and skips the panel while none has been
 * built. The look-and-feel member is installed in the constructor and removed in the destructor.
 */
#include "framework/gui/standalone/VanticStandaloneSettingsWindow.h"

#include "framework/platform/StandaloneShell.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

VanticStandaloneSettingsWindow::VanticStandaloneSettingsWindow (juce::AudioProcessorValueTreeState&)
{
    setLookAndFeel (&lookAndFeel);

    // With clicks toggling the state, a click writes through the Value that setupDevicePanel binds
    // to the shell's input-mute value.
    muteToggle.setClickingTogglesState (true);

    addAndMakeVisible (muteToggle);
    addAndMakeVisible (muteLabel);

    // The label passes clicks through to whatever lies beneath it.
    muteLabel.setInterceptsMouseClicks (false, false);
    muteLabel.setJustificationType (juce::Justification::right);
    muteLabel.setColour (juce::Label::textColourId, vanticColors->slot (14));
}

VanticStandaloneSettingsWindow::~VanticStandaloneSettingsWindow()
{
    // Members are destroyed after this body runs, so the window drops its pointer to lookAndFeel
    // before that member goes.
    setLookAndFeel (nullptr);
}

//==============================================================================
juce::StandalonePluginHolder* VanticStandaloneSettingsWindow::findShellHolder (const juce::AudioProcessor& processor)
{
    // Processors from any other wrapper, including the plug-in formats, never get a holder,
    // whatever windows are open.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return nullptr;

    if (auto* shell = StandaloneShell::find())
        return shell->getShellPluginHolder();

    return nullptr;
}

VanticStandaloneSettingsWindow::ChannelMaxima
VanticStandaloneSettingsWindow::getChannelMaxima (const juce::AudioProcessor& processor,
                                                  std::optional<ChannelMaxima> firstShellConfiguration)
{
    ChannelMaxima maxima;

    // Negative counts from the shell are clamped to 0; with no configuration both maxima stay 0
    // unless a bus below sets them.
    if (firstShellConfiguration.has_value())
    {
        maxima.inputs = juce::jmax (0, firstShellConfiguration->inputs);
        maxima.outputs = juce::jmax (0, firstShellConfiguration->outputs);
    }

    // A main bus overrides the shell's figure. Example: shell {-1, 2} and only a stereo output bus
    // give inputs 0, outputs 2.
    if (auto* bus = processor.getBus (true, 0))
        maxima.inputs = juce::jmax (0, bus->getDefaultLayout().size());

    if (auto* bus = processor.getBus (false, 0))
        maxima.outputs = juce::jmax (0, bus->getDefaultLayout().size());

    return maxima;
}

bool VanticStandaloneSettingsWindow::setupFromShell (const juce::AudioProcessor& processor)
{
    auto* holder = findShellHolder (processor);

    if (holder == nullptr)
        return false;

    std::optional<ChannelMaxima> firstConfiguration;

    if (! holder->channelConfiguration.isEmpty())
    {
        const auto& first = holder->channelConfiguration.getReference (0);
        firstConfiguration = ChannelMaxima { first.numIns, first.numOuts };
    }

    const auto maxima = getChannelMaxima (processor, firstConfiguration);
    setupDevicePanel (holder->deviceManager, maxima.inputs, maxima.outputs, holder->getMuteInputValue());
    return true;
}

void VanticStandaloneSettingsWindow::setupDevicePanel (juce::AudioDeviceManager& manager, int maxInputChannels,
                                                       int maxOutputChannels, juce::Value& muteInput)
{
    // The old panel is destroyed before the new one is made, so at most one panel is a child at a
    // time.
    deviceSelector.reset();
    deviceSelector = std::make_unique<VanticDeviceSelector> (manager, 0, maxInputChannels, 0, maxOutputChannels,
                                                             true, true, false, false);
    addAndMakeVisible (deviceSelector.get());

    // referTo shares the holder's value, so the switch and the holder's mute setting always show
    // the same state.
    muteToggle.getToggleStateValue().referTo (muteInput);
}

//==============================================================================
juce::Rectangle<float> VanticStandaloneSettingsWindow::getBoundsInEditor (float editorWidth, float editorHeight,
                                                                          bool horizontalLayout, float widthMultiplier,
                                                                          float heightMultiplier)
{
    // Example: a 1000 x 600 editor in the horizontal layout gives 570 x 510, centred at (215, 45).
    auto width = horizontalLayout ? 0.95f * editorHeight : 0.9f * editorWidth;
    auto height = horizontalLayout ? 0.85f * editorHeight : 0.65f * editorHeight;

    // With a width multiplier of exactly 1 the height multiplier is ignored as well.
    if (! juce::exactlyEqual (widthMultiplier, 1.0f))
    {
        width *= widthMultiplier;
        height *= heightMultiplier;
    }

    return { 0.5f * (editorWidth - width), 0.5f * (editorHeight - height), width, height };
}

void VanticStandaloneSettingsWindow::placeComponents()
{
    const auto x0 = offsetFloat.x, y0 = offsetFloat.y, w = widthFloat, h = heightFloat;

    // a is the unit for every size below: 1.35 x the parent's width when the parent is taller than
    // wide, 0.85 x its height otherwise, and the window's own height without a parent. Example: an
    // 800 x 600 parent gives a = 510 and rowHeight about 23.
    float a = h;

    if (const auto* parent = getParentComponent())
        a = parent->getHeight() > parent->getWidth() ? 1.35f * (float) parent->getWidth()
                                                     : 0.85f * (float) parent->getHeight();

    rowHeight = 0.045f * a;
    // Centre line of the mute row, 0.02 a below the window's top.
    const auto cy = y0 + 0.02f * a + 0.5f * rowHeight;

    VanticDeviceSelector::placeTruncated (muteToggle, x0 + 0.25f * w, cy - 0.5f * rowHeight, 0.2f * w, rowHeight);
    VanticDeviceSelector::placeTruncated (muteLabel, x0 + 0.1f * w, cy - 0.014f * a, 0.14f * w, 0.028f * a);
    muteLabel.setFont (vanticFonts->slot (VanticFonts::brandLight).withHeight (0.028f * a));

    // Before setupFromShell has built a panel, only the mute row is laid out.
    if (deviceSelector == nullptr)
        return;

    deviceSelector->layoutRowHeight = 0.97f * rowHeight;
    deviceSelector->layoutLabelHeight = 0.028f * a;
    deviceSelector->layoutLabelWidth = 0.2f * w;
    deviceSelector->layoutGap = 0.025f * a;
    deviceSelector->layoutControlX = 0.25f * w;
    deviceSelector->layoutLabelX = 0.04f * w;
    // The panel starts 0.09 a down, under the mute row, and its height leaves 0.025 a free below
    // it.
    deviceSelector->setBoundsFloat (x0, y0 + 0.09f * a, w, h - 0.115f * a);
}
