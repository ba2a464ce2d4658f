#pragma once

#include "framework/amp/GainStageFullMLProc.h"

/** The four embedded amp models, read once and shared read-only by every amp stage of the
    process: the first stage to be built reads them (on the thread that builds it, never the
    audio thread), the last one to go releases them.

    | "power-amp-on" | "morvalden-boost" | model            | make-up gain |
    | on             | on                | "BOOST_PWR_json" | -6 dB        |
    | on             | off               | "FLAT_PWR_json"  | -6 dB        |
    | off            | on                | "BOOST_json"     | -4 dB        |
    | off            | off               | "FLAT_json"      | -4 dB        |
*/
class AmpModels
{
public:
    struct Model
    {
        const char* resourceName = nullptr;
        float makeupGainDb = 0.0f;
        vantic::nn::ModelWeights weights;
        bool isLoaded = false; // false when the resource is missing or is not an LSTM-32 model
    };

    static constexpr auto modelType = GainStageFullMLProc::LSTM;
    static constexpr auto modelSize = GainStageFullMLProc::units32;

    AmpModels();

    const Model& choose (bool boostOn, bool powerAmpOn) const noexcept;

private:
    std::array<Model, 4> models;
};
