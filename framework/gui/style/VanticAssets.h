#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

/** An embedded resource found by its exact name (for example "icon_about_png").

    Holds no bytes of its own: they live in the plug-in's read-only data for the whole
    process. When no resource has that name, data is null, size is 0 and "File not found: "
    with the name is written to standard output. */
struct RawData
{
    explicit RawData (const char* name);

    const char* data = nullptr;
    int size = 0;
};

/** The embedded picture name + "_png" (pass "icon_about" for "icon_about_png").

    Decoded pictures live in JUCE's image cache under the 64-bit hash of name + "@zoravoviv",
    so every widget showing a picture shares one decoded image; a picture is decoded again
    only after the cache has let it go. Safe to call from worker threads. A missing or
    undecodable picture gives a null image. */
juce::Image getImageAsset (const std::string& name);

/** A new drawable from the embedded vector picture name + "_svg", with every '-' of the
    resource name dropped. Parsed anew on every call; null when there is no such resource. */
std::unique_ptr<juce::Drawable> getSvgAsset (const std::string& name);
