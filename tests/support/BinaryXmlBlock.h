#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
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

    /** A block in JUCE's binary XML form made exactly `bytes` long by a comment before the end
        tag of its root element, as an editor of the file, or a later version, might add one:
        the document reads as before. An empty block when it is already longer. */
    inline juce::MemoryBlock paddedWithAComment (const juce::MemoryBlock& block, size_t bytes)
    {
        constexpr size_t header = 8, terminator = 1, commentMarks = 7; // "<!--" and "-->"

        if (block.getSize() <= header + terminator)
            return {};

        const auto* data = static_cast<const char*> (block.getData());
        const auto length = juce::jmin ((size_t) juce::ByteOrder::littleEndianInt (data + 4), block.getSize() - header);
        std::string text (data + header, ::strnlen (data + header, length));
        const auto rootEnd = text.rfind ("</");

        if (rootEnd == std::string::npos || bytes < header + text.size() + commentMarks + terminator)
            return {};

        text.insert (rootEnd, "<!--" + std::string (bytes - header - text.size() - commentMarks - terminator, ' ') + "-->");
        return blockOfBytes (text);
    }
}
