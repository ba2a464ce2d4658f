#include <gtest/gtest.h>

#include "product/PluginProcessor.h"
#include "tests/lv2/Lv2Client.h"
#include "tests/support/FreshHome.h"
#include "tests/support/WrapperTypes.h"

namespace
{
    /** One subject of a TTL file as JUCE's writer lays it out: its name on a line of its own,
        then its statements, each on a line starting with a tab, up to a line ending in " .". */
    struct Subject
    {
        juce::String name;
        juce::StringArray lines;

        juce::String valueOf (const juce::String& predicate) const
        {
            for (const auto& line : lines)
                if (line.trim().startsWith (predicate + " "))
                    return line.trim().fromFirstOccurrenceOf (predicate + " ", false, false).upToLastOccurrenceOf (" ", false, false).trim();

            return {};
        }
    };

    std::vector<Subject> subjectsOf (const juce::File& ttl)
    {
        std::vector<Subject> subjects;
        juce::StringArray lines;
        lines.addLines (ttl.loadFileAsString());

        for (const auto& line : lines)
        {
            if (line.isEmpty() || line.startsWith ("@prefix"))
                continue;

            if (! line.startsWith ("\t"))
                subjects.push_back ({ line.trim(), {} });
            else if (! subjects.empty())
                subjects.back().lines.add (line);
        }

        return subjects;
    }
}

TEST (LV2RecallFeature, DescribesTheProductAsTheVST3ShowsItAndLeavesTheHomeFolderAlone)
{
    const juce::TemporaryFile bundle;
    ASSERT_TRUE (bundle.getFile().createDirectory());
    const auto library = bundle.getFile().getChildFile ("libMorvalden.so");

    {
        const FreshHome home;
        ASSERT_TRUE (lv2client::writeDescription (library));
        EXPECT_TRUE (home.contents().isEmpty()) << "writing the description put into the home folder: " << home.contents().joinIntoString (", ");
    }

    // The manifest names the plug-in and its editor, and no preset (the processor's one
    // program has no name).
    const auto manifest = bundle.getFile().getChildFile ("manifest.ttl").loadFileAsString();
    EXPECT_TRUE (manifest.contains ("<https://www.vantic-dsp.com/plugins/morvalden>\n\ta lv2:Plugin ;"));
    EXPECT_TRUE (manifest.contains ("a ui:X11UI"));
    EXPECT_FALSE (manifest.contains ("pset:Preset"));

    const auto dsp = bundle.getFile().getChildFile ("dsp.ttl");
    const auto subjects = subjectsOf (dsp);
    const auto plugin = std::find_if (subjects.begin(), subjects.end(), [] (const auto& s) { return s.name == "<https://www.vantic-dsp.com/plugins/morvalden>"; });
    ASSERT_NE (plugin, subjects.end());

    const auto text = plugin->lines.joinIntoString ("\n");
    EXPECT_EQ (plugin->valueOf ("a"), "lv2:DistortionPlugin");
    EXPECT_EQ (plugin->valueOf ("doap:name"), "\"Morvalden\"");
    EXPECT_EQ (plugin->valueOf ("lv2:minorVersion"), "9");
    EXPECT_EQ (plugin->valueOf ("lv2:microVersion"), "5");
    EXPECT_EQ (plugin->valueOf ("doap:revision"), "\"0.9.5\"");
    EXPECT_EQ (plugin->valueOf ("foaf:name"), "\"Vantic DSP\"");
    EXPECT_EQ (plugin->valueOf ("foaf:homepage"), "<https://www.vantic-dsp.com>");
    EXPECT_FALSE (text.contains ("foaf:mbox")) << "there is no address to write";
    EXPECT_FALSE (dsp.loadFileAsString().contains ("<>")) << "an empty address would name the file itself";

    // One audio input (the guitar) and two outputs.
    int inputs = 0, outputs = 0;

    for (const auto& line : plugin->lines)
    {
        inputs += line.trim() == "a lv2:InputPort , lv2:AudioPort ;" ? 1 : 0;
        outputs += line.trim() == "a lv2:OutputPort , lv2:AudioPort ;" ? 1 : 0;
    }

    EXPECT_EQ (inputs, 1);
    EXPECT_EQ (outputs, 2);

    // The parameters are the VST3's, in its order: names, ranges, defaults, toggles (neither
    // has units or choices). JUCE's bypass and MIDI-controller parameters are the VST3
    // wrapper's own; the LV2 has its lv2:enabled port and MIDI on its control port instead.
    const auto vst3 = testhelpers::makeProcessorFor<Processor> (juce::AudioProcessor::wrapperType_VST3);
    std::vector<const Subject*> parameters;

    for (const auto& subject : subjects)
        if (subject.valueOf ("a") == "lv2:Parameter")
            parameters.push_back (&subject);

    ASSERT_EQ (parameters.size(), (size_t) vst3->getParameters().size());
    ASSERT_EQ (parameters.size(), 18u);

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& ttl = *parameters[i];
        auto* expected = dynamic_cast<juce::RangedAudioParameter*> (vst3->getParameters()[(int) i]);
        ASSERT_NE (expected, nullptr);
        const auto& range = expected->getNormalisableRange();

        EXPECT_EQ (ttl.name, "plug:" + expected->getParameterID());
        EXPECT_EQ (ttl.valueOf ("rdfs:label"), "\"" + expected->getName (1024) + "\"");
        EXPECT_EQ (expected->getLabel(), "") << "a unit the description would have to carry";
        EXPECT_FLOAT_EQ (ttl.valueOf ("lv2:default").getFloatValue(), expected->convertFrom0to1 (expected->getDefaultValue())) << ttl.name;
        EXPECT_FLOAT_EQ (ttl.valueOf ("lv2:minimum").getFloatValue(), range.start) << ttl.name;
        EXPECT_FLOAT_EQ (ttl.valueOf ("lv2:maximum").getFloatValue(), range.end) << ttl.name;
        EXPECT_EQ (ttl.lines.joinIntoString ("\n").contains ("lv2:toggled"), expected->isBoolean()) << ttl.name;
    }

    EXPECT_FALSE (dsp.loadFileAsString().contains (STUDIO_ENV_ID));
}
