// Real-time factor (seconds of audio per CPU second, one core) of the echo engine and
// of the whole processor callback, at 48 kHz in blocks of 256 and of 16 samples (the
// argument of each run).

#include "BenchmarkSignal.h"
#include "core/PluginProcessor.h"
#include "engine/EchoEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    constexpr double kSampleRate = 48000.0;
    constexpr int kInputSeconds = 4;

    using Setting = std::vector<std::pair<const char*, float>>;

    // Empty, so both benchmark functions leave the values the engine or processor was constructed
    // with.
    const Setting kFactoryDefaults {};

    // Plain values, not normalised ones, keyed by parameter ID. The engine run sees an entry only
    // if applyToEngine has a branch for its ID; others are passed over silently there.
    const Setting kHeavy {
        { "stereoMode", 1.0f }, { "mode", 11.0f }, { "reverbVol", 10.0f }, { "intensity", 8.0f },
        { "condition", 10.0f }, { "wf", 10.0f },   { "lfoDepth", 10.0f },  { "lfoWave", 5.0f },
    };

    // A few seconds of the benchmarks' input.
    struct TestSignal : BenchmarkSignal
    {
        TestSignal() : BenchmarkSignal (kSampleRate, kInputSeconds) {}

        // Counts whole blocks only: 192000 samples give 750 blocks of 256 or 12000 of 16. The
        // callers use the result as a divisor, so blockSize must lie between 1 and the signal's
        // length.
        std::size_t blocks (int blockSize) const { return left.size() / (std::size_t) blockSize; }
    };

    // Built on the first call and then shared by the runs. Callers fetch it ahead of their timed
    // loop, which keeps its construction out of the measurement.
    const TestSignal& testSignal()
    {
        static const TestSignal signal;
        return signal;
    }

    void applyToEngine (keloecho::EngineParams& p, const Setting& setting)
    {
        for (const auto& [id, v] : setting)
        {
            const juce::String name (id);
            if (name == "stereoMode") p.stereoMode = v > 0.5f;
            else if (name == "mode") p.mode = (int) std::lround (v);
            else if (name == "reverbVol") p.reverbVol = v;
            else if (name == "intensity") p.intensity = v;
            else if (name == "condition") p.condition = v;
            else if (name == "wf") p.wf = v;
            else if (name == "lfoDepth") p.lfoDepth = v;
            else if (name == "lfoWave") p.lfoWave = (int) v;
        }
    }

    // Call this after the timed loop, when iterations() holds the final count. 1000 iterations of
    // 256 samples are 5.33 s of audio; kIsRate divides that by the measured time, so 0.05 s would
    // be reported as about 107.
    void reportRealTime (benchmark::State& state, std::int64_t samplesPerIteration)
    {
        const double audioSeconds = (double) samplesPerIteration * (double) state.iterations() / kSampleRate;
        state.counters["realtime_x"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
        state.SetItemsProcessed (samplesPerIteration * state.iterations());
    }

    void engineProcess (benchmark::State& state, const Setting& setting)
    {
        const int blockSize = (int) state.range (0);
        const auto& signal = testSignal();
        auto engine = std::make_unique<keloecho::EchoEngine>();
        applyToEngine (engine->params, setting);
        // Comes after applyToEngine, so the engine is prepared with the setting already in place.
        engine->prepare (kSampleRate);

        // The processor flushes denormals around every callback; so does this loop.
        juce::ScopedNoDenormals noDenormals;
        // The engine works in place, so these are refilled from the shared signal for each block
        // rather than fed their own output.
        std::vector<float> left ((std::size_t) blockSize), right ((std::size_t) blockSize);
        std::size_t block = 0;
        for (auto _ : state)
        {
            // Walks through the signal and wraps at its end: with blocks of 256, block 749 starts
            // at sample 191744 and block 750 at 0 again.
            const std::size_t offset = (block++ % signal.blocks (blockSize)) * (std::size_t) blockSize;
            std::copy_n (signal.left.begin() + (std::ptrdiff_t) offset, blockSize, left.begin());
            std::copy_n (signal.right.begin() + (std::ptrdiff_t) offset, blockSize, right.begin());
            engine->process (left.data(), right.data(), blockSize, 2);
            // Makes the output count as used, so the optimiser can't drop the work that produced
            // it.
            benchmark::DoNotOptimize (left.data());
            benchmark::DoNotOptimize (right.data());
        }
        reportRealTime (state, blockSize);
    }

    void processorBlock (benchmark::State& state, const Setting& setting)
    {
        const int blockSize = (int) state.range (0);
        const auto& signal = testSignal();
        // Declared before the processor so that JUCE's message manager exists first and is torn
        // down last.
        juce::ScopedJuceInitialiser_GUI framework;
        auto processor = std::make_unique<KeloTapeEchoProcessor>();
        // setValueNotifyingHost expects 0 to 1, hence the conversion from the plain value. An ID
        // without a parameter is skipped.
        for (const auto& [id, v] : setting)
            if (auto* param = processor->apvts.getParameter (id))
                param->setValueNotifyingHost (param->convertTo0to1 (v));
        processor->prepareToPlay (kSampleRate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::size_t block = 0;
        for (auto _ : state)
        {
            const std::size_t offset = (block++ % signal.blocks (blockSize)) * (std::size_t) blockSize;
            buffer.copyFrom (0, 0, signal.left.data() + offset, blockSize);
            buffer.copyFrom (1, 0, signal.right.data() + offset, blockSize);
            processor->processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        reportRealTime (state, blockSize);
        // Runs after the loop, so it isn't timed.
        processor->releaseResources();
    }
}

BENCHMARK_CAPTURE (engineProcess, FactoryDefaults, kFactoryDefaults)->Arg (256)->Arg (16);
BENCHMARK_CAPTURE (engineProcess, Heavy, kHeavy)->Arg (256)->Arg (16);
BENCHMARK_CAPTURE (processorBlock, FactoryDefaults, kFactoryDefaults)->Arg (256)->Arg (16);
BENCHMARK_CAPTURE (processorBlock, Heavy, kHeavy)->Arg (256)->Arg (16);

// Defines main, so no other source linked into this program may define one.
BENCHMARK_MAIN();
