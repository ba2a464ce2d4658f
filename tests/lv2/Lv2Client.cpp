// JUCE's LV2 client, compiled here as the LV2 target compiles it (with the same
// definitions, CMakeLists.txt), so the tests drive the bundle's own code in-process.
#include <juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp>

#include "tests/lv2/Lv2Client.h"

namespace lv2client
{
    juce::AudioProcessor& processorOf (LV2_Handle instance)
    {
        return static_cast<juce::lv2_client::LV2PluginInstance*> (instance)->getProcessor();
    }

    bool writeDescription (const juce::File& libraryPath)
    {
        const auto* descriptor = juce::lv2_client::lv2_descriptor (0);
        const auto* recall = static_cast<const juce::lv2_client::RecallFeature*> (descriptor->extension_data (JUCE_TURTLE_RECALL_URI));
        return recall != nullptr && recall->doRecall (libraryPath.getFullPathName().toRawUTF8()) == 0;
    }
}
