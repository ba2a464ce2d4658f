#include "StateFiles.h"

#include <cstring>

namespace StateFiles
{
namespace
{
    // State and settings files nest two levels deep; anything much deeper is hostile and
    // would only drive the recursive parser towards the end of the stack.
    constexpr int deepestNesting = 32;

    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    /** Walks the tags of a document: true when every tag is closed, every element that is
        opened is closed again and no element nests deeper than limit. JUCE's parser accepts a
        document that ends inside the root's start tag, so a truncated state would otherwise
        read as a root with some of its attributes. */
    bool isCompleteAndShallow (const juce::String& text, int limit)
    {
        int depth = 0;
        auto p = text.getCharPointer();

        // Moves past the '>' that ends the current tag, skipping quoted attribute values;
        // returns the character before it, or 0 when the text ends first.
        auto skipToEndOfTag = [&p]() -> juce::juce_wchar
        {
            juce::juce_wchar quote = 0, previous = 0;

            while (! p.isEmpty())
            {
                const auto c = p.getAndAdvance();

                if (quote != 0)
                {
                    if (c == quote)
                        quote = 0;
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    return previous == 0 ? ' ' : previous;
                }

                previous = c;
            }

            return 0;
        };

        while (! p.isEmpty())
        {
            if (p.getAndAdvance() != '<')
                continue;

            const auto next = *p;

            if (next == '!')
                continue; // comments and declarations open nothing

            const auto last = skipToEndOfTag();

            if (last == 0)
                return false;

            if (next == '?')
                continue;

            if (next == '/')
                --depth;
            else if (last != '/' && ++depth > limit)
                return false;

            if (depth < 0)
                return false;
        }

        return depth == 0;
    }

    /** Decodes bytes that must be UTF-8; stops at the first zero byte. */
    std::optional<juce::String> decodeUtf8 (const char* bytes, size_t size)
    {
        const auto length = ::strnlen (bytes, size);

        if (length > (size_t) std::numeric_limits<int>::max()
            || ! juce::CharPointer_UTF8::isValidString (bytes, (int) length))
            return std::nullopt;

        return juce::String::fromUTF8 (bytes, (int) length);
    }
}

juce::File getProductDocumentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile (JucePlugin_Manufacturer)
        .getChildFile (JucePlugin_Name);
}

juce::File getMakerApplicationSupportFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

   #if JUCE_MAC
    folder = folder.getChildFile ("Application Support");
   #endif

    return folder.getChildFile (JucePlugin_Manufacturer);
}

juce::File getProductApplicationSupportFolder()
{
    return getMakerApplicationSupportFolder().getChildFile (JucePlugin_Name);
}

bool isSafeFileStem (const juce::String& name)
{
    if (name.isEmpty() || name.getNumBytesAsUTF8() > 200)
        return false;

    if (name.startsWithChar ('.') || name.startsWithChar ('~') || name.trim() != name)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*')
            return false;
    }

    return true;
}

bool readFileCapped (const juce::File& file, juce::MemoryBlock& dest, size_t maxBytes)
{
    if (! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);

    if (in.failedToOpen())
        return false;

    const auto total = in.getTotalLength();

    if (total < 0 || (juce::uint64) total > (juce::uint64) maxBytes)
        return false;

    juce::MemoryBlock data ((size_t) total);

    if (total > 0 && in.read (data.getData(), (int) total) != (int) total)
        return false;

    // A file that grew while it was read is not the file whose length was checked.
    char extra;
    if (in.read (&extra, 1) != 0)
        return false;

    dest = std::move (data);
    return true;
}

bool replaceFileWith (const juce::File& target, const void* data, size_t size)
{
    const auto folder = target.getParentDirectory();

    if (! folder.isDirectory())
        return false;

    // Hidden and without the target's extension, so a folder scan never lists it.
    const auto temporary = folder.getChildFile ("." + target.getFileName() + "."
                                                + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                + ".part");
    const juce::TemporaryFile replacement (target, temporary);

    {
        juce::FileOutputStream out (temporary);

        if (! out.openedOk())
            return false;

        if (size > 0 && ! out.write (data, size))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return replacement.overwriteTargetFileWithTemporary();
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.isEmpty()
        || text.containsIgnoreCase ("<!DOCTYPE")
        || text.containsIgnoreCase ("<!ENTITY")
        || ! isCompleteAndShallow (text, deepestNesting))
        return {};

    juce::XmlDocument document (text);
    return document.getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFromBinary (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
        return {};

    const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength == 0 || declaredLength > (juce::uint32) std::numeric_limits<int>::max())
        return {};

    const auto length = (size_t) juce::jmin ((juce::uint32) (sizeInBytes - 8), declaredLength);

    if (const auto text = decodeUtf8 (bytes + 8, length))
        return parseUntrustedXml (*text);

    return {};
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file, size_t maxBytes)
{
    juce::MemoryBlock data;

    if (! readFileCapped (file, data, maxBytes))
        return {};

    const auto* bytes = static_cast<const char*> (data.getData());
    auto size = data.getSize();

    // JUCE writes UTF-8 without a byte-order mark; other editors may add one.
    if (size >= 3 && std::memcmp (bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        size -= 3;
    }

    if (size == 0)
        return {};

    if (const auto text = decodeUtf8 (bytes, size))
        return parseUntrustedXml (*text);

    return {};
}
}
