#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

/** The plug-in's saved state as a host holds it: JUCE's binary XML form (a "VC2!" mark, the
    text's length, the XML text and a zero), then whatever the wrapper keeps behind it. */
namespace statetext
{
    /** A saved state: the plug-in's XML text and what the wrapper keeps behind it. */
    struct SavedState
    {
        std::string text;
        std::vector<char> trailer;
    };

    inline SavedState splitState (const std::vector<char>& state)
    {
        if (state.size() < 9)
            return {};

        uint32_t length = 0;
        std::memcpy (&length, state.data() + 4, 4);

        if ((size_t) length + 9 > state.size())
            return {};

        return { std::string (state.data() + 8, length), std::vector<char> (state.begin() + 9 + (long) length, state.end()) };
    }

    inline std::vector<char> joinState (const std::string& text, const std::vector<char>& trailer)
    {
        std::vector<char> state { 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0 };
        const auto length = (uint32_t) text.size();
        std::memcpy (state.data() + 4, &length, 4);
        // GCC 12 at -O3 takes the move of the 8 header bytes into the grown vector for a read past them.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
        state.insert (state.end(), text.begin(), text.end());
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC diagnostic pop
#endif
        state.push_back (0);
        state.insert (state.end(), trailer.begin(), trailer.end());
        return state;
    }

    /** The text with the root attribute name="..." given another value, or removed when value is null. */
    inline std::string withAttribute (std::string text, const std::string& name, const char* value)
    {
        const auto start = text.find (" " + name + "=\"");

        if (start == std::string::npos)
            return text;

        const auto end = text.find ('"', start + name.size() + 3);
        text.erase (start, end + 1 - start);

        if (value != nullptr)
            text.insert (start, " " + name + "=\"" + value + "\"");

        return text;
    }

    inline std::string attribute (const std::string& text, const std::string& name)
    {
        const auto start = text.find (" " + name + "=\"");

        if (start == std::string::npos)
            return "(missing)";

        const auto from = start + name.size() + 3;
        return text.substr (from, text.find ('"', from) - from);
    }
}
