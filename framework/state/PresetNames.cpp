#include "framework/state/PresetNames.h"

#include "framework/state/StateFiles.h"

#include <cwctype>

#if ! JUCE_WINDOWS
#include <locale.h>
#if JUCE_MAC
#include <xlocale.h>
#endif
#endif

namespace PresetNames
{
    namespace
    {
        bool isDigit (juce::juce_wchar c)
        {
            return c >= '0' && c <= '9';
        }

        /** Lower case, from Unicode's tables and not from the locale the process runs in (a
            host may set any), so that every instance orders names alike. */
        juce::juce_wchar foldCase (juce::juce_wchar c)
        {
            if (c < 0x80)
                return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;

#if JUCE_WINDOWS
            return (juce::juce_wchar) std::towlower ((wint_t) c);
#else
            static const auto unicode = [] {
                for (const auto* name : { "C.UTF-8", "en_US.UTF-8" })
                    if (const auto locale = ::newlocale (LC_CTYPE_MASK, name, (locale_t) nullptr); locale != (locale_t) nullptr)
                        return locale;

                return (locale_t) nullptr;
            }();

            return unicode != (locale_t) nullptr ? (juce::juce_wchar) ::towlower_l ((wint_t) c, unicode) : c;
#endif
        }

        /** The number of bytes a character that starts with lead takes, and the range its
            second byte must lie in (UTF-8 without overlong forms, surrogates or code points
            above U+10FFFF); 0 for a byte that starts no character. */
        struct Lead
        {
            int length;
            juce::uint8 secondLow, secondHigh;
        };

        Lead leadOf (juce::uint8 b)
        {
            if (b >= 0xc2 && b <= 0xdf) return { 2, 0x80, 0xbf };
            if (b == 0xe0) return { 3, 0xa0, 0xbf };
            if (b == 0xed) return { 3, 0x80, 0x9f };
            if (b >= 0xe1 && b <= 0xef) return { 3, 0x80, 0xbf };
            if (b == 0xf0) return { 4, 0x90, 0xbf };
            if (b >= 0xf1 && b <= 0xf3) return { 4, 0x80, 0xbf };
            if (b == 0xf4) return { 4, 0x80, 0x8f };
            return { 0, 0, 0 };
        }
    }

    juce::String fromFileNameBytes (const char* bytes, size_t size)
    {
        // U+FFFD in UTF-8.
        static constexpr char replacement[] = "\xef\xbf\xbd";

        std::string text;
        text.reserve (size);

        for (size_t i = 0; i < size && bytes[i] != 0;)
        {
            const auto b = (juce::uint8) bytes[i];

            if (b < 0x80)
            {
                text += (char) b;
                ++i;
                continue;
            }

            const auto lead = leadOf (b);
            size_t taken = 1;

            for (; lead.length > 0 && taken < (size_t) lead.length && i + taken < size; ++taken)
            {
                const auto next = (juce::uint8) bytes[i + taken];
                const auto low = taken == 1 ? lead.secondLow : (juce::uint8) 0x80;
                const auto high = taken == 1 ? lead.secondHigh : (juce::uint8) 0xbf;

                if (next < low || next > high)
                    break;
            }

            if (lead.length > 0 && taken == (size_t) lead.length)
                text.append (bytes + i, taken);
            else
                text += replacement;

            i += taken;
        }

        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    std::u32string orderKey (const juce::String& name)
    {
        std::u32string key;
        key.reserve ((size_t) name.length() + 4);

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (! isDigit (c))
            {
                key += (char32_t) foldCase (c);
                continue;
            }

            // A run of digits is one number: a mark that sorts it where the digits stand among
            // the other characters, its count of digits without leading zeros, then those
            // digits. No other character folds to the mark, and the count comes before the
            // digits, so a longer number is a larger one. The next character is no digit.
            std::u32string digits;

            for (auto d = c;; d = p.getAndAdvance())
            {
                if (d != '0' || ! digits.empty())
                    digits += (char32_t) d;

                if (! isDigit (*p))
                    break;
            }

            key += U'0';
            key += (char32_t) digits.size();
            key += digits;
        }

        return key;
    }

    bool needsPlaceholder (juce::juce_wchar c)
    {
        return c == replacementCharacter || StateFiles::isControlOrInvisible (c);
    }

    bool needsPlaceholders (const juce::String& name)
    {
        for (auto p = name.getCharPointer(); ! p.isEmpty();)
            if (needsPlaceholder (p.getAndAdvance()))
                return true;

        return false;
    }

    juce::String shownAs (const juce::String& name)
    {
        if (! needsPlaceholders (name))
            return name;

        juce::String shown;
        shown.preallocateBytes (name.getNumBytesAsUTF8() + 16);

        for (auto p = name.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (needsPlaceholder (c))
                shown << "<U+" << juce::String::toHexString ((int) c).toUpperCase().paddedLeft ('0', 4) << ">";
            else
                shown << juce::String::charToString (c);
        }

        return shown;
    }
}
