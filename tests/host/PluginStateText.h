#pragma once

// The plug-in's state as a host holds it, and the plug-in's files in the private home, for
// the host tests of both formats. No JUCE and no plug-in code: the tests read and write the
// bytes the way a host's project file carries them.
//
// The plug-in's own state is "VC2!", the text's length (4 bytes, little-endian), the XML text
// and a zero. The VST3 keeps its wrapper's private block behind it (the trailer); the LV2
// state holds the plug-in's own state alone.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace pluginstate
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

        std::uint32_t length = 0;
        std::memcpy (&length, state.data() + 4, 4);

        if ((size_t) length + 9 > state.size())
            return {};

        return { std::string (state.data() + 8, length), std::vector<char> (state.begin() + 9 + (long) length, state.end()) };
    }

    inline std::vector<char> joinState (const std::string& text, const std::vector<char>& trailer = {})
    {
        std::vector<char> state { 0x56, 0x43, 0x32, 0x21, 0, 0, 0, 0 };
        const auto length = (std::uint32_t) text.size();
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

    /** The stored plain value of a parameter in a state's text; NaN when it is missing. */
    inline double parameterValue (const std::string& text, const std::string& id)
    {
        const auto key = "id=\"" + id + "\" value=\"";
        const auto start = text.find (key);
        return start == std::string::npos ? std::nan ("") : std::strtod (text.c_str() + start + key.size(), nullptr);
    }

    /** The text with the stored value of a parameter replaced. */
    inline std::string withParameterValue (std::string text, const std::string& id, const std::string& value)
    {
        const auto key = "id=\"" + id + "\" value=\"";
        const auto start = text.find (key);

        if (start != std::string::npos)
        {
            const auto from = start + key.size();
            text.replace (from, text.find ('"', from) - from, value);
        }

        return text;
    }

    /** The folder the plug-in keeps the user's presets in, inside the private home. */
    inline std::filesystem::path presetFolder()
    {
        const char* home = std::getenv ("HOME");
        return std::filesystem::path (home != nullptr ? home : "") / "Documents" / "Vantic DSP" / "Morvalden" / "Presets";
    }

    /** The MIDI map every instance of a loaded plug-in shares; read when the first one is made. */
    inline std::filesystem::path midiMapFile()
    {
        return presetFolder().parent_path() / "MidiMap.xml";
    }
}
