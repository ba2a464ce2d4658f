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
    }

    juce::String fromFileNameBytes (const char* bytes, size_t size)
    {
        // JUCE's UTF-8 (with our patch, tools/juce-patches/0014) reads every stretch that is
        // not UTF-8 as one U+FFFD, as the header says, and stops at the first zero byte. The
        // copy ends in a null, where a character cut short by the end stops as before any
        // other byte that cannot go on with it.
        const std::string terminated (bytes, size);
        std::basic_string<juce::juce_wchar> text;
        text.reserve (terminated.size());

        for (juce::CharPointer_UTF8 p (terminated.c_str()); ! p.isEmpty();)
            text += p.getAndAdvance();

        return juce::String (juce::CharPointer_UTF32 (text.c_str()));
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
