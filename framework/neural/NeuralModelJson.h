#pragma once

// Reader for the JSON model files of the neural gain stage.
//
//   {
//       "in_shape": [null, null, 2],
//       "layers": [
//           { "type": "lstm" | "gru", "activation": "", "shape": [null, null, N],
//             "weights": [ kernel 2 x G*N, recurrent kernel N x G*N, bias ] },
//           { "type": "dense", "activation": "", "shape": [null, null, 1],
//             "weights": [ kernel N x 1, bias [b] ] }
//       ]
//   }
//
// LSTM: G = 4, gates i, f, c, o; bias 4N. GRU (reset gate after the recurrent product):
// G = 3, gates z, r, h; bias 2 rows x 3N (input bias, recurrent bias). Numbers are read as
// float and must be finite. Key order and layout do not matter to the reader.
//
// Two steps, so that the audio thread never parses:
//   parseModelJson  text -> ModelWeights           (allocates; message or loader thread)
//   model.setWeights(weights)                      (copies into fixed arrays; audio thread)
// loadModelJson does both. A document that does not parse or does not describe a model of
// the expected kind and size is refused whole: the result says why and nothing else changes.
// Nothing here throws.

#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/neural/NeuralModels.h"

VANTIC_NN_BEGIN

enum class LoadStatus : int {
    ok = 0,
    syntaxError,   // not JSON text
    notAModel,     // JSON, but not the model structure (missing keys, wrong kinds of values)
    inputWidth,    // "in_shape" does not end in 2
    layerCount,    // not exactly one recurrent and one dense layer
    layerType,     // unknown layer type, or a dense layer with an activation
    layerShape,    // a layer's "shape" does not end in a usable width
    arrayShape,    // a weight array has the wrong number of rows or columns
    badNumber,     // a weight is not a number or not finite as a float
    typeMismatch,  // valid model, but LSTM vs GRU differs from the compiled model
    unitsMismatch, // valid model, but its unit count differs from the compiled model
    outOfMemory
};

inline const char* describe (LoadStatus s) noexcept
{
    switch (s)
    {
        case LoadStatus::ok:
            return "ok";
        case LoadStatus::syntaxError:
            return "not valid JSON";
        case LoadStatus::notAModel:
            return "not a model document";
        case LoadStatus::inputWidth:
            return "input width is not 2";
        case LoadStatus::layerCount:
            return "expected one recurrent and one dense layer";
        case LoadStatus::layerType:
            return "unsupported layer type or activation";
        case LoadStatus::layerShape:
            return "bad layer shape";
        case LoadStatus::arrayShape:
            return "weight array of the wrong shape";
        case LoadStatus::badNumber:
            return "weight is not a finite float";
        case LoadStatus::typeMismatch:
            return "layer type differs from the compiled model";
        case LoadStatus::unitsMismatch:
            return "unit count differs from the compiled model";
        case LoadStatus::outOfMemory:
            return "out of memory";
    }
    return "unknown";
}

namespace detail::json
{
    using Json = nlohmann::json;

    inline constexpr int kMaxUnits = 4096;

    // Last element of a shape array as a positive integer width, or -1.
    inline int shapeWidth (const Json& shape)
    {
        if (! shape.is_array() || shape.empty())
            return -1;
        const Json& last = shape.back();
        if (last.is_number_unsigned() || last.is_number_integer())
        {
            const auto v = last.get<long long>();
            return (v >= 1 && v <= kMaxUnits) ? static_cast<int> (v) : -1;
        }
        if (last.is_number_float())
        {
            const double v = last.get<double>();
            return (v >= 1.0 && v <= kMaxUnits && ! (v > std::floor (v))) ? static_cast<int> (v) : -1;
        }
        return -1;
    }

    inline bool readFloat (const Json& j, float& out)
    {
        if (! j.is_number())
            return false;
        const double v = j.get<double>();
        if (! (std::fabs (v) <= static_cast<double> (std::numeric_limits<float>::max())))
            return false; // also NaN
        out = static_cast<float> (v);
        return true;
    }

    // Reads `count` numbers from the array j, appending to dst.
    inline LoadStatus readRow (const Json& j, std::size_t count, std::vector<float>& dst)
    {
        if (! j.is_array() || j.size() != count)
            return LoadStatus::arrayShape;
        for (const Json& e : j)
        {
            float v = 0.0f;
            if (! readFloat (e, v))
                return LoadStatus::badNumber;
            dst.push_back (v);
        }
        return LoadStatus::ok;
    }

    inline LoadStatus readMatrix (const Json& j, std::size_t rows, std::size_t cols, std::vector<float>& dst)
    {
        if (! j.is_array() || j.size() != rows)
            return LoadStatus::arrayShape;
        dst.clear();
        dst.reserve (rows * cols);
        for (const Json& row : j)
            if (const LoadStatus s = readRow (row, cols, dst); s != LoadStatus::ok)
                return s;
        return LoadStatus::ok;
    }

    inline const Json* member (const Json& obj, const char* key)
    {
        const auto it = obj.find (key);
        return it == obj.end() ? nullptr : &*it;
    }

    inline LoadStatus readDocument (const Json& doc, ModelWeights& w)
    {
        if (! doc.is_object())
            return LoadStatus::notAModel;

        const Json* inShape = member (doc, "in_shape");
        const Json* layers = member (doc, "layers");
        if (inShape == nullptr || layers == nullptr || ! inShape->is_array() || ! layers->is_array())
            return LoadStatus::notAModel;
        if (shapeWidth (*inShape) != 2)
            return LoadStatus::inputWidth;
        if (layers->size() != 2)
            return LoadStatus::layerCount;

        const Json& rec = (*layers)[0];
        const Json& dense = (*layers)[1];
        if (! rec.is_object() || ! dense.is_object())
            return LoadStatus::notAModel;

        // recurrent layer
        const Json* recType = member (rec, "type");
        if (recType == nullptr || ! recType->is_string())
            return LoadStatus::notAModel;
        const auto& recTypeName = recType->get_ref<const std::string&>();
        if (recTypeName == "lstm")
            w.type = LayerType::lstm;
        else if (recTypeName == "gru")
            w.type = LayerType::gru;
        else
            return LoadStatus::layerType;

        const Json* recShape = member (rec, "shape");
        if (recShape == nullptr)
            return LoadStatus::notAModel;
        const int units = shapeWidth (*recShape);
        if (units < 1)
            return LoadStatus::layerShape;
        w.units = units;

        const Json* recWeights = member (rec, "weights");
        if (recWeights == nullptr || ! recWeights->is_array())
            return LoadStatus::notAModel;
        if (recWeights->size() != 3)
            return LoadStatus::arrayShape;
        const std::size_t n = static_cast<std::size_t> (units);
        const std::size_t cols = static_cast<std::size_t> (gateCount (w.type)) * n;
        if (const LoadStatus s = readMatrix ((*recWeights)[0], 2, cols, w.kernel); s != LoadStatus::ok)
            return s;
        if (const LoadStatus s = readMatrix ((*recWeights)[1], n, cols, w.recurrent); s != LoadStatus::ok)
            return s;
        if (w.type == LayerType::lstm)
        {
            w.bias.clear();
            w.bias.reserve (cols);
            if (const LoadStatus s = readRow ((*recWeights)[2], cols, w.bias); s != LoadStatus::ok)
                return s;
        }
        else if (const LoadStatus s = readMatrix ((*recWeights)[2], 2, cols, w.bias); s != LoadStatus::ok)
            return s;

        // dense layer
        const Json* denseType = member (dense, "type");
        if (denseType == nullptr || ! denseType->is_string())
            return LoadStatus::notAModel;
        const auto& denseTypeName = denseType->get_ref<const std::string&>();
        if (denseTypeName != "dense" && denseTypeName != "time-distributed-dense")
            return LoadStatus::layerType;
        if (const Json* act = member (dense, "activation"); act != nullptr)
        {
            // the compiled model has no activation after the dense layer
            if (! act->is_string())
                return LoadStatus::notAModel;
            const auto& a = act->get_ref<const std::string&>();
            if (! a.empty() && a != "linear")
                return LoadStatus::layerType;
        }
        const Json* denseShape = member (dense, "shape");
        if (denseShape == nullptr)
            return LoadStatus::notAModel;
        if (shapeWidth (*denseShape) != 1)
            return LoadStatus::layerShape;
        const Json* denseWeights = member (dense, "weights");
        if (denseWeights == nullptr || ! denseWeights->is_array())
            return LoadStatus::notAModel;
        if (denseWeights->size() != 2)
            return LoadStatus::arrayShape;
        if (const LoadStatus s = readMatrix ((*denseWeights)[0], n, 1, w.denseKernel); s != LoadStatus::ok)
            return s;
        const Json& denseBias = (*denseWeights)[1];
        if (! denseBias.is_array() || denseBias.size() != 1)
            return LoadStatus::arrayShape;
        if (! readFloat (denseBias[0], w.denseBias))
            return LoadStatus::badNumber;

        return LoadStatus::ok;
    }
} // namespace detail::json

/** Parses model text into `out`. On failure `out` is left as it was. Allocates. */
inline LoadStatus parseModelJson (std::string_view text, ModelWeights& out) noexcept
{
    try
    {
        // comments are not part of the format
        const auto doc = detail::json::Json::parse (text.begin(), text.end(), nullptr,
                                                    /*allow_exceptions*/ false, /*ignore_comments*/ false);
        if (doc.is_discarded())
            return LoadStatus::syntaxError;
        ModelWeights w;
        if (const LoadStatus s = detail::json::readDocument (doc, w); s != LoadStatus::ok)
            return s;
        out = std::move (w);
        return LoadStatus::ok;
    }
    catch (const std::bad_alloc&)
    {
        return LoadStatus::outOfMemory;
    }
    catch (...)
    {
        return LoadStatus::notAModel;
    }
}

inline LoadStatus parseModelJson (const char* data, std::size_t size, ModelWeights& out) noexcept
{
    if (data == nullptr)
        return LoadStatus::syntaxError;
    return parseModelJson (std::string_view (data, size), out);
}

/** Why `w` does not fit Model, or ok. */
template <class Model>
LoadStatus checkFits (const ModelWeights& w) noexcept
{
    if (w.type != Model::type)
        return LoadStatus::typeMismatch;
    if (w.units != Model::units)
        return LoadStatus::unitsMismatch;
    return w.isConsistent() ? LoadStatus::ok : LoadStatus::arrayShape;
}

/** Parses `text` and applies it to `model`; on any failure the model keeps its weights.
    The state and the sample-rate correction are kept (call reset). */
template <class Model>
LoadStatus loadModelJson (Model& model, std::string_view text) noexcept
{
    try
    {
        ModelWeights w;
        if (const LoadStatus s = parseModelJson (text, w); s != LoadStatus::ok)
            return s;
        if (const LoadStatus s = checkFits<Model> (w); s != LoadStatus::ok)
            return s;
        return model.setWeights (w) ? LoadStatus::ok : LoadStatus::arrayShape;
    }
    catch (...) // destroying `w` cannot throw; kept for safety of the noexcept contract
    {
        return LoadStatus::outOfMemory;
    }
}

VANTIC_NN_END
