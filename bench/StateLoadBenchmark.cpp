// Times the reading of host states and presets of the worst shapes that fit within the size
// a state may have, through the state manager as a host's restore reaches it: the parse alone
// and the whole load. Figures only.

#include "product/PluginProcessor.h"

#include "framework/state/StateFiles.h"
#include "tests/support/BinaryXmlBlock.h"
#include "tests/support/PrivateHome.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
    constexpr size_t cap = StateAndPresetManager::maxStateBytes;

    /** Repeats piece until text plus what follows it (`tail` bytes) fills the cap. */
    std::string filled (std::string text, const std::string& piece, size_t tail)
    {
        while (text.size() + piece.size() + tail + 9 <= cap)
            text += piece;

        return text;
    }

    /** Attribute names of one to four characters of XML's name characters, in descending
        order: each is new to JUCE's pool of names and sorts before every name in it. */
    std::vector<std::string> descendingNames (const std::string& prefix, size_t count)
    {
        const std::string alphabet = "-.0123456789:ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";
        std::vector<std::string> names;

        for (size_t length = 1; names.size() < count && length <= 4; ++length)
        {
            std::vector<size_t> digits (length, 0);

            for (bool more = true; more && names.size() < count;)
            {
                std::string name = prefix;
                for (const auto d : digits)
                    name += alphabet[d];

                // A name may not begin with a digit, '-', '.' or ':' in XML; JUCE takes it anyway.
                names.push_back (name);

                more = false;
                for (size_t i = length; i-- > 0;)
                {
                    if (++digits[i] < alphabet.size())
                    {
                        more = true;
                        break;
                    }
                    digits[i] = 0;
                }
            }
        }

        std::sort (names.begin(), names.end(), std::greater<>());
        return names;
    }

    /** Attributes with empty values under new names, as many as fit in `bytes`. */
    std::vector<std::string> attributeList (const std::string& prefix, size_t bytes)
    {
        std::vector<std::string> list;
        size_t size = 0;

        for (const auto& name : descendingNames (prefix, bytes / 4))
        {
            auto attribute = " " + name + "=\"\"";

            if (size + attribute.size() > bytes)
                break;

            size += attribute.size();
            list.push_back (std::move (attribute));
        }

        return list;
    }

    std::string attributes (const std::string& prefix, size_t bytes)
    {
        std::string text;

        for (const auto& attribute : attributeList (prefix, bytes))
            text += attribute;

        return text;
    }

    struct Document
    {
        const char* what;
        std::string text;
    };

    std::vector<Document> documents (const std::string& realState)
    {
        const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS";
        const std::string tail = "/>";
        std::vector<Document> result;

        result.push_back ({ "a real host state", realState });
        result.push_back ({ "'&lt;' filling one attribute", filled (head + " a=\"", "&lt;", 3 + tail.size()) + "\"" + tail });
        result.push_back ({ "'&#x10FFFF;' filling one attribute", filled (head + " a=\"", "&#x10FFFF;", 3 + tail.size()) + "\"" + tail });
        result.push_back ({ "'&lt;' filling the text of an element", filled (head + ">", "&lt;", 16) + "</PARAMETERS>" });
        result.push_back ({ "one value of plain characters", filled (head + " a=\"", "x", 3 + tail.size()) + "\"" + tail });
        result.push_back ({ "new attribute names in descending order, on one element",
                            head + attributes ("", cap - head.size() - 16) + tail });

        // The same names spread over as many elements as the '<' cap allows.
        {
            std::string text = head + ">";
            const auto list = attributeList ("", cap - head.size() - 300 * 6);
            const size_t elements = StateFiles::maxLessThanSigns - 3; // the declaration and the root take three
            const auto share = list.size() / elements + 1;

            for (size_t i = 0; i < list.size(); ++i)
            {
                if (i % share == 0)
                    text += i == 0 ? "<P" : "/><P";

                text += list[i];
            }

            result.push_back ({ "new attribute names in descending order, over 253 elements", text + "/></PARAMETERS>" });
        }

        {
            std::string text = head + ">";
            const std::string param = "<PARAM id=\"output-gain-but-not-quite-" + std::string (150, 'x') + "\" value=\"1\"/>";
            for (int i = 0; i < StateFiles::maxLessThanSigns - 3 && text.size() + param.size() + 20 < cap; ++i)
                text += param;
            result.push_back ({ "253 parameters under names near those the plug-in looks for", text + "</PARAMETERS>" });
        }

        {
            std::string text = head + ">";
            const int levels = (StateFiles::maxLessThanSigns - 3) / 2;
            for (int i = 0; i < levels; ++i)
                text += "<a b=\"" + std::string (200, 'x') + "\">";
            for (int i = 0; i < levels; ++i)
                text += "</a>";
            result.push_back ({ "elements nested as deep as the '<' cap allows", text + "</PARAMETERS>" });
        }

        result.push_back ({ "a comment filling the state", filled (head + "><!--", " ", 20) + "--></PARAMETERS>" });
        return result;
    }

    double millisecondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }

    /** Median and slowest of `runs` timings of work, in milliseconds. */
    std::pair<double, double> time (int runs, const std::function<void()>& work)
    {
        std::vector<double> times;

        for (int i = 0; i < runs; ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            work();
            times.push_back (millisecondsSince (start));
        }

        std::sort (times.begin(), times.end());
        return { times[times.size() / 2], times.back() };
    }
}

int main()
{
    PrivateHome home;
    const juce::ScopedJuceInitialiser_GUI juce;

    Processor processor;
    auto& manager = processor.presetManager;

    juce::MemoryBlock real;
    manager.getStateInformation (real, true);
    const auto realText = std::string (static_cast<const char*> (real.getData()) + 8, real.getSize() - 9);

    std::printf ("Reading host states of at most %zu bytes (a real one: %zu bytes); milliseconds, median and slowest of 21\n\n",
                 cap, real.getSize());
    std::printf ("%-66s %7s %8s %8s %8s %8s\n", "document", "bytes", "parse", "", "load", "");
    std::printf ("%-66s %7s %8s %8s %8s %8s\n", "", "", "median", "slowest", "median", "slowest");

    double slowest = 0.0;

    for (const auto& [what, text] : documents (realText))
    {
        const auto block = testsupport::blockOfBytes (text);

        if (block.getSize() > cap)
        {
            std::printf ("%-66s %7zu  over the cap: not measured\n", what, block.getSize());
            continue;
        }

        const auto read = StateFiles::parseUntrustedXmlFromBinary (block.getData(), (int) block.getSize()) != nullptr;
        const auto [parseMedian, parseSlowest] = time (21, [&block] {
            StateFiles::parseUntrustedXmlFromBinary (block.getData(), (int) block.getSize());
        });
        const auto [loadMedian, loadSlowest] = time (21, [&] {
            manager.setStateInformation (block.getData(), (int) block.getSize(), true);
        });

        slowest = std::max ({ slowest, parseSlowest, loadSlowest });
        std::printf ("%-66s %7zu %8.3f %8.3f %8.3f %8.3f%s\n", what, block.getSize(), parseMedian, parseSlowest, loadMedian,
                     loadSlowest, read ? "" : "  (refused by the parser's checks)");
    }

    // JUCE keeps attribute names in one process-wide pool and drops the unused ones only every
    // 30 s: loads of states with new names each time make each later one slower until then.
    {
        const auto head = std::string ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS");
        std::vector<double> times;

        for (int round = 0; round < 20; ++round)
        {
            // Each round's names sort before all earlier ones.
            const std::string prefix (1, (char) ('z' - round));
            const auto block = testsupport::blockOfBytes (head + attributes (prefix, cap - head.size() - 16) + "/>");
            const auto start = std::chrono::steady_clock::now();
            manager.setStateInformation (block.getData(), (int) block.getSize(), true);
            times.push_back (millisecondsSince (start));
        }

        std::printf ("\n20 loads in a row, each with new attribute names filling the state: first %.3f ms, last %.3f ms, slowest %.3f ms\n",
                     times.front(), times.back(), *std::max_element (times.begin(), times.end()));
    }

    // What the cap turns away: the states of the past that took a minute and more.
    {
        std::string escaped = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS a=\"";
        for (int i = 0; i < 2000000; ++i)
            escaped += "&lt;";
        const auto block = testsupport::blockOfBytes (escaped + "\"/>");
        const auto [median, worst] = time (5, [&] { manager.setStateInformation (block.getData(), (int) block.getSize(), true); });
        std::printf ("A state of %zu bytes (2 million '&lt;' in one attribute) refused in %.3f ms (slowest of 5: %.3f ms)\n",
                     block.getSize(), median, worst);
    }

    std::printf ("\nSlowest single parse or load within the cap: %.3f ms (goal: well under 100 ms)\n", slowest);
    return 0;
}
