// Throughput of the neural gain-stage models and the cost of a model swap.
//
//   bench_neural [--seconds S] [model.json]
//
// Prints, for one channel of LSTM-32 and GRU-32 on each instruction set this processor runs
// (the one chosen at run time first):
// samples per second with the conditioning gain moving slowly (a gain per sample, as while
// the gain knob's smoother ramps), with one gain per block, at 44.1 kHz (plain recurrence)
// and 48 kHz (sample-rate correction on). Then the audio-thread part of a model swap (copying
// ready weights into a model) and, for reference, the off-thread parse of a model document.
// With a model file (an LSTM-32 document), its weights are used for LSTM-32; otherwise
// random weights. Figures only; nothing is asserted. Other processes on the machine affect
// them: run it several times.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include <nlohmann/json.hpp>

#include "framework/neural/VanticNeural.h"

namespace nn = vantic::nn;
using Clock = std::chrono::steady_clock;

namespace
{
    // Time budget of one run in seconds. main sets it from --seconds, divided over the kRuns runs
    // and never below 0.05, so --seconds 2 gives 0.4 s per run.
    double secondsPerRun = 0.4;
    // Each figure is the best and the median of this many runs. With 5 rates the median is the
    // third smallest.
    constexpr int kRuns = 5;
    // Samples per process call in runThroughput. A block never straddles the end of the signal: it
    // wraps to position 0 first.
    constexpr int kBlock = 512;
    // Each result is added into this volatile so the model calls cannot be dropped as unused work.
    // main prints it as a checksum at the end.
    volatile float sink = 0.0f;

    // Builds weights of the given type and unit count from a seeded generator, so one seed gives
    // the same weights on every run.
    nn::ModelWeights randomWeights (nn::LayerType type, int units, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> in (-1.0f, 1.0f), b (-0.5f, 0.5f);
        // Recurrent and dense weights stay within ±1.5/sqrt(units): 0.265 for 32 units and 0.1875
        // for 64. A sum over all units then keeps a similar scale whatever the size.
        const float s = 1.5f / std::sqrt (static_cast<float> (units));
        std::uniform_real_distribution<float> rec (-s, s);
        nn::ModelWeights w;
        w.type = type;
        w.units = units;
        // One column per gate per unit. The kernel, the recurrent matrix and the bias all use this
        // width.
        const std::size_t cols = static_cast<std::size_t> (nn::gateCount (type) * units);
        // Two kernel rows, one per model input (the audio sample and the gain), matching the two
        // values forward takes.
        w.kernel.resize (2 * cols);
        w.recurrent.resize (static_cast<std::size_t> (units) * cols);
        // An LSTM carries one bias row and a GRU two, each cols long; documentText writes them the
        // same way.
        w.bias.resize (type == nn::LayerType::lstm ? cols : 2 * cols);
        w.denseKernel.resize (static_cast<std::size_t> (units));
        for (auto& x : w.kernel)
            x = in (rng);
        for (auto& x : w.recurrent)
            x = rec (rng);
        for (auto& x : w.bias)
            x = b (rng);
        for (auto& x : w.denseKernel)
            x = rec (rng);
        w.denseBias = b (rng);
        return w;
    }

    // Model document text in the file form (four-space indent, CRLF).
    std::string documentText (const nn::ModelWeights& w)
    {
        using J = nlohmann::ordered_json;
        const std::size_t cols = static_cast<std::size_t> (nn::gateCount (w.type) * w.units);
        // Turns the flat row-major vector v of n rows and c columns into nested JSON arrays;
        // element (r, k) is v[r * c + k].
        const auto rows = [] (const std::vector<float>& v, std::size_t n, std::size_t c) {
            J m = J::array();
            for (std::size_t r = 0; r < n; ++r)
            {
                J row = J::array();
                for (std::size_t k = 0; k < c; ++k)
                    row.push_back (static_cast<double> (v[r * c + k]));
                m.push_back (row);
            }
            return m;
        };
        J rec;
        rec["type"] = w.type == nn::LayerType::lstm ? "lstm" : "gru";
        rec["activation"] = "";
        rec["shape"] = { nullptr, nullptr, w.units };
        // The single LSTM bias row is written as a flat list, the two GRU rows as a matrix.
        J bias = w.type == nn::LayerType::lstm ? rows (w.bias, 1, cols)[0] : rows (w.bias, 2, cols);
        // The recurrent layer lists its weights as kernel, recurrent matrix, then bias, in that
        // order.
        rec["weights"] = { rows (w.kernel, 2, cols), rows (w.recurrent, static_cast<std::size_t> (w.units), cols), bias };
        J dense;
        dense["type"] = "dense";
        dense["activation"] = "";
        dense["shape"] = { nullptr, nullptr, 1 };
        dense["weights"] = { rows (w.denseKernel, static_cast<std::size_t> (w.units), 1), J::array ({ static_cast<double> (w.denseBias) }) };
        J doc;
        // The last input dimension is 2: audio plus conditioning gain.
        doc["in_shape"] = { nullptr, nullptr, 2 };
        doc["layers"] = { rec, dense };
        // dump(4) indents by four spaces and ends lines with '\n'; the loop puts '\r' before each
        // one. The reserve adds a sixteenth of the length for those extra characters; needing more
        // only costs a reallocation.
        std::string text = doc.dump (4), crlf;
        crlf.reserve (text.size() + text.size() / 16);
        for (char ch : text)
        {
            if (ch == '\n')
                crlf += '\r';
            crlf += ch;
        }
        return crlf;
    }

    // Takes a copy, so the caller's order is kept. For an even count it returns the upper of the
    // two middle values, e.g. the third smallest of four.
    double median (std::vector<double> v)
    {
        std::sort (v.begin(), v.end());
        return v[v.size() / 2];
    }

    // Test audio, a per-sample gain and an output buffer, all of equal length.
    struct Signal
    {
        std::vector<float> audio, gain, out;
    };

    Signal makeSignal (std::size_t n)
    {
        Signal s;
        s.audio.resize (n);
        s.gain.resize (n);
        s.out.resize (n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = static_cast<double> (i);
            // Two sines whose sum peaks at no more than 0.8.
            s.audio[i] = static_cast<float> (0.6 * std::sin (t * 0.0571) + 0.2 * std::sin (t * 0.31));
            // a ramp the length of the gain smoother (0.2 s at 48 kHz), up and down
            const double phase = std::fmod (t / 9600.0, 2.0);
            s.gain[i] = static_cast<float> (0.3 + 0.4 * (phase < 1.0 ? phase : 2.0 - phase));
        }
        return s;
    }

    // Samples per second of model.process over blocks of kBlock samples.
    template <class Model>
    void runThroughput (const char* label, Model& model, nn::Isa isa, float delay, bool constantGain, const Signal& sig)
    {
        model.setIsa (isa);
        // A delay of 1 is the plain recurrence, labelled 44.1 kHz. Any delay above 1 is labelled
        // 48 kHz in the printout.
        model.prepare (delay);
        const std::size_t total = sig.audio.size();
        std::vector<double> rates;
        std::vector<float> out (kBlock);
        for (int run = 0; run < kRuns; ++run)
        {
            std::size_t pos = 0, done = 0;
            const auto t0 = Clock::now();
            double elapsed = 0.0;
            do
            {
                // The clock is read once per 64 blocks (32768 samples), keeping its cost small
                // next to the work. A run can therefore exceed secondsPerRun by up to 64 blocks.
                for (int b = 0; b < 64; ++b)
                {
                    // With the 48000-sample signal, blocks start at 0 through 47104 in steps of
                    // 512, then wrap; the last 384 samples are never used.
                    if (pos + kBlock > total)
                        pos = 0;
                    // With a constant gain, the gain at the block's first sample goes in as one
                    // value through the per-block overload; otherwise the per-sample gain pointer
                    // is passed.
                    if (constantGain)
                        model.process (sig.audio.data() + pos, sig.gain[pos], out.data(), kBlock);
                    else
                        model.process (sig.audio.data() + pos, sig.gain.data() + pos, out.data(), kBlock);
                    sink = sink + out[kBlock - 1];
                    pos += kBlock;
                    done += kBlock;
                }
                elapsed = std::chrono::duration<double> (Clock::now() - t0).count();
            } while (elapsed < secondsPerRun);
            // Rate is samples processed over the run's wall time.
            rates.push_back (static_cast<double> (done) / elapsed);
        }
        const double best = *std::max_element (rates.begin(), rates.end());
        const double med = median (rates);
        // Real-time factor is the median rate over 48000; nanoseconds per sample are 1e9 over the
        // median rate.
        std::printf ("  %-8s %-9s %-9s %-14s %8.2f M/s best  %8.2f M/s median  (%5.0fx real time at 48 kHz, %6.1f ns/sample)\n",
                     label, nn::isaName (isa), delay > 1.0f ? "48 kHz" : "44.1 kHz", constantGain ? "gain per block" : "gain per sample",
                     best / 1e6, med / 1e6, med / 48000.0, 1e9 / med);
    }

    // Times the two ways a model can take new weights, 2000 rounds each, reporting median and
    // maximum in microseconds. setParams copies an already packed Params; setWeights converts from
    // the file layout.
    template <class Model>
    void swapTimes (const char* label, const nn::ModelWeights& weights)
    {
        auto target = std::make_unique<Model>();
        auto ready = std::make_unique<typename Model::Params>();
        // Packing happens once, outside the timed loop, so the setParams figure covers only the
        // copy.
        Model::pack (weights, *ready);
        std::vector<double> copyUs, convertUs;
        for (int i = 0; i < 2000; ++i)
        {
            auto t0 = Clock::now();
            // Each round calls setParams, then setWeights, on the same model with the same
            // weights, so both timings start from a model holding those weights.
            target->setParams (*ready);
            auto t1 = Clock::now();
            target->setWeights (weights);
            auto t2 = Clock::now();
            copyUs.push_back (std::chrono::duration<double, std::micro> (t1 - t0).count());
            convertUs.push_back (std::chrono::duration<double, std::micro> (t2 - t1).count());
        }
        const float in2[2] = { 0.1f, 0.5f };
        // One forward pass into sink uses the loaded weights after the timing.
        sink = sink + target->forward (in2);
        std::printf ("  %-8s setParams (copy of %zu bytes): median %.2f us, max %.2f us\n", label, sizeof (typename Model::Params),
                     median (copyUs), *std::max_element (copyUs.begin(), copyUs.end()));
        std::printf ("  %-8s setWeights (from the file layout):  median %.2f us, max %.2f us\n", label, median (convertUs),
                     *std::max_element (convertUs.begin(), convertUs.end()));
    }

    // Reads the whole file in binary mode, so the bytes, line endings included, reach the parser
    // unchanged.
    std::string readFile (const char* path)
    {
        std::ifstream f (path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
} // namespace

int main (int argc, char** argv)
{
    const char* modelPath = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        // Any other argument is taken as the model path, and the last one wins. A --seconds value
        // that atof reads as 0 or less still gives 0.05 s per run.
        if (std::strcmp (argv[i], "--seconds") == 0 && i + 1 < argc)
            secondsPerRun = std::max (0.05, std::atof (argv[++i]) / kRuns);
        else
            modelPath = argv[i];
    }

    // as on the audio thread: denormals flushed to zero
    _mm_setcsr (_mm_getcsr() | 0x8040);

    // Fixed seeds (1 for LSTM-32, 2 for GRU-32, 3 for LSTM-64) give the same random weights on
    // every run.
    nn::ModelWeights lstmWeights = randomWeights (nn::LayerType::lstm, 32, 1u);
    const nn::ModelWeights gruWeights = randomWeights (nn::LayerType::gru, 32, 2u);
    // Text built from the random weights lets the parse timing run without a file. A given file's
    // text replaces it.
    std::string lstmText = documentText (lstmWeights);
    if (modelPath != nullptr)
    {
        lstmText = readFile (modelPath);
        const nn::LoadStatus s = nn::parseModelJson (lstmText, lstmWeights);
        // The file must both parse and fit LSTM-32; otherwise the program exits with status 1.
        if (s != nn::LoadStatus::ok || ! nn::LstmModel<32>::fits (lstmWeights))
        {
            std::fprintf (stderr, "%s: not an LSTM-32 model (%s)\n", modelPath, nn::describe (s));
            return 1;
        }
    }

    std::printf ("neural gain-stage models, one channel, blocks of %d samples, best and median of %d runs\n", kBlock, kRuns);
    std::printf ("processor: default instruction set %s (chosen at run time); %s weights\n",
                 nn::isaName (nn::bestIsa()), modelPath ? modelPath : "random");

    auto lstm = std::make_unique<nn::LstmModel<32>>();
    auto gru = std::make_unique<nn::GruModel<32>>();
    lstm->setWeights (lstmWeights);
    gru->setWeights (gruWeights);
    const Signal sig = makeSignal (48000);
    // Close to 1.0884, the delay prepare takes for the 48 kHz case; 1.0 selects the plain
    // recurrence.
    const float d48 = static_cast<float> (48000.0 / 44100.0);

    // the default (dispatched) instruction set first, then every other one this processor runs
    std::vector<nn::Isa> isas { nn::bestIsa() };
    // bestIsa is skipped here since it already leads the list, and only sets cpuSupports reports
    // are added.
    for (nn::Isa isa : { nn::Isa::avx512, nn::Isa::avx2, nn::Isa::sse2 })
        if (isa != nn::bestIsa() && nn::cpuSupports (isa))
            isas.push_back (isa);

    std::printf ("\nthroughput\n");
    for (nn::Isa isa : isas)
    {
        // Per instruction set, each model runs three cases: per-sample gain at 48 kHz, per-sample
        // gain at 44.1 kHz, and per-block gain at 48 kHz.
        runThroughput ("LSTM-32", *lstm, isa, d48, false, sig);
        runThroughput ("LSTM-32", *lstm, isa, 1.0f, false, sig);
        runThroughput ("LSTM-32", *lstm, isa, d48, true, sig);
        runThroughput ("GRU-32", *gru, isa, d48, false, sig);
        runThroughput ("GRU-32", *gru, isa, 1.0f, false, sig);
        runThroughput ("GRU-32", *gru, isa, d48, true, sig);
    }

    {
        // one call per sample instead of one per block
        lstm->setIsa (nn::bestIsa());
        // Calls forward once per sample with the two inputs, for comparison with block processing,
        // on bestIsa only.
        lstm->prepare (d48);
        std::vector<double> rates;
        for (int run = 0; run < kRuns; ++run)
        {
            const auto t0 = Clock::now();
            std::size_t done = 0;
            double elapsed = 0.0;
            do
            {
                // Each pass covers all 48000 samples and the clock is read after each pass, so a
                // run can exceed secondsPerRun by up to one pass.
                for (std::size_t i = 0; i < sig.audio.size(); ++i)
                {
                    const float in2[2] = { sig.audio[i], sig.gain[i] };
                    sink = sink + lstm->forward (in2);
                }
                done += sig.audio.size();
                elapsed = std::chrono::duration<double> (Clock::now() - t0).count();
            } while (elapsed < secondsPerRun);
            rates.push_back (static_cast<double> (done) / elapsed);
        }
        std::printf ("  LSTM-32  %-9s 48 kHz    forward() per sample %6.2f M/s median\n", nn::isaName (nn::bestIsa()),
                     median (rates) / 1e6);
    }

    std::printf ("\nmodel swap, audio-thread part (no allocation)\n");
    // LSTM-64 appears only in the swap timings, with weights from seed 3.
    swapTimes<nn::LstmModel<32>> ("LSTM-32", lstmWeights);
    swapTimes<nn::GruModel<32>> ("GRU-32", gruWeights);
    swapTimes<nn::LstmModel<64>> ("LSTM-64", randomWeights (nn::LayerType::lstm, 64, 3u));

    std::printf ("\nmodel document parse (off the audio thread, allocates)\n");
    {
        std::vector<double> ms;
        nn::ModelWeights w;
        // Parses the same text 20 times into one ModelWeights. On the first failure it stops, and
        // the median also counts that failed parse's time.
        for (int i = 0; i < 20; ++i)
        {
            const auto t0 = Clock::now();
            const nn::LoadStatus s = nn::parseModelJson (lstmText, w);
            ms.push_back (std::chrono::duration<double, std::milli> (Clock::now() - t0).count());
            if (s != nn::LoadStatus::ok)
            {
                std::printf ("  parse failed: %s\n", nn::describe (s));
                break;
            }
        }
        std::printf ("  LSTM-32 document of %zu bytes: median %.2f ms\n", lstmText.size(), median (ms));
    }
    std::printf ("\n(checksum %g)\n", static_cast<double> (sink));
    return 0;
}
