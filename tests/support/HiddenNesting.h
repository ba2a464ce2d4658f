#pragma once

#include <string>
#include <vector>

/** Crafted state documents for the tests of what happens to untrusted XML: a "PARAMETERS"
    root whose body nests elements many levels deep behind markup that a reader of tags and
    quotes alone takes for something else, while JUCE's parser skips it and recurses once for
    every level. */
namespace hiddennesting
{
    /** Levels that no thread's stack holds when a parser follows them (some 6 MB of stack in
        JUCE's), in a document of about 60 KB: under the size a host state or a preset file may
        have, so the parser's bounds, not the size cap, are what refuse it. */
    constexpr int levelsPastAnyStack = 20000;

    struct Document
    {
        const char* hidingPlace;
        std::string text;
    };

    /** One document per hiding place, each with `levels` unclosed "<a>" behind it. */
    inline std::vector<Document> documents (int levels)
    {
        std::string deep;

        for (int i = 0; i < levels; ++i)
            deep += "<a>";

        auto document = [&deep] (const std::string& before, const std::string& after) {
            return "<PARAMETERS>" + before + deep + after + "</PARAMETERS>";
        };

        // A quote opened inside a comment, a section or a processing instruction, inside an end
        // tag, or after an attribute value without quotes (where JUCE ends the element) keeps
        // such a reader inside a "tag" until the quote closes again behind the deep part.
        return {
            { "a comment", document ("<!-- <x \" -->", "\" --> </x>") },
            { "a CDATA section", document ("<![CDATA[ <x \" ]]>", "\" ]]> </x>") },
            { "a processing instruction", document ("<?pi \" ?>", "\" ?>") },
            { "a double quote in an end tag", document ("<q></q \">", "\">") },
            { "a single quote in an end tag", document ("<q></q '>", "'>") },
            { "an attribute value without quotes", document ("<y b=x \"", "\"/>") },
        };
    }
}
