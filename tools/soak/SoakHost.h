#pragma once

#include "SoakMeasures.h"
#include "SoakSignal.h"
#include "core/PluginProcessor.h"

#include <array>
#include <memory>
#include <vector>

struct SoakOptions
{
    double minutes = 60.0;          // audio through the processor in the abuse phase
    double silenceSeconds = 60.0;   // closing silence, after which denormals would show
    double sampleRate = 192000.0;
    juce::uint32 seed = 1;
};

// Highest output magnitude the processor may produce from input within full scale. The
// record stage bounds what the loop holds; the heads, the shelves and the output gains
// then raise it. kelo-soak --measure-peak finds 336.7 at 192 kHz (MIC, mode 11, condition
// -10, every level and both shelves at full, the loop self-oscillating on a 0.5 Hz
// square); the ceiling adds a quarter.
inline constexpr float kOutputCeiling = 420.0f;

// Heap growth allowed after the first minute. The heap moves within bounds: the undo
// history, which automation fills and restores empty, holds up to 30 transactions of 32
// actions (about 200 KiB); the bypass copy follows the prepared size and the longest
// block (up to 32 KiB). A leak, or a history without bound, soon passes the rest.
inline constexpr std::size_t kHeapGrowthAllowance = 384 * 1024;

// Drives one processor the way a careless host and a hostile session would, and
// checks every block it gets back.
class SoakHost
{
public:
    explicit SoakHost (const SoakOptions& options);
    ~SoakHost();

    // Random blocks, layouts, automation, restores, preset loads, transport and input.
    // Returns false (after printing what happened) at the first bad block.
    bool runAbuse();
    // Fixed settings, signal and then silence: the per-block cost of both.
    bool runSilenceTail();

    void printReport() const;
    bool passed() const;

    // The highest output over a grid of worst-case settings and inputs.
    static float measureWorstCasePeak (double sampleRate);

private:
    struct Layout
    {
        int ins, outs;
    };

    struct PlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> position;
        juce::Optional<PositionInfo> getPosition() const override { return position; }
    };

    // The last things the host did, printed with a failure.
    struct EventLog
    {
        struct Entry
        {
            double seconds = 0.0;
            char text[112] {};
        };
        std::array<Entry, 24> entries {};
        std::size_t next = 0, count = 0;

        void add (double seconds, const char* format, ...);
        void print() const;
    };

    static constexpr int kMaxBlock = 4096;

    SoakOptions options;
    juce::Random random;
    std::unique_ptr<KeloTapeEchoProcessor> processor;
    PlayHead playHead;
    juce::AudioBuffer<float> storage { 2, kMaxBlock };
    juce::MidiBuffer midi;
    std::array<SoakSignal, 2> signals;
    std::vector<juce::MemoryBlock> savedStates;
    EventLog log;

    Layout layout { 2, 2 };
    int preparedBlock = 512;
    juce::int64 samplesDone = 0;
    double ppq = 0.0;

    // Findings.
    float peakOutput = 0.0f;
    double peakOutputSeconds = 0.0;
    BlockTimes blockTimes;
    std::size_t heapAtBaseline = 0, heapHighest = 0, residentAtBaseline = 0, residentHighest = 0;
    bool baselineTaken = false;
    double signalCost = 0.0, silenceCost = 0.0;
    bool failed = false;
    juce::int64 counts[8] {};   // automations, toggles, restores, presets, preparations, transport, empty, long

    double seconds() const { return (double) samplesDone / options.sampleRate; }

    void prepare (Layout newLayout, int maximumBlock);
    bool processOne (int numSamples, bool fillInput, CostSampler* cost);
    bool checkOutput (const juce::AudioBuffer<float>& block, int numSamples);
    int randomBlockSize();
    void doRandomEvents (int numSamples);
    void automateOneParameter();
    void toggle (const char* id);
    void changeTransport();
    void advanceTransport (int numSamples);
    void saveOrRestoreState();
    void loadRandomPreset();
    void writeUserPresets();
    void measureMemory();
    void pumpMessages();
    void setPlain (const char* id, float plainValue);
};
