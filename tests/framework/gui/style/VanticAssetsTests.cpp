/*
 * Checks how assets are found by name and decoded. RawData matches resource names exactly.
 * getImageAsset looks up a "_png" resource and getSvgAsset a dashless "_svg" one, and each miss
 * prints one "File not found" line. Decoded images live in juce::ImageCache, so repeat requests
 * share pixel data until the cache drops them.
 */
#include <gtest/gtest.h>

#include "framework/gui/style/VanticAssets.h"

#include <future>

TEST (VanticAssets, RawDataComparesNamesExactly)
{
    const RawData found ("icon_about_png");
    EXPECT_NE (found.data, nullptr);
    EXPECT_GT (found.size, 0);

    // Wrong case, a missing suffix and a trailing space must each miss the lookup.
    for (const auto* name : { "Icon_about_png", "icon_about", "icon_about_png " })
    {
        testing::internal::CaptureStdout();
        const RawData missing (name);
        const auto printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ (missing.data, nullptr) << name;
        EXPECT_EQ (missing.size, 0) << name;
        EXPECT_EQ (printed, "File not found: " + std::string (name) + "\n");
    }
}

TEST (VanticAssets, ImagesAreDecodedOnceAndShared)
{
    const auto first = getImageAsset ("half_octagon");
    const auto second = getImageAsset ("half_octagon");

    ASSERT_TRUE (first.isValid());
    EXPECT_EQ (first.getWidth(), 1400);
    // Equal pixel-data pointers mean the second call got the cached image rather than a fresh
    // decode.
    EXPECT_EQ (first.getPixelData(), second.getPixelData());

    // Asked for by several workers at once, a picture is still decoded once.
    std::vector<std::future<juce::Image>> tasks;

    for (int i = 0; i < 4; ++i)
        tasks.push_back (std::async (std::launch::async, [] { return getImageAsset ("icon_tuner"); }));

    const auto shared = tasks.front().get();
    ASSERT_TRUE (shared.isValid());

    for (size_t i = 1; i < tasks.size(); ++i)
        EXPECT_EQ (tasks[i].get().getPixelData(), shared.getPixelData());
}

TEST (VanticAssets, AnEvictedImageIsDecodedAgain)
{
    // This is the hash of the key the image is stored under in juce::ImageCache; the lookups below
    // probe the cache directly with it.
    const auto hash = juce::String ("icon_save@zoravoviv").hashCode64();

    // The returned image is dropped at once, so nothing holds it and releaseUnusedImages can evict
    // it.
    getImageAsset ("icon_save");
    juce::ImageCache::releaseUnusedImages();
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (hash).isValid());

    EXPECT_TRUE (getImageAsset ("icon_save").isValid());
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (hash).isValid());
}

TEST (VanticAssets, MissingPicturesPrintTheirResourceName)
{
    testing::internal::CaptureStdout();
    const auto image = getImageAsset ("Icon_about");
    const auto drawable = getSvgAsset ("no-such-picture");
    const auto printed = testing::internal::GetCapturedStdout();

    EXPECT_FALSE (image.isValid());
    EXPECT_EQ (drawable, nullptr);
    // The image name gains "_png" as given, while the SVG name loses its dashes and gains "_svg".
    EXPECT_EQ (printed, "File not found: Icon_about_png\nFile not found: nosuchpicture_svg\n");
}

TEST (VanticAssets, SvgNamesLoseTheirDashes)
{
    // Once dashes are removed, "fol-der" and "folder-" reduce to the same name as "folder".
    EXPECT_NE (getSvgAsset ("folder"), nullptr);
    EXPECT_NE (getSvgAsset ("fol-der"), nullptr);
    EXPECT_NE (getSvgAsset ("folder-"), nullptr);
}
