#pragma once

#include "framework/gui/style/VanticColors.h"
#include "framework/gui/editor/VanticEditorSection.h"
#include "framework/gui/style/VanticFonts.h"

#include <functional>
#include <future>
#include <string>
#include <vector>

/** The product's section base: a background picture and the decoding of the section's
    pictures on worker threads.

    Pictures are decoded in parallel by tasks of their own (startPictureTask), which only
    decode and return images; the section and its widgets receive them on the message
    thread when takeAssets collects the tasks. Components are never touched by the tasks. */
class EditorSection : public VanticEditorSection
{
public:
    using Pictures = std::vector<juce::Image>;

    EditorSection (juce::AudioProcessorValueTreeState& parameterTree, bool hasBackground);
    /** Waits for any task still decoding before the section goes. */
    ~EditorSection() override;

    /** Starts the section's picture tasks, the background's and the shared pictures', side by
        side; with wait, waits for them and hands the pictures over (message thread). */
    virtual void getAssets (bool wait);
    /** Starts decoding the background picture; nothing here. */
    virtual void getBackgroundImage() {}
    /** Starts decoding the pictures the section's widgets share; nothing here. */
    virtual void getSharedImages() {}
    /** Painted after the background; nothing here. */
    virtual void additionalPainting (juce::Graphics&) {}
    /** A bypassed section is drawn dimmed over its children. */
    virtual bool getIsBypassed() { return false; }

    void paint (juce::Graphics&) override;
    /** Draws the background centred in the section, keeping its proportions. */
    void drawBackgroundCentred (juce::Graphics&) const;
    void paintOverChildren (juce::Graphics&) override;
    void refreshStandby() override;

    /** Embedded picture names (for getImageAsset) and the images that receive them. */
    using PictureTargets = std::vector<std::pair<std::string, juce::Image*>>;

    /** Starts decoding the named pictures on a thread of its own. When takeAssets collects
        the task, each picture goes to its image, then handOver runs. */
    void startPictureTask (
        PictureTargets targets, std::function<void()> handOver = [] {});
    /** Starts decoding one picture into backgroundImage. */
    void startBackgroundTask (const std::string& name);
    /** Waits for every task not yet collected, in start order, and hands each one's pictures
        to its receiver. Message thread. */
    void takeAssets();

    juce::SharedResourcePointer<VanticColors> vanticColors;
    juce::SharedResourcePointer<VanticFonts> vanticFonts;

    bool hasBackground;
    float backgroundProportionSwitch = 0.0f;
    juce::Rectangle<float> backgroundProportions;
    juce::Image backgroundImage;
    /** Set once the editor has asked the section for its pictures. */
    bool assetsRequested = false;

    struct PictureTask
    {
        std::future<Pictures> decoded;
        PictureTargets targets;
        std::function<void()> handOver;
    };

    /** One entry per started task, in start order; only grows. */
    std::vector<PictureTask> assetFutures;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSection)
};
