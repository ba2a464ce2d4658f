/*
 * Paints the section's background and decodes its pictures off the message thread.
 * startPictureTask launches one std::async task per group of names, and that task only returns
 * decoded images. takeAssets runs on the message thread: it waits on each uncollected future in
 * start order, writes each image to its target and then runs the hand-over callback. getAssets
 * starts the background and shared-picture tasks through the virtual hooks and, with wait set,
 * collects them at once. paint draws the background over the whole section or over a rectangle
 * given in proportions, then calls additionalPainting.
 */
#include "product/gui/EditorSection.h"

#include "framework/gui/style/VanticAssets.h"

EditorSection::EditorSection (juce::AudioProcessorValueTreeState& parameterTree, bool withBackground)
    : VanticEditorSection (parameterTree),
      hasBackground (withBackground)
{
}

EditorSection::~EditorSection()
{
    // A future of std::async waits for its task when it goes.
    assetFutures.clear();
}

void EditorSection::paint (juce::Graphics& g)
{
    if (hasBackground && backgroundImage.isValid())
    {
        auto area = localBoundsFloat;

        // A non-zero switch selects the proportional rectangle; e.g. proportions (0.1, 0, 0.8, 1)
        // in a 500 × 300 section give x = 50 plus the x offset, width 400 and height 300.
        if (! juce::exactlyEqual (backgroundProportionSwitch, 0.0f))
            area = { backgroundProportions.getX() * widthFloat + offsetFloat.x,
                     backgroundProportions.getY() * heightFloat + offsetFloat.y,
                     backgroundProportions.getWidth() * widthFloat, backgroundProportions.getHeight() * heightFloat };

        g.drawImage (backgroundImage, area, juce::RectanglePlacement::stretchToFit);
    }

    additionalPainting (g);
}

void EditorSection::drawBackgroundCentred (juce::Graphics& g) const
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, localBoundsFloat, juce::RectanglePlacement::centred);
}

void EditorSection::paintOverChildren (juce::Graphics& g)
{
    // Runs after the children paint, so half-opacity black dims them too.
    if (getIsBypassed())
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (localBoundsFloat);
    }
}

void EditorSection::refreshStandby()
{
    repaint();
}

void EditorSection::getAssets (bool wait)
{
    getBackgroundImage();
    getSharedImages();

    if (wait)
        takeAssets();
}

void EditorSection::startPictureTask (PictureTargets targets, std::function<void()> handOver)
{
    std::vector<std::string> names;

    for (const auto& target : targets)
        names.push_back (target.first);

    // The task owns its copy of the names and touches nothing else: it only decodes.
    auto decoded = std::async (std::launch::async, [names = std::move (names)] {
        Pictures pictures;

        for (const auto& name : names)
            pictures.push_back (getImageAsset (name));

        return pictures;
    });

    assetFutures.push_back ({ std::move (decoded), std::move (targets), std::move (handOver) });
}

void EditorSection::startBackgroundTask (const std::string& name)
{
    startPictureTask ({ { name, &backgroundImage } });
}

void EditorSection::takeAssets()
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto& task : assetFutures)
    {
        // Once get has been called a future is no longer valid, so tasks collected by an earlier
        // call are skipped and takeAssets can run again after new tasks start.
        if (! task.decoded.valid())
            continue;

        // Blocks until this task finishes; the pictures come back in target order, so picture i
        // belongs to target i.
        const auto pictures = task.decoded.get();

        for (size_t i = 0; i < task.targets.size(); ++i)
            *task.targets[i].second = pictures[i];

        // Runs only after every image of this task is assigned, so the callback sees them all.
        task.handOver();
    }
}
