#include "framework/gui/style/VanticAssets.h"

#include "BinaryData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iostream>

RawData::RawData (const char* name)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (std::strcmp (BinaryData::namedResourceList[i], name) == 0)
        {
            int bytes = 0;

            if (const auto* found = BinaryData::getNamedResource (BinaryData::namedResourceList[i], bytes))
            {
                data = found;
                size = bytes;
                return;
            }

            break;
        }
    }

    std::cout << "File not found: " << name << std::endl;
}

juce::Image getImageAsset (const std::string& name)
{
    const auto hash = (juce::String (name) + "@zoravoviv").hashCode64();

    // The look-up, decode and insertion of one picture run under one lock, so two threads
    // asking for the same picture decode it once and share it. Different pictures mostly
    // take different locks and decode side by side.
    static std::array<juce::CriticalSection, 16> decodeLocks;
    const juce::ScopedLock decoding (decodeLocks[(size_t) ((juce::uint64) hash % decodeLocks.size())]);

    auto image = juce::ImageCache::getFromHashCode (hash);

    if (! image.isValid())
    {
        const RawData raw ((name + "_png").c_str());

        if (raw.data != nullptr)
        {
            image = juce::ImageFileFormat::loadFrom (raw.data, (size_t) raw.size);

            // The cache starts its clean-up timer on the first insertion without a lock of
            // its own around that step: insert one picture at a time.
            static juce::CriticalSection insertLock;
            const juce::ScopedLock inserting (insertLock);
            juce::ImageCache::addImageToCache (image, hash);
        }
    }

    return image;
}

std::unique_ptr<juce::Drawable> getSvgAsset (const std::string& name)
{
    auto resourceName = name + "_svg";
    resourceName.erase (std::remove (resourceName.begin(), resourceName.end(), '-'), resourceName.end());

    const RawData raw (resourceName.c_str());

    if (raw.data == nullptr)
        return nullptr;

    return juce::Drawable::createFromImageData (raw.data, (size_t) raw.size);
}
