#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testsupport
{
    /** Wraps text in JUCE's binary XML form, as a host or a preset file holds it; the bytes
        need not be valid UTF-8. */
    inline juce::MemoryBlock blockOfBytes (const std::string& bytes)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        out.writeInt (0x21324356);
        out.writeInt ((int) bytes.size());
        out.write (bytes.data(), bytes.size());
        out.writeByte (0);
        out.flush();
        return block;
    }
}
