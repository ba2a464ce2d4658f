#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace testhelpers
{
    /** Builds a processor as the given plug-in client would: the wrapper type of the new
        processor and the one the parameter layout looks at. Restores both afterwards. */
    template <typename ProcessorType>
    std::unique_ptr<ProcessorType> makeProcessorFor (juce::AudioProcessor::WrapperType type)
    {
        const auto previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);

        auto processor = std::make_unique<ProcessorType>();

        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
        return processor;
    }
}
