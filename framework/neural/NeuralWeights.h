#pragma once

// Weights of a one-layer recurrent model as they are stored in a model file: a plain struct
// in the exchange layout, filled by the JSON reader (NeuralModelJson.h) off the audio thread
// and applied to a compiled model with setWeights (no allocation).

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "framework/neural/detail/NeuralConfig.h"

VANTIC_NN_BEGIN

enum class LayerType : int {
    lstm = 0,
    gru = 1
};

constexpr int gateCount (LayerType type)
{
    return type == LayerType::lstm ? 4 : 3;
}

/** Recurrent layer (2 inputs, `units` units) followed by a dense layer to one output.
    Matrices are row-major; columns hold the gate blocks side by side, each `units` wide:
    LSTM i, f, c, o; GRU z, r, h. */
struct ModelWeights
{
    LayerType type = LayerType::lstm;
    int units = 0;
    std::vector<float> kernel;      // 2 rows (audio, conditioning) x gates*units
    std::vector<float> recurrent;   // units rows x gates*units
    std::vector<float> bias;        // LSTM: 4*units; GRU: 2 rows (input bias, recurrent bias) x 3*units
    std::vector<float> denseKernel; // units
    float denseBias = 0.0f;

    /** True when the array sizes agree with `type` and `units` and every value is finite. */
    bool isConsistent() const noexcept
    {
        if (units < 1)
            return false;
        const std::size_t n = static_cast<std::size_t> (units);
        const std::size_t cols = static_cast<std::size_t> (gateCount (type)) * n;
        if (kernel.size() != 2 * cols || recurrent.size() != n * cols
            || bias.size() != (type == LayerType::lstm ? cols : 2 * cols) || denseKernel.size() != n)
            return false;
        for (const auto* v : { &kernel, &recurrent, &bias, &denseKernel })
            for (float x : *v)
                if (! std::isfinite (x))
                    return false;
        return std::isfinite (denseBias);
    }
};

VANTIC_NN_END
