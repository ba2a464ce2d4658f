#pragma once

// Test helpers for the neural inference: a writer for model documents in the exact text form
// of the shipped model files, random weights, and an independent double-precision reference
// of the layer equations, including the sample-rate correction delay line.

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <cmath>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "framework/neural/VanticNeural.h"

namespace nntest
{
    using vantic::nn::LayerType;

    // ---------------------------------------------------------------- a small JSON value tree

    struct Value;
    using Array = std::vector<Value>;
    using Object = std::vector<std::pair<std::string, Value>>; // keeps key order

    struct Null
    {
    };

    struct Value
    {
        // float: written as the shortest text of the double holding the float (as the training
        // tools write float32 weights); long long: an integer literal; std::string: a string
        std::variant<Null, float, long long, std::string, Array, Object> v;

        Value() = default;
        Value (Null) {}
        Value (float f) : v (f) {}
        Value (long long i) : v (i) {}
        Value (int i) : v (static_cast<long long> (i)) {}
        Value (const char* s) : v (std::string (s)) {}
        Value (std::string s) : v (std::move (s)) {}
        Value (Array a) : v (std::move (a)) {}
        Value (Object o) : v (std::move (o)) {}

        Array& array() { return std::get<Array> (v); }
        Object& object() { return std::get<Object> (v); }
        Value& operator[] (const std::string& key)
        {
            for (auto& kv : object())
                if (kv.first == key)
                    return kv.second;
            throw std::out_of_range (key);
        }
        Value& operator[] (std::size_t i) { return array().at (i); }
    };

    // Shortest round-trip text of a double in the usual repr style of the training tools:
    // fixed notation for decimal exponents -4 .. 15 (with ".0" for whole numbers), else
    // d.ddde-XX / d.ddde+XX.
    inline std::string reprDouble (double x)
    {
        char buf[64];
        auto res = std::to_chars (buf, buf + sizeof buf, x, std::chars_format::scientific);
        std::string sci (buf, res.ptr);
        std::string sign;
        if (! sci.empty() && sci[0] == '-')
        {
            sign = "-";
            sci.erase (0, 1);
        }
        const auto e = sci.find ('e');
        std::string digits = sci.substr (0, e);
        const int exp10 = std::stoi (sci.substr (e + 1));
        digits.erase (std::remove (digits.begin(), digits.end(), '.'), digits.end());

        std::string out;
        if (exp10 >= -4 && exp10 < 16)
        {
            if (exp10 >= 0)
            {
                std::string intPart = digits.substr (0, std::min<std::size_t> (digits.size(), exp10 + 1));
                while (static_cast<int> (intPart.size()) < exp10 + 1)
                    intPart += '0';
                std::string frac = digits.size() > static_cast<std::size_t> (exp10 + 1) ? digits.substr (exp10 + 1) : "0";
                out = intPart + "." + frac;
            }
            else
            {
                out = "0." + std::string (static_cast<std::size_t> (-exp10 - 1), '0') + digits;
            }
        }
        else
        {
            out = digits.substr (0, 1);
            if (digits.size() > 1)
                out += "." + digits.substr (1);
            char ebuf[16];
            std::snprintf (ebuf, sizeof ebuf, "e%c%02d", exp10 < 0 ? '-' : '+', std::abs (exp10));
            out += ebuf;
        }
        return sign + out;
    }

    // Indented form with four spaces per level, CRLF line breaks, "key": value, one array element
    // per line, no line break after the last closing bracket.
    inline void writeValue (const Value& val, int depth, std::string& out)
    {
        const std::string nl = "\r\n";
        const auto indent = [] (int d) { return std::string (static_cast<std::size_t> (4 * d), ' '); };
        if (std::holds_alternative<Null> (val.v))
            out += "null";
        else if (const float* f = std::get_if<float> (&val.v))
            out += reprDouble (static_cast<double> (*f));
        else if (const long long* i = std::get_if<long long> (&val.v))
            out += std::to_string (*i);
        else if (const std::string* s = std::get_if<std::string> (&val.v))
            out += "\"" + *s + "\"";
        else if (const Array* a = std::get_if<Array> (&val.v))
        {
            if (a->empty())
            {
                out += "[]";
                return;
            }
            out += "[" + nl;
            for (std::size_t k = 0; k < a->size(); ++k)
            {
                out += indent (depth + 1);
                writeValue ((*a)[k], depth + 1, out);
                out += (k + 1 < a->size() ? "," : "") + nl;
            }
            out += indent (depth) + "]";
        }
        else if (const Object* o = std::get_if<Object> (&val.v))
        {
            if (o->empty())
            {
                out += "{}";
                return;
            }
            out += "{" + nl;
            for (std::size_t k = 0; k < o->size(); ++k)
            {
                out += indent (depth + 1) + "\"" + (*o)[k].first + "\": ";
                writeValue ((*o)[k].second, depth + 1, out);
                out += (k + 1 < o->size() ? "," : "") + nl;
            }
            out += indent (depth) + "}";
        }
    }

    inline std::string toText (const Value& v)
    {
        std::string s;
        writeValue (v, 0, s);
        return s;
    }

    // ---------------------------------------------------------------- weights and documents

    struct Weights // exchange layout, as in the files
    {
        LayerType type = LayerType::lstm;
        int units = 0;
        std::vector<std::vector<float>> kernel;    // 2 x G*N
        std::vector<std::vector<float>> recurrent; // N x G*N
        std::vector<std::vector<float>> bias;      // LSTM: 1 x 4N; GRU: 2 x 3N
        std::vector<float> dense;                  // N
        float denseBias = 0.0f;

        int gates() const { return type == LayerType::lstm ? 4 : 3; }
    };

    // Weights of the size a trained network has: input and recurrent kernels ~ 1/sqrt(N).
    inline Weights randomWeights (LayerType type, int units, std::uint32_t seed)
    {
        std::mt19937 rng (seed);
        Weights w;
        w.type = type;
        w.units = units;
        const int cols = w.gates() * units;
        const float scale = 1.0f / std::sqrt (static_cast<float> (units));
        std::uniform_real_distribution<float> in (-1.0f, 1.0f);
        std::uniform_real_distribution<float> rec (-1.5f * scale, 1.5f * scale);
        std::uniform_real_distribution<float> b (-0.5f, 0.5f);
        const auto row = [&] (auto& dist, int n) {
            std::vector<float> r (static_cast<std::size_t> (n));
            for (auto& x : r)
                x = dist (rng);
            return r;
        };
        w.kernel = { row (in, cols), row (in, cols) };
        for (int k = 0; k < units; ++k)
            w.recurrent.push_back (row (rec, cols));
        w.bias.push_back (row (b, cols));
        if (type == LayerType::gru)
            w.bias.push_back (row (b, cols));
        std::uniform_real_distribution<float> d (-2.0f * scale, 2.0f * scale);
        w.dense = row (d, units);
        w.denseBias = b (rng);
        return w;
    }

    inline Value floats (const std::vector<float>& r)
    {
        Array a;
        for (float x : r)
            a.emplace_back (x);
        return a;
    }

    inline Value matrix (const std::vector<std::vector<float>>& m)
    {
        Array a;
        for (const auto& r : m)
            a.push_back (floats (r));
        return a;
    }

    // The document tree of a model, keys in file order.
    inline Value documentOf (const Weights& w)
    {
        Array denseKernel;
        for (float x : w.dense)
            denseKernel.push_back (Array { Value (x) });
        Value recBias = w.type == LayerType::lstm ? floats (w.bias[0]) : matrix (w.bias);

        Object rec {
            { "type", w.type == LayerType::lstm ? "lstm" : "gru" },
            { "activation", "" },
            { "shape", Array { Null {}, Null {}, w.units } },
            { "weights", Array { matrix (w.kernel), matrix (w.recurrent), recBias } },
        };
        Object dense {
            { "type", "dense" },
            { "activation", "" },
            { "shape", Array { Null {}, Null {}, 1 } },
            { "weights", Array { Value (denseKernel), Array { Value (w.denseBias) } } },
        };
        return Object {
            { "in_shape", Array { Null {}, Null {}, 2 } },
            { "layers", Array { Value (rec), Value (dense) } },
        };
    }

    // ---------------------------------------------------------------- double-precision reference

    // Straight from the equations, one unit at a time, in double. Raw states are kept in a full
    // history; the state fed into step n + 1 is (1 - f) s[n + 1 - D] + f s[n - D], s[k < 0] = 0.
    // The output of step n is the dense layer on the raw h'[n].
    class Reference
    {
    public:
        Reference (const Weights& w, double delay) : w_ (w)
        {
            D_ = static_cast<int> (std::floor (delay));
            f_ = delay - D_;
            const std::size_t n = static_cast<std::size_t> (w.units);
            h_.assign (n, 0.0);
            c_.assign (n, 0.0);
        }

        double step (double x, double g)
        {
            const int N = w_.units;
            const int G = w_.gates();
            std::vector<double> pre (static_cast<std::size_t> (G * N)), recPart (static_cast<std::size_t> (G * N));
            for (int j = 0; j < G * N; ++j)
            {
                double a = x * w_.kernel[0][j] + g * w_.kernel[1][j] + w_.bias[0][j];
                double r = 0.0;
                for (int k = 0; k < N; ++k)
                    r += h_[k] * w_.recurrent[k][j];
                if (w_.type == LayerType::gru)
                    recPart[j] = r + w_.bias[1][j];
                else
                    a += r;
                pre[j] = a;
            }
            const auto sig = [] (double v) { return 1.0 / (1.0 + std::exp (-v)); };
            std::vector<double> hRaw (static_cast<std::size_t> (N)), cRaw (static_cast<std::size_t> (N));
            for (int j = 0; j < N; ++j)
            {
                if (w_.type == LayerType::lstm)
                {
                    const double i = sig (pre[j]);
                    const double f = sig (pre[N + j]);
                    const double cc = std::tanh (pre[2 * N + j]);
                    const double o = sig (pre[3 * N + j]);
                    cRaw[j] = f * c_[j] + i * cc;
                    hRaw[j] = o * std::tanh (cRaw[j]);
                }
                else
                {
                    const double z = sig (pre[j] + recPart[j]);
                    const double r = sig (pre[N + j] + recPart[N + j]);
                    const double cand = std::tanh (pre[2 * N + j] + r * recPart[2 * N + j]);
                    hRaw[j] = (1.0 - z) * cand + z * h_[j];
                }
            }
            histH_.push_back (hRaw);
            histC_.push_back (cRaw);
            const long n = static_cast<long> (histH_.size()) - 1; // index of this step
            const auto at = [&] (const std::vector<std::vector<double>>& hist, long k, int j) {
                return k < 0 ? 0.0 : hist[static_cast<std::size_t> (k)][static_cast<std::size_t> (j)];
            };
            double y = w_.denseBias;
            for (int j = 0; j < N; ++j)
            {
                h_[j] = (1.0 - f_) * at (histH_, n + 1 - D_, j) + f_ * at (histH_, n - D_, j);
                c_[j] = (1.0 - f_) * at (histC_, n + 1 - D_, j) + f_ * at (histC_, n - D_, j);
                y += w_.dense[j] * hRaw[j];
            }
            return y;
        }

    private:
        Weights w_;
        int D_ = 1;
        double f_ = 0.0;
        std::vector<double> h_, c_;
        std::vector<std::vector<double>> histH_, histC_;
    };

    // Calls f.template operator()<Model>() with Model = Family<units>, for the sizes the tests
    // use; false for other sizes.
    template <template <int> class Family, class F>
    bool withModel (int units, F&& f)
    {
        switch (units)
        {
            case 8:
                f.template operator()<Family<8>>();
                return true;
            case 10:
                f.template operator()<Family<10>>();
                return true;
            case 16:
                f.template operator()<Family<16>>();
                return true;
            case 18:
                f.template operator()<Family<18>>();
                return true;
            case 32:
                f.template operator()<Family<32>>();
                return true;
            case 48:
                f.template operator()<Family<48>>();
                return true;
            case 64:
                f.template operator()<Family<64>>();
                return true;
            default:
                return false;
        }
    }

    template <class F>
    bool withModel (LayerType type, int units, F&& f)
    {
        return type == LayerType::lstm ? withModel<vantic::nn::LstmModel> (units, f)
                                       : withModel<vantic::nn::GruModel> (units, f);
    }

    // Instruction sets this processor can run.
    inline std::vector<vantic::nn::Isa> supportedIsas()
    {
        std::vector<vantic::nn::Isa> r;
        for (auto isa : { vantic::nn::Isa::sse2, vantic::nn::Isa::avx2, vantic::nn::Isa::avx512 })
            if (vantic::nn::cpuSupports (isa))
                r.push_back (isa);
        return r;
    }

    // The exchange layout as the library's plain weights struct (for building models in code).
    inline vantic::nn::ModelWeights toModelWeights (const Weights& w)
    {
        vantic::nn::ModelWeights m;
        m.type = w.type;
        m.units = w.units;
        for (const auto& r : w.kernel)
            m.kernel.insert (m.kernel.end(), r.begin(), r.end());
        for (const auto& r : w.recurrent)
            m.recurrent.insert (m.recurrent.end(), r.begin(), r.end());
        for (const auto& r : w.bias)
            m.bias.insert (m.bias.end(), r.begin(), r.end());
        m.denseKernel = w.dense;
        m.denseBias = w.denseBias;
        return m;
    }

    // Delay the gain stage uses for a host rate: max(rate / 44100, 1), as float.
    inline float delayForRate (double rate)
    {
        return static_cast<float> (std::max (rate / 44100.0, 1.0));
    }

    // Test signal: a mix of tones and noise at guitar level, and a slowly moving gain.
    inline void makeSignal (std::size_t n, std::uint32_t seed, std::vector<float>& audio, std::vector<float>& gain)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
        audio.resize (n);
        gain.resize (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i);
            audio[i] = static_cast<float> (0.7 * std::sin (t * 0.031) + 0.3 * std::sin (t * 0.173 + 1.0)) + noise (rng);
            gain[i] = static_cast<float> (0.5 + 0.45 * std::sin (t * 0.0021));
        }
    }
} // namespace nntest
