// The dearest single blocks of the echo engine around the events of live use: heads coming
// back after a long time, a preset load that changes every value, A/B switches, power off
// and on, tempo sync with a tempo change, rate range steps and a new sample rate.
//
// Every block in the 0.2 s after each event is timed on its own; each repetition replays the
// same render, and a block's cost is its fastest time over the repetitions (so what is left
// is the engine's own work, not the machine's). Counters:
//   worst_pct   the dearest of those blocks, in percent of its real-time budget
//   steady_pct  the median of the other blocks, in percent of the budget
//   worst_us    the dearest block in microseconds
// Run: KeloBenchmarks --benchmark_filter=WorstCase

#include "BenchmarkSignal.h"
#include "engine/EchoEngine.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>


namespace
{
    using keloecho::EngineParams;

    constexpr double kWindowSeconds = 0.2;
    constexpr int kRepetitions = 5;

    struct Event
    {
        double seconds;
        std::function<void (EngineParams&)> change;
    };

    struct Scenario
    {
        std::function<void (EngineParams&)> setUp;
        std::vector<Event> events;
        double seconds;
        double rateBeforePrepare = 0.0;   // run at this rate first, then prepare at the measured one
    };

    // Every one of the 28 values away from its default (bypass is the processor's).
    void everythingElse (EngineParams& p)
    {
        p.input = 0;
        p.micVol = 6.5f;
        p.paVol = 3.0f;
        p.instVol = 8.0f;
        p.instEcho = false;
        p.mode = 11;
        p.bass = 8.0f;
        p.treble = 2.5f;
        p.reverbVol = 7.0f;
        p.repeatRate = 2.0f;
        p.intensity = 7.5f;
        p.echoVol = 7.0f;
        p.hml = 2;
        p.tempoSync = true;
        p.rateRange = 0;
        p.stereoMode = true;
        p.condition = 9.0f;
        p.wf = 6.0f;
        p.torque = -10.0f;
        p.lfoRate = 7.0f;
        p.lfoWave = 5;
        p.lfoDepth = 6.0f;
        p.lowCut = 4.0f;
        p.highCut = 3.0f;
        p.master = 5.5f;
    }

    void defaults (EngineParams& p) { p = EngineParams {}; }

    Scenario scenario (int which)
    {
        switch (which)
        {
            case 0: // mode 1 for eight seconds, then every head
                return { [] (EngineParams& p) { p.mode = 1; },
                         { { 8.0, [] (EngineParams& p) { p.mode = 11; } } }, 8.3 };
            case 1: // a preset load that changes every value, then back
                return { defaults,
                         { { 1.0, everythingElse }, { 1.5, defaults } }, 1.8 };
            case 2: // A/B switches between two settings, every 0.25 s
            {
                Scenario s { [] (EngineParams& p) { p.mode = 4; }, {}, 2.3 };
                for (int i = 0; i < 4; ++i)
                    s.events.push_back ({ 1.0 + 0.25 * i, i % 2 == 0 ? everythingElse : [] (EngineParams& p) {
                                              defaults (p);
                                              p.mode = 4;
                                          } });
                return s;
            }
            case 3: // power off for three seconds, then on again
                return { [] (EngineParams& p) { p.mode = 11; },
                         { { 1.0, [] (EngineParams& p) { p.power = false; } },
                           { 4.0, [] (EngineParams& p) { p.power = true; } } }, 4.3 };
            case 4: // tempo sync on with the host playing, then a new tempo
                return { [] (EngineParams& p) {
                             p.mode = 11;
                             p.lfoDepth = 5.0f;
                             p.isPlaying = p.hasPpq = true;
                         },
                         { { 1.0, [] (EngineParams& p) { p.tempoSync = true; } },
                           { 1.5, [] (EngineParams& p) { p.bpm = 75.0; } } }, 1.8 };
            case 5: // rate range SLOW to FAST and back
                return { [] (EngineParams& p) { p.mode = 11; },
                         { { 1.0, [] (EngineParams& p) { p.rateRange = 2; } },
                           { 1.5, [] (EngineParams& p) { p.rateRange = 0; } } }, 1.8 };
            default: // one second at another sample rate, then prepared for this one
                return { [] (EngineParams& p) { p.mode = 11; }, { { 0.0, [] (EngineParams&) {} } }, 0.3, 1.0 };
        }
    }

    const char* const kScenarioNames[] { "HeadsBack", "PresetLoad", "AbSwitch", "PowerOffOn",
                                         "TempoSync", "RateRange",  "SampleRate" };

    // One replay of the scenario: the time of every block, in seconds.
    std::vector<double> replay (const Scenario& sc, double fs, int blockSize, const BenchmarkSignal& signal, std::vector<char>& timed)
    {
        auto engine = std::make_unique<keloecho::EchoEngine>();
        sc.setUp (engine->params);
        if (sc.rateBeforePrepare > 0.0)
        {
            const double other = fs > 100000.0 ? 48000.0 : 192000.0;
            engine->prepare (other);
            const BenchmarkSignal before (other, sc.rateBeforePrepare);
            std::vector<float> l (before.left), r (before.right);
            for (std::size_t i = 0; i + (std::size_t) blockSize <= l.size(); i += (std::size_t) blockSize)
                engine->process (l.data() + i, r.data() + i, blockSize, 2);
        }
        engine->prepare (fs);

        const std::size_t blocks = signal.left.size() / (std::size_t) blockSize;
        std::vector<double> times (blocks, 0.0);
        timed.assign (blocks, 0);
        std::vector<float> l ((std::size_t) blockSize), r ((std::size_t) blockSize);
        std::size_t nextEvent = 0;
        double windowEnd = -1.0;
        for (std::size_t b = 0; b < blocks; ++b)
        {
            const double t = (double) (b * (std::size_t) blockSize) / fs;
            while (nextEvent < sc.events.size() && t >= sc.events[nextEvent].seconds)
            {
                sc.events[nextEvent++].change (engine->params);
                windowEnd = t + kWindowSeconds;
            }
            engine->params.ppqPosition = t * engine->params.bpm / 60.0;
            timed[b] = t < windowEnd ? 1 : 0;

            const std::size_t offset = b * (std::size_t) blockSize;
            std::copy_n (signal.left.begin() + (std::ptrdiff_t) offset, blockSize, l.begin());
            std::copy_n (signal.right.begin() + (std::ptrdiff_t) offset, blockSize, r.begin());
            const auto start = std::chrono::steady_clock::now();
            engine->process (l.data(), r.data(), blockSize, 2);
            times[b] = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize (l.data());
        }
        return times;
    }

    void worstCase (benchmark::State& state)
    {
        const Scenario sc = scenario ((int) state.range (0));
        const double fs = (double) state.range (1);
        const int blockSize = (int) state.range (2);
        const BenchmarkSignal signal (fs, sc.seconds);
        const juce::ScopedNoDenormals noDenormals;   // as the processor does around every callback

        std::vector<double> best;
        std::vector<char> timed;
        for (auto _ : state)
        {
            std::vector<double> times;
            for (int rep = 0; rep < kRepetitions; ++rep)
            {
                times = replay (sc, fs, blockSize, signal, timed);
                if (best.empty())
                    best = times;
                for (std::size_t b = 0; b < times.size(); ++b)
                    best[b] = std::min (best[b], times[b]);
            }
        }

        double worst = 0.0;
        std::vector<double> steady;
        for (std::size_t b = 0; b < best.size(); ++b)
        {
            if (timed[b])
                worst = std::max (worst, best[b]);
            else
                steady.push_back (best[b]);
        }
        std::sort (steady.begin(), steady.end());
        const double budget = blockSize / fs;
        state.counters["worst_pct"] = 100.0 * worst / budget;
        state.counters["worst_us"] = 1e6 * worst;
        state.counters["steady_pct"] = steady.empty() ? 0.0 : 100.0 * steady[steady.size() / 2] / budget;
        state.SetLabel (kScenarioNames[state.range (0)]);
    }

    void worstCaseArguments (benchmark::internal::Benchmark* b)
    {
        for (int which = 0; which < 7; ++which)
            for (const int fs : { 48000, 192000 })
                for (const int blockSize : { 32, 512 })
                    b->Args ({ which, fs, blockSize });
    }
}

BENCHMARK (worstCase)->Apply (worstCaseArguments)->Iterations (1)->Unit (benchmark::kMillisecond)->ArgNames ({ "event", "fs", "block" });
