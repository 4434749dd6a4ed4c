#pragma once

#include "RenderOptions.h"

#include "core/PluginProcessor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <ostream>

namespace kelorender
{

// The host's transport as the renderer plays it: a fixed tempo in 4/4, playing from
// the first sample of the file.
class TransportPlayHead : public juce::AudioPlayHead
{
public:
    TransportPlayHead (double bpm, double sampleRate);

    juce::Optional<PositionInfo> getPosition() const override;
    void advance (int numSamples) noexcept { samplePosition += numSamples; }

private:
    double bpm;
    double sampleRate;
    juce::int64 samplePosition = 0;
};

// Finds the end of the tail: once the output level has stayed below the threshold on
// every channel for the hold time, or once the tail reaches its longest allowed length.
// The level is the RMS of short windows, not the sample peak: the tape hiss alone
// peaks some 10 dB above its RMS and would otherwise keep every tail at the cap.
class TailDetector
{
public:
    static constexpr double kQuietDb = -90.0;
    static constexpr double kHoldSeconds = 0.5;
    static constexpr double kMaxSeconds = 8.0;
    static constexpr double kWindowSeconds = 0.02;

    explicit TailDetector (double sampleRate);

    // How many of the first numSamples samples still belong to the tail.
    int consume (const juce::AudioBuffer<float>& block, int numSamples) noexcept;
    bool finished() const noexcept { return done; }

private:
    static constexpr int kMaxChannels = 2;

    double quietMeanSquare;
    juce::int64 windowSamples;
    juce::int64 holdSamples;
    juce::int64 maxSamples;
    double windowSums[kMaxChannels] {};
    juce::int64 inWindow = 0;
    juce::int64 quietRun = 0;
    juce::int64 tailSamples = 0;
    bool done = false;
};

// A processor whose bus layout and parameters a host has not touched yet.
std::unique_ptr<KeloTapeEchoProcessor> createProcessor();

// A preset by library name (exact, then ignoring case), by library index, or a
// .kelopreset file. Loads it the way the editor's preset menu does.
juce::Result applyPreset (KeloTapeEchoProcessor& processor, const juce::String& preset);

// Sets one parameter through its parameter object as one host gesture. A value outside
// the range is clamped and a note says so; the result's error names what was wrong.
juce::Result applySetting (KeloTapeEchoProcessor& processor, const ParameterSetting& setting, juce::String& note);

// --preset, then every --set in the order given; notes go to the log.
juce::Result configureProcessor (KeloTapeEchoProcessor& processor, const RenderOptions& options, std::ostream& log);

juce::String describePresets (KeloTapeEchoProcessor& processor);
juce::String describeParameters (KeloTapeEchoProcessor& processor);

struct RenderSummary
{
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 inputSamples = 0;
    juce::int64 tailSamples = 0;
    float peak = 0.0f;   // largest output magnitude, linear
};

struct RenderCallbacks
{
    // Samples rendered so far, the input's length and the sample rate.
    std::function<void (juce::int64 done, juce::int64 inputLength, double sampleRate)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

// Renders options.input into options.output as a host would. On failure nothing is
// written and the result says why.
juce::Result renderFile (const RenderOptions& options, std::ostream& log, RenderSummary& summary,
                         const RenderCallbacks& callbacks = {});

} // namespace kelorender
