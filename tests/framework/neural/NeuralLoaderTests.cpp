// The JSON model reader: documents in the file form are read exactly; malformed or
// mismatching documents are refused whole and leave the model's weights as they were.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/framework/neural/NeuralTestSupport.h"

namespace
{
    using namespace nntest;
    using vantic::nn::LoadStatus;
    using vantic::nn::ModelWeights;

    // Checks that the test's own writer formats numbers and layout the way the model files are
    // laid out.
    TEST (NeuralDocumentWriter, WritesTheFileForm)
    {
        // the test writer must produce what the model files look like
        EXPECT_EQ (reprDouble (static_cast<double> (0.1f)), "0.10000000149011612");
        // Floats widened to double print with as many digits as needed to read the same double
        // back; for example, 0.1f gives 0.10000000149011612. Whole numbers keep ".0", and 1e16
        // switches to exponent form.
        EXPECT_EQ (reprDouble (static_cast<double> (-1.0e-5f)), "-9.999999747378752e-06");
        EXPECT_EQ (reprDouble (3.0), "3.0");
        EXPECT_EQ (reprDouble (-2.5), "-2.5");
        EXPECT_EQ (reprDouble (123456.0), "123456.0");
        EXPECT_EQ (reprDouble (1e16), "1e+16");
        EXPECT_EQ (reprDouble (0.0001), "0.0001");

        // The start of an 8-unit LSTM document must match this text exactly: CRLF line ends,
        // four-space indents, in_shape before layers, and type, activation, shape and weights in
        // that order within the layer.
        const std::string text = toText (documentOf (randomWeights (LayerType::lstm, 8, 1u)));
        const std::string head = "{\r\n"
                                 "    \"in_shape\": [\r\n"
                                 "        null,\r\n"
                                 "        null,\r\n"
                                 "        2\r\n"
                                 "    ],\r\n"
                                 "    \"layers\": [\r\n"
                                 "        {\r\n"
                                 "            \"type\": \"lstm\",\r\n"
                                 "            \"activation\": \"\",\r\n"
                                 "            \"shape\": [\r\n"
                                 "                null,\r\n"
                                 "                null,\r\n"
                                 "                8\r\n"
                                 "            ],\r\n"
                                 "            \"weights\": [\r\n"
                                 "                [\r\n"
                                 "                    [\r\n"
                                 "                        ";
        EXPECT_EQ (text.substr (0, head.size()), head);
        // The first LF must be preceded by CR: the position of "\n" minus one equals the position
        // of "\r\n".
        EXPECT_EQ (text.find ("\n", 0) - 1, text.find ("\r\n", 0)); // CRLF
        // The text ends at the closing brace, with no trailing line end.
        EXPECT_EQ (text.back(), '}');
    }

    // ------------------------------------------------------------------ well-formed documents

    struct GoodCase
    {
        LayerType type;
        int units;
    };

    TEST (NeuralLoader, ReadsEveryWeightOfAWellFormedDocumentExactly)
    {
        // Both layer types at two sizes each, all built from seed 42.
        const GoodCase cases[] = { { LayerType::lstm, 8 }, { LayerType::lstm, 32 }, { LayerType::gru, 10 }, { LayerType::gru, 64 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (c.units));
            const Weights w = randomWeights (c.type, c.units, 42u);
            ModelWeights parsed;
            // The reader alone fills a ModelWeights, with no model involved.
            ASSERT_EQ (vantic::nn::parseModelJson (toText (documentOf (w)), parsed), LoadStatus::ok);
            const ModelWeights want = toModelWeights (w);
            // Each vector below must match exactly, element for element, not within a tolerance.
            EXPECT_EQ (parsed.type, c.type);
            EXPECT_EQ (parsed.units, c.units);
            // float -> shortest double text -> double -> float is exact
            EXPECT_EQ (parsed.kernel, want.kernel);
            EXPECT_EQ (parsed.recurrent, want.recurrent);
            EXPECT_EQ (parsed.bias, want.bias);
            EXPECT_EQ (parsed.denseKernel, want.denseKernel);
            EXPECT_EQ (parsed.denseBias, want.denseBias);
        }
    }

    // The hand-written 8-unit LSTM document has a 1 in kernel row 0 at column 16 (c~ of unit 0),
    // an all-zero recurrent matrix, a zero bias except 0.5 at column 31, a dense kernel that picks
    // unit 0 and a dense bias of 0.25. It also uses integer and upper-case exponent literals, an
    // in_shape of two entries ending in 2.0, and activation "tanh".
    TEST (NeuralLoader, AcceptsOtherLayoutsOfTheSameDocument)
    {
        // compact text, other key order, LF line ends, integer literals, extra keys
        const std::string text = R"({"layers":[{"weights":[[[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1.0E0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],)"
                                 R"([0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]],)"
                                 "["
                                 +
                                 [] {
                                     // Eight recurrent rows of 32 zeros, one per unit, joined by
                                     // commas.
                                     std::string rows;
                                     for (int k = 0; k < 8; ++k)
                                         rows += std::string (k ? "," : "") + "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
                                     return rows;
                                 }()
                                 + R"(],[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0.5e0]],)"
                                   R"("shape":[null,null,8],"type":"lstm","activation":"tanh"},)"
                                   "\n"
                                   R"({"type":"dense","shape":[null,null,1],"weights":[[[1],[0],[0],[0],[0],[0],[0],[0]],[0.25]],"note":"x"}],)"
                                   R"("in_shape":[null,2.0],"name":"test"})";
        auto model = std::make_unique<vantic::nn::LstmModel<8>>();
        // Loads directly into an LstmModel<8>; every variation above must be accepted.
        ASSERT_EQ (vantic::nn::loadModelJson (*model, text), LoadStatus::ok);
        // unit 0: c~ = tanh(x), i = o = sigmoid(0) = 1/2, from the zero state; y = h0 + 0.25
        const float in2[2] = { 1.0f, 0.0f };
        // Traced for x = 1: c = i*c~ = 0.5*tanh(1) ≈ 0.3808, h = o*tanh(c) ≈ 0.5*0.3634 ≈ 0.1817,
        // and y ≈ 0.4317 after the dense bias; f plays no part because the previous cell is zero.
        EXPECT_NEAR (model->forward (in2), 0.5 * std::tanh (0.5 * std::tanh (1.0)) + 0.25, 1e-6);
    }

    // ------------------------------------------------------------------ refused documents

    struct BadCase
    {
        // Label shown by SCOPED_TRACE.
        const char* name;
        LayerType modelType; // model (16 units) the document is loaded into
        // Builds the document text only when called, inside the test.
        std::function<std::string()> text;
        // The status loadModelJson must return; for typeMismatch and unitsMismatch the reader on
        // its own accepts the document.
        LoadStatus expected;
    };

    // Writes a valid document of random weights from the fixed seed 123, so calls with the same
    // type and size give the same text; edit, if given, changes the value tree before it is
    // written.
    std::string docText (LayerType t, int units, const std::function<void (Value&)>& edit = {})
    {
        Value doc = documentOf (randomWeights (t, units, 123u));
        if (edit)
            edit (doc);
        return toText (doc);
    }

    // A document holds the recurrent layer first and the dense layer second.
    Value& recLayer (Value& doc) { return doc["layers"][0]; }
    Value& denseLayer (Value& doc) { return doc["layers"][1]; }
    // Weight array i of the recurrent layer, used by the cases below as 0 for the input kernel, 1
    // for the recurrent matrix and 2 for the bias.
    Value& recWeights (Value& doc, std::size_t i) { return recLayer (doc)["weights"][i]; }

    // A valid document with one recurrent weight replaced by the literal text `literal`.
    std::function<std::string()> marked (LayerType t, std::string literal)
    {
        // Captures type and literal by value, because the returned function runs after this call
        // has returned.
        return [t, literal] {
            // Puts the string MARK at recurrent row 3, column 7, where the writer quotes it; the
            // quoted token, 6 characters long, is then swapped for the raw literal, which is how
            // NaN or 1e39 get into the text.
            std::string text = docText (t, 16, [] (Value& d) { recWeights (d, 1)[3][7] = "MARK"; });
            return text.replace (text.find ("\"MARK\""), 6, literal);
        };
    }

    std::vector<BadCase> badCases()
    {
        using L = LayerType;
        // Wraps an edit into a text generator for a 16-unit document of that type.
        const auto lstm = [] (std::function<void (Value&)> e) { return [e] { return docText (L::lstm, 16, e); }; };
        const auto gru = [] (std::function<void (Value&)> e) { return [e] { return docText (L::gru, 16, e); }; };
        // The edits rely on the writer's key order: in_shape is the first top-level key, and a
        // layer holds type, activation, shape, weights in that order, so erasing the first member,
        // member 2 or the last member removes in_shape, shape or weights. 1e39 and -1e39 lie
        // beyond float range and must give badNumber.
        return {
            { "truncated", L::lstm, [] { const auto t = docText(L::lstm, 16); return t.substr(0, t.size() / 2); }, LoadStatus::syntaxError },
            { "empty", L::lstm, [] { return std::string(); }, LoadStatus::syntaxError },
            { "trailing bracket", L::lstm, [] { return docText (L::lstm, 16) + "}"; }, LoadStatus::syntaxError },
            { "comment", L::lstm, [] { return "/* model */" + docText (L::lstm, 16); }, LoadStatus::syntaxError },
            { "NaN literal", L::lstm, marked (L::lstm, "NaN"), LoadStatus::syntaxError },
            { "top level array", L::lstm, [] { return std::string ("[1, 2]"); }, LoadStatus::notAModel },
            { "no in_shape", L::lstm, lstm ([] (Value& d) { d.object().erase (d.object().begin()); }), LoadStatus::notAModel },
            { "input width 3", L::lstm, lstm ([] (Value& d) { d["in_shape"][2] = 3; }), LoadStatus::inputWidth },
            { "input width 1", L::gru, gru ([] (Value& d) { d["in_shape"][2] = 1; }), LoadStatus::inputWidth },
            { "input width as text", L::lstm, lstm ([] (Value& d) { d["in_shape"][2] = "2"; }), LoadStatus::inputWidth },
            { "empty in_shape", L::lstm, lstm ([] (Value& d) { d["in_shape"] = Array {}; }), LoadStatus::inputWidth },
            { "three layers", L::lstm, lstm ([] (Value& d) { d["layers"].array().push_back (denseLayer (d)); }), LoadStatus::layerCount },
            { "one layer", L::lstm, lstm ([] (Value& d) { d["layers"].array().pop_back(); }), LoadStatus::layerCount },
            { "unknown layer type", L::lstm, lstm ([] (Value& d) { recLayer (d)["type"] = "conv1d"; }), LoadStatus::layerType },
            { "second layer not dense", L::lstm, lstm ([] (Value& d) { denseLayer (d)["type"] = "lstm"; }), LoadStatus::layerType },
            { "dense with activation", L::lstm, lstm ([] (Value& d) { denseLayer (d)["activation"] = "tanh"; }), LoadStatus::layerType },
            { "layer without weights", L::lstm, lstm ([] (Value& d) { recLayer (d).object().pop_back(); }), LoadStatus::notAModel },
            { "layer without shape", L::gru, gru ([] (Value& d) { recLayer (d).object().erase (recLayer (d).object().begin() + 2); }), LoadStatus::notAModel },
            { "shape 0 units", L::lstm, lstm ([] (Value& d) { recLayer (d)["shape"][2] = 0; }), LoadStatus::layerShape },
            { "dense shape 2", L::lstm, lstm ([] (Value& d) { denseLayer (d)["shape"][2] = 2; }), LoadStatus::layerShape },
            { "shape says 15 units", L::lstm, lstm ([] (Value& d) { recLayer (d)["shape"][2] = 15; }), LoadStatus::arrayShape },
            { "kernel with 3 rows", L::lstm, lstm ([] (Value& d) { recWeights (d, 0).array().push_back (recWeights (d, 0)[0]); }), LoadStatus::arrayShape },
            { "kernel row one short", L::gru, gru ([] (Value& d) { recWeights (d, 0)[1].array().pop_back(); }), LoadStatus::arrayShape },
            { "recurrent row missing", L::lstm, lstm ([] (Value& d) { recWeights (d, 1).array().pop_back(); }), LoadStatus::arrayShape },
            { "recurrent row one long", L::lstm, lstm ([] (Value& d) { recWeights (d, 1)[5].array().push_back (0.5f); }), LoadStatus::arrayShape },
            { "lstm bias one short", L::lstm, lstm ([] (Value& d) { recWeights (d, 2).array().pop_back(); }), LoadStatus::arrayShape },
            { "gru bias single row", L::gru, gru ([] (Value& d) { recWeights (d, 2) = recWeights (d, 2)[0]; }), LoadStatus::arrayShape },
            { "gru bias three rows", L::gru, gru ([] (Value& d) { recWeights (d, 2).array().push_back (recWeights (d, 2)[0]); }), LoadStatus::arrayShape },
            { "two weight arrays", L::lstm, lstm ([] (Value& d) { recLayer (d)["weights"].array().pop_back(); }), LoadStatus::arrayShape },
            { "dense kernel one short", L::lstm, lstm ([] (Value& d) { denseLayer (d)["weights"][0].array().pop_back(); }), LoadStatus::arrayShape },
            { "dense kernel row of two", L::gru, gru ([] (Value& d) { denseLayer (d)["weights"][0][3].array().push_back (1.0f); }), LoadStatus::arrayShape },
            { "dense bias of two", L::lstm, lstm ([] (Value& d) { denseLayer (d)["weights"][1].array().push_back (1.0f); }), LoadStatus::arrayShape },
            { "weight as text", L::lstm, lstm ([] (Value& d) { recWeights (d, 1)[3][7] = "0.5"; }), LoadStatus::badNumber },
            { "weight null", L::gru, gru ([] (Value& d) { recWeights (d, 2)[1][4] = Null {}; }), LoadStatus::badNumber },
            { "weight overflows float", L::lstm, marked (L::lstm, "1e39"), LoadStatus::badNumber },
            { "weight -1e39", L::gru, marked (L::gru, "-1e39"), LoadStatus::badNumber },
            { "dense bias as text", L::lstm, lstm ([] (Value& d) { denseLayer (d)["weights"][1][0] = "x"; }), LoadStatus::badNumber },
            { "gru document for lstm model", L::lstm, [] { return docText (L::gru, 16); }, LoadStatus::typeMismatch },
            { "lstm document for gru model", L::gru, [] { return docText (L::lstm, 16); }, LoadStatus::typeMismatch },
            { "32 units for 16-unit model", L::lstm, [] { return docText (L::lstm, 32); }, LoadStatus::unitsMismatch },
            { "8 units for 16-unit model", L::gru, [] { return docText (L::gru, 8); }, LoadStatus::unitsMismatch },
        };
    }

    // Resets the model, then runs 256 samples from seed 5, so two calls on an unchanged model give
    // identical output.
    template <class Model>
    std::vector<float> probe (Model& model)
    {
        std::vector<float> audio, gain;
        makeSignal (256, 5u, audio, gain);
        std::vector<float> out (audio.size());
        model.reset();
        model.process (audio.data(), gain.data(), out.data(), static_cast<int> (audio.size()));
        return out;
    }

    TEST (NeuralLoader, RefusesBadDocumentsWholeAndKeepsTheOldWeights)
    {
        for (const BadCase& c : badCases())
        {
            SCOPED_TRACE (c.name);
            const std::string text = c.text();

            // the reader alone: a failure leaves the output struct as it was
            ModelWeights sentinel;
            // Sentinel values that a refused parse must leave untouched, which reveals any partial
            // write.
            sentinel.units = 77;
            sentinel.bias = { 1.0f, 2.0f };
            const LoadStatus parsed = vantic::nn::parseModelJson (text, sentinel);
            // Type and unit mismatches exist only relative to a model, so the reader alone returns
            // ok for those documents.
            const bool readerRefuses = c.expected != LoadStatus::typeMismatch && c.expected != LoadStatus::unitsMismatch;
            if (readerRefuses)
            {
                EXPECT_EQ (parsed, c.expected) << vantic::nn::describe (parsed);
                EXPECT_EQ (sentinel.units, 77);
                EXPECT_EQ (sentinel.bias, (std::vector<float> { 1.0f, 2.0f }));
            }
            else
            {
                EXPECT_EQ (parsed, LoadStatus::ok);
            }

            // reader and model together: refused, and the model computes exactly as before
            withModel (c.modelType, 16, [&]<class Model>() {
                auto model = std::make_unique<Model>();
                // Loads a good document of the same type and size first; the outputs before and
                // after the refused load must match bit for bit.
                ASSERT_EQ (vantic::nn::loadModelJson (*model, docText (c.modelType, 16)), LoadStatus::ok);
                model->prepare (delayForRate (48000.0));
                const std::vector<float> before = probe (*model);
                const LoadStatus s = vantic::nn::loadModelJson (*model, text);
                EXPECT_EQ (s, c.expected) << vantic::nn::describe (s);
                const std::vector<float> after = probe (*model);
                EXPECT_EQ (0, std::memcmp (before.data(), after.data(), before.size() * sizeof (float)));
                // A nonzero output at sample 100 shows the model is not silent, so the comparison
                // is meaningful.
                EXPECT_NE (before[100], 0.0f);
            });
        }
    }

    TEST (NeuralLoader, SetWeightsRefusesInconsistentStructsWithoutChangingTheModel)
    {
        // A valid 16-unit GRU struct; each edit below breaks one rule.
        const ModelWeights good = toModelWeights (randomWeights (LayerType::gru, 16, 3u));
        // "lstm-sized bias" halves the GRU's two bias rows to one row, the length an LSTM bias
        // has.
        std::vector<std::pair<const char*, std::function<void (ModelWeights&)>>> edits = {
            { "short kernel", [] (ModelWeights& w) { w.kernel.pop_back(); } },
            { "short recurrent", [] (ModelWeights& w) { w.recurrent.pop_back(); } },
            { "lstm-sized bias", [] (ModelWeights& w) { w.bias.resize (w.bias.size() / 2); } },
            { "short dense", [] (ModelWeights& w) { w.denseKernel.pop_back(); } },
            { "infinite weight", [] (ModelWeights& w) { w.recurrent[40] = std::numeric_limits<float>::infinity(); } },
            { "NaN dense bias", [] (ModelWeights& w) { w.denseBias = std::numeric_limits<float>::quiet_NaN(); } },
            { "wrong type", [] (ModelWeights& w) { w.type = LayerType::lstm; } },
            { "wrong units", [] (ModelWeights& w) { w.units = 18; } },
        };
        auto model = std::make_unique<vantic::nn::GruModel<16>>();
        ASSERT_TRUE (model->setWeights (good));
        const std::vector<float> before = probe (*model);
        // Each bad struct must be refused by both setWeights and pack, and the probe output must
        // stay bit-identical to the output before the loop.
        for (const auto& [name, edit] : edits)
        {
            SCOPED_TRACE (name);
            // Each edit works on a fresh copy, so only one rule is broken at a time.
            ModelWeights bad = good;
            edit (bad);
            EXPECT_FALSE (model->setWeights (bad));
            vantic::nn::GruModel<16>::Params params;
            EXPECT_FALSE (vantic::nn::GruModel<16>::pack (bad, params));
            const std::vector<float> after = probe (*model);
            EXPECT_EQ (0, std::memcmp (before.data(), after.data(), before.size() * sizeof (float)));
        }
    }
} // namespace
