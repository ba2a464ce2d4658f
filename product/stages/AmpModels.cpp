/*
 * Builds the four amp models from embedded resources once, at construction, and then hands one out
 * for each pair of switch positions. The constructor walks a table of resource names and make-up
 * gains and looks each name up in the binary data. A model counts as loaded only when its JSON
 * parses, it is an LSTM, and its unit count matches modelSize. choose maps the two switches to the
 * same index order that the table uses.
 */
#include "product/stages/AmpModels.h"

#include "BinaryData.h"

#include <iostream>

namespace
{
    // Power amp adds 2 and boost adds 1. For example, boost on with power amp off gives 1, which
    // is "BOOST_json" in the constructor's table.
    int indexOf (bool boostOn, bool powerAmpOn) noexcept { return (powerAmpOn ? 2 : 0) + (boostOn ? 1 : 0); }
}

AmpModels::AmpModels()
{
    // The order must follow indexOf. Entries 0 and 1 are without the power amp and get -4 dB.
    // Entries 2 and 3 are with it and get -6 dB.
    const std::array<std::pair<const char*, float>, 4> table { {
        { "FLAT_json", -4.0f },
        { "BOOST_json", -4.0f },
        { "FLAT_PWR_json", -6.0f },
        { "BOOST_PWR_json", -6.0f },
    } };

    for (size_t i = 0; i < table.size(); ++i)
    {
        auto& model = models[i];
        model.resourceName = table[i].first;
        model.makeupGainDb = table[i].second;

        int size = 0;
        const auto* data = BinaryData::getNamedResource (model.resourceName, size);

        // A missing resource still leaves the name and make-up gain set, with isLoaded false.
        if (data == nullptr)
        {
            std::cout << "File not found: " << model.resourceName << std::endl;
            continue;
        }

        using namespace vantic::nn;
        // The checks short-circuit, so the type and units are read only after a successful parse.
        model.isLoaded = parseModelJson (data, (std::size_t) size, model.weights) == LoadStatus::ok
                         && model.weights.type == LayerType::lstm
                         && model.weights.units == GainStageFullMLProc::unitsOf (modelSize);
    }
}

const AmpModels::Model& AmpModels::choose (bool boostOn, bool powerAmpOn) const noexcept
{
    return models[(size_t) indexOf (boostOn, powerAmpOn)];
}
