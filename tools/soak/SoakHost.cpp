#include "SoakHost.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <tuple>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
using Clock = std::chrono::steady_clock;

enum Count
{
    automations,
    toggles,
    restores,
    presetLoads,
    preparations,
    transportChanges,
    emptyBlocks,
    longBlocks
};

juce::AudioProcessor::BusesLayout busesLayout (int ins, int outs)
{
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (ins));
    buses.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outs));
    return buses;
}

double elapsedSeconds (Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double> (end - start).count();
}

// Chance that an event with the given rate (per second) happens within a block.
bool happens (juce::Random& random, double perSecond, int numSamples, double sampleRate)
{
    return random.nextDouble() < perSecond * numSamples / sampleRate;
}
} // namespace

//==============================================================================
void SoakHost::EventLog::add (double at, const char* format, ...)
{
    auto& entry = entries[next];
    entry.seconds = at;
    va_list arguments;
    va_start (arguments, format);
    std::vsnprintf (entry.text, sizeof (entry.text), format, arguments);
    va_end (arguments);
    next = (next + 1) % entries.size();
    count = juce::jmin (count + 1, entries.size());
}

void SoakHost::EventLog::print() const
{
    std::printf ("Last host events:\n");
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& entry = entries[(next + entries.size() - count + i) % entries.size()];
        std::printf ("  %10.4f s  %s\n", entry.seconds, entry.text);
    }
}

//==============================================================================
SoakHost::SoakHost (const SoakOptions& soakOptions)
    : options (soakOptions),
      random ((juce::int64) soakOptions.seed),
      processor (std::make_unique<KeloTapeEchoProcessor>()),
      signals { SoakSignal ((juce::int64) soakOptions.seed * 31 + 1), SoakSignal ((juce::int64) soakOptions.seed * 31 + 2) }
{
    for (auto& signal : signals)
        signal.setSampleRate (options.sampleRate);
    processor->setPlayHead (&playHead);
    writeUserPresets();
    prepare ({ 2, 2 }, 512);
}

SoakHost::~SoakHost()
{
    processor->setPlayHead (nullptr);
}

void SoakHost::writeUserPresets()
{
    // A few user files, so that preset loads also read from the folder.
    for (int file = 0; file < 3; ++file)
    {
        for (int i = 0; i < kNumSnapshotParameters; ++i)
            processor->getParameters()[i]->setValueNotifyingHost (random.nextFloat());
        processor->saveUserPreset ("Soak " + juce::String (file + 1));
    }
    processor->loadPresetByIndex (0);
}

void SoakHost::prepare (Layout newLayout, int maximumBlock)
{
    processor->releaseResources();
    if (! processor->setBusesLayout (busesLayout (newLayout.ins, newLayout.outs)))
    {
        std::printf ("FAIL: the processor refused the %d-in %d-out layout\n", newLayout.ins, newLayout.outs);
        failed = true;
        return;
    }
    layout = newLayout;
    preparedBlock = maximumBlock;
    processor->setRateAndBufferSizeDetails (options.sampleRate, maximumBlock);
    processor->prepareToPlay (options.sampleRate, maximumBlock);
    ++counts[preparations];
    log.add (seconds(), "prepareToPlay: %d in, %d out, %d samples", layout.ins, layout.outs, maximumBlock);
}

int SoakHost::randomBlockSize()
{
    const int pick = random.nextInt (100);
    if (pick < 3)
        return 0;
    if (pick < 15)
        return 1 + random.nextInt (16);
    if (pick < 25)
        return kMaxBlock - random.nextInt (64);
    // Log-uniform over 1..4096, so that every size class turns up often.
    return juce::jlimit (1, kMaxBlock, (int) std::exp2 (12.0 * random.nextDouble()));
}

//==============================================================================
bool SoakHost::runAbuse()
{
    const auto total = (juce::int64) (options.minutes * 60.0 * options.sampleRate);
    const auto baselineAt = juce::jmin ((juce::int64) (60.0 * options.sampleRate), total / 4);
    const auto memoryEvery = (juce::int64) (10.0 * options.sampleRate);
    const auto reportEvery = (juce::int64) ((options.minutes > 10.0 ? 600.0 : 60.0) * options.sampleRate);
    juce::int64 nextMemory = baselineAt, nextReport = reportEvery, nextPump = 0;

    while (! failed && samplesDone < total)
    {
        const int n = randomBlockSize();
        doRandomEvents (juce::jmax (n, 1));
        if (failed)
            break;
        if (n == 0)
            ++counts[emptyBlocks];
        if (n > preparedBlock)
            ++counts[longBlocks];
        if (! processOne (n, true, nullptr))
            return false;

        if (samplesDone >= nextPump)
        {
            pumpMessages();
            nextPump = samplesDone + (juce::int64) (0.033 * options.sampleRate);
        }
        if (samplesDone >= nextMemory)
        {
            measureMemory();
            nextMemory += memoryEvery;
        }
        if (samplesDone >= nextReport)
        {
            std::printf ("  %.0f minutes of audio: peak %.3f, worst block %.3f of its budget, heap %zu bytes\n",
                         seconds() / 60.0, (double) peakOutput, blockTimes.wall.fraction, heapBytesInUse());
            std::fflush (stdout);
            nextReport += reportEvery;
        }
    }
    return ! failed;
}

bool SoakHost::processOne (int numSamples, bool fillInput, CostSampler* cost)
{
    const int channels = juce::jmax (layout.ins, layout.outs);
    for (int c = 0; c < channels; ++c)
    {
        float* samples = storage.getWritePointer (c);
        if (c < layout.ins && fillInput)
            signals[(size_t) c].fill (samples, numSamples);
        else if (c < layout.ins)
            std::fill (samples, samples + numSamples, 0.0f);
        else
            // Output-only channels arrive holding whatever the host left there.
            std::fill (samples, samples + numSamples, std::numeric_limits<float>::quiet_NaN());
    }

    juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), channels, numSamples);
    const double cpuStart = threadCpuSeconds();
    const auto start = Clock::now();
    processor->processBlock (block, midi);
    const double took = elapsedSeconds (start, Clock::now());
    const double cpuTook = threadCpuSeconds() - cpuStart;

    blockTimes.add (took, cpuTook, numSamples, options.sampleRate);
    if (cost != nullptr)
        cost->add (cpuTook, numSamples);
    advanceTransport (numSamples);

    const bool good = checkOutput (block, numSamples);
    samplesDone += numSamples;
    return good;
}

bool SoakHost::checkOutput (const juce::AudioBuffer<float>& block, int numSamples)
{
    for (int c = 0; c < layout.outs; ++c)
    {
        const float* samples = block.getReadPointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            const float magnitude = std::abs (samples[i]);
            if (magnitude > peakOutput)
            {
                peakOutput = magnitude;
                peakOutputSeconds = seconds();
            }
            if (std::isfinite (samples[i]) && magnitude <= kOutputCeiling)
                continue;

            std::printf ("FAIL: output %g on channel %d, sample %d of a %d-sample block at %.4f s "
                         "(%d in, %d out, prepared for %d; input: %s / %s)\n",
                         (double) samples[i], c, i, numSamples, seconds(), layout.ins, layout.outs, preparedBlock,
                         SoakSignal::name (signals[0].kind()), SoakSignal::name (signals[1].kind()));
            log.print();
            failed = true;
            return false;
        }
    }
    return true;
}

//==============================================================================
void SoakHost::doRandomEvents (int numSamples)
{
    const double fs = options.sampleRate;
    // Hosts automate in bursts: a few parameters at a time, many times a second.
    if (happens (random, 20.0, numSamples, fs))
        for (int k = 1 + random.nextInt (3); --k >= 0;)
            automateOneParameter();
    if (happens (random, 0.2, numSamples, fs))
        toggle ("power");
    if (happens (random, 0.2, numSamples, fs))
        toggle ("bypass");
    if (happens (random, 0.5, numSamples, fs))
        changeTransport();
    if (happens (random, 0.15, numSamples, fs))
        saveOrRestoreState();
    if (happens (random, 0.05, numSamples, fs))
        loadRandomPreset();
    if (happens (random, 1.0 / 30.0, numSamples, fs))
    {
        static constexpr Layout layouts[] { { 1, 1 }, { 1, 2 }, { 2, 2 } };
        static constexpr int sizes[] { 16, 64, 128, 256, 441, 512, 1024, 2048, 4096 };
        prepare (layouts[random.nextInt (3)], sizes[random.nextInt ((int) std::size (sizes))]);
    }
}

void SoakHost::automateOneParameter()
{
    auto& parameters = processor->getParameters();
    const int index = random.nextInt (parameters.size());
    const int pick = random.nextInt (10);
    const float value = pick == 0 ? 0.0f : (pick == 1 ? 1.0f : random.nextFloat());
    parameters[index]->setValueNotifyingHost (value);
    ++counts[automations];
}

void SoakHost::toggle (const char* id)
{
    auto* parameter = processor->apvts.getParameter (id);
    const bool on = parameter->getValue() < 0.5f;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    parameter->endChangeGesture();
    ++counts[toggles];
    log.add (seconds(), "%s %s", id, on ? "on" : "off");
}

void SoakHost::setPlain (const char* id, float plainValue)
{
    auto* parameter = processor->apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void SoakHost::changeTransport()
{
    ++counts[transportChanges];
    if (random.nextInt (10) == 0)
    {
        playHead.position = {};
        log.add (seconds(), "play head without a position");
        return;
    }

    juce::AudioPlayHead::PositionInfo info;
    if (random.nextInt (8) != 0)
        // From a crawl to far beyond anything musical.
        info.setBpm (random.nextInt (10) == 0 ? 0.5 + random.nextDouble() * 2000.0
                                               : 30.0 + random.nextDouble() * 270.0);
    info.setIsPlaying (random.nextBool());
    if (random.nextInt (6) != 0)
    {
        if (random.nextInt (3) == 0)
            ppq = random.nextDouble() * 2000.0 - 16.0;   // a jump, as a loop or a locate makes
        info.setPpqPosition (ppq);
    }
    playHead.position = info;
    log.add (seconds(), "transport: %s, %.2f bpm, ppq %s", info.getIsPlaying() ? "playing" : "stopped",
             info.getBpm().orFallback (-1.0), info.getPpqPosition() ? "given" : "absent");
}

void SoakHost::advanceTransport (int numSamples)
{
    if (! playHead.position.hasValue() || ! playHead.position->getIsPlaying())
        return;
    const double bpm = playHead.position->getBpm().orFallback (120.0);
    ppq += numSamples / options.sampleRate * bpm / 60.0;
    if (playHead.position->getPpqPosition())
        playHead.position->setPpqPosition (ppq);
}

void SoakHost::saveOrRestoreState()
{
    if (savedStates.size() < 8 || random.nextBool())
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        if (savedStates.size() < 8)
            savedStates.push_back (std::move (state));
        else
            savedStates[(size_t) random.nextInt ((int) savedStates.size())] = std::move (state);
        log.add (seconds(), "state saved");
        return;
    }
    const auto& state = savedStates[(size_t) random.nextInt ((int) savedStates.size())];
    processor->setStateInformation (state.getData(), (int) state.getSize());
    ++counts[restores];
    log.add (seconds(), "state restored (%d bytes)", (int) state.getSize());
}

void SoakHost::loadRandomPreset()
{
    ++counts[presetLoads];
    if (random.nextInt (4) == 0)
    {
        const int step = random.nextBool() ? 1 : -1;
        processor->stepPreset (step);
        log.add (seconds(), "preset step %+d: %s", step, processor->getPresetName().toRawUTF8());
        return;
    }
    // One past the end now and then: such an index loads nothing.
    const int index = random.nextInt (processor->getAllPresetNames().size() + 1);
    processor->loadPresetByIndex (index);
    log.add (seconds(), "preset %d loaded: %s", index, processor->getPresetName().toRawUTF8());
}

void SoakHost::measureMemory()
{
    const auto heap = heapBytesInUse();
    const auto resident = residentBytes();
    if (! baselineTaken)
    {
        heapAtBaseline = heapHighest = heap;
        residentAtBaseline = residentHighest = resident;
        baselineTaken = true;
        return;
    }
    heapHighest = juce::jmax (heapHighest, heap);
    residentHighest = juce::jmax (residentHighest, resident);
}

void SoakHost::pumpMessages()
{
    // The parameter tree's timer and the refresh posted by a restore run here, between
    // blocks, as they would on a host's message thread.
    for (int i = 0; i < 64 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

//==============================================================================
bool SoakHost::runSilenceTail()
{
    // Long feedback and reverb tails at a fixed, busy setting; nothing is automated.
    prepare ({ 2, 2 }, 512);
    playHead.position = {};
    const std::pair<const char*, float> settings[] {
        { "bypass", 0.0f }, { "power", 1.0f }, { "echoOn", 1.0f }, { "input", 2.0f }, { "instVol", 6.0f },
        { "mode", 11.0f }, { "intensity", 7.0f }, { "echoVol", 6.0f }, { "reverbVol", 6.0f },
        { "stereoMode", 1.0f }, { "lfoDepth", 3.0f }, { "condition", 0.0f }, { "tempoSync", 0.0f }
    };
    for (const auto& [id, value] : settings)
        setPlain (id, value);
    pumpMessages();

    const int block = 512;
    const auto blocksFor = [&] (double secondsOfAudio) { return (int) (secondsOfAudio * options.sampleRate / block); };

    CostSampler withSignal, afterSilence;
    const double signalSeconds = 10.0;
    const int signalBlocks = blocksFor (signalSeconds);
    for (auto& signal : signals)
        signal.start (SoakSignal::Kind::noise, signalSeconds + 1.0);
    for (int b = 0; b < signalBlocks; ++b)
        if (! processOne (block, true, b >= signalBlocks / 2 ? &withSignal : nullptr))
            return false;

    const int silentBlocks = blocksFor (options.silenceSeconds);
    const int measuredFrom = silentBlocks - juce::jmax (1, juce::jmin (blocksFor (5.0), silentBlocks / 2));
    for (int b = 0; b < silentBlocks; ++b)
        if (! processOne (block, false, b >= measuredFrom ? &afterSilence : nullptr))
            return false;

    signalCost = withSignal.medianSecondsPerSample();
    silenceCost = afterSilence.medianSecondsPerSample();
    return true;
}

//==============================================================================
bool SoakHost::passed() const
{
    if (failed)
        return false;
    if (heapIsMeasurable() && baselineTaken && heapHighest > heapAtBaseline + kHeapGrowthAllowance)
        return false;
    // Denormals in the loops make a block several times dearer; a minute of silence is
    // what it takes for the tails to sink that far.
    if (options.silenceSeconds >= 60.0 && signalCost > 0.0 && silenceCost > 1.5 * signalCost)
        return false;
    return true;
}

void SoakHost::printReport() const
{
    const double budgetNs = 1.0e9 / options.sampleRate;
    std::printf ("Audio: %.1f minutes at %.0f Hz, %lld blocks (%lld empty, %lld longer than prepared)\n",
                 seconds() / 60.0, options.sampleRate, (long long) blockTimes.blocks + counts[emptyBlocks],
                 (long long) counts[emptyBlocks], (long long) counts[longBlocks]);
    std::printf ("Host: %lld automations, %lld power/bypass toggles, %lld restores, %lld preset loads, "
                 "%lld preparations, %lld transport changes\n",
                 (long long) counts[automations], (long long) counts[toggles], (long long) counts[restores],
                 (long long) counts[presetLoads], (long long) counts[preparations],
                 (long long) counts[transportChanges]);
    std::printf ("Peak output: %.4f at %.2f s (ceiling %.1f)\n", (double) peakOutput, peakOutputSeconds,
                 (double) kOutputCeiling);
    for (const auto& [clock, all, large] : { std::tuple ("wall clock", blockTimes.wall, blockTimes.wallLarge),
                                              std::tuple ("CPU time", blockTimes.cpu, blockTimes.cpuLarge) })
        std::printf ("Worst block, %s: %.3f of its budget (%d samples); blocks of %d or more: %.3f (%d samples)\n",
                     clock, all.fraction, all.size, BlockTimes::kLargeBlock, large.fraction, large.size);
    std::printf ("Blocks over budget (wall clock): %lld of %lld\n", (long long) blockTimes.overBudget,
                 (long long) blockTimes.blocks);
    std::printf ("Cost per sample: %.1f ns with signal, %.1f ns after %.0f s of silence (ratio %.3f; budget %.0f ns)%s\n",
                 signalCost * 1e9, silenceCost * 1e9, options.silenceSeconds,
                 signalCost > 0.0 ? silenceCost / signalCost : 0.0, budgetNs,
                 options.silenceSeconds >= 60.0 ? "" : " [not checked: silence shorter than a minute]");
    if (heapIsMeasurable() && baselineTaken)
        std::printf ("Heap in use after the first minute: %zu bytes, highest later %zu (growth %lld, allowed %zu); "
                     "resident %zu -> %zu KiB\n",
                     heapAtBaseline, heapHighest, (long long) heapHighest - (long long) heapAtBaseline,
                     kHeapGrowthAllowance, residentAtBaseline / 1024, residentHighest / 1024);
    else
        std::printf ("Heap: not measured (AddressSanitizer's allocator, or a run too short for a baseline)\n");
    std::printf ("%s\n", passed() ? "PASS" : "FAIL");
}

//==============================================================================
float SoakHost::measureWorstCasePeak (double sampleRate)
{
    float peak = 0.0f;
    char worst[128] {};
    // Everything that raises the level at full tilt; the loop self-oscillates.
    for (const int input : { 0, 2 })
        for (const int mode : { 1, 3, 4, 8, 11, 12 })
            for (const float condition : { -10.0f, 0.0f, 10.0f })
                for (const double hz : { 0.5, 3.0, 20.0, 90.0, 160.0, 700.0, 2600.0 })
                {
                    KeloTapeEchoProcessor p;
                    auto set = [&] (const char* id, float plain)
                    {
                        auto* parameter = p.apvts.getParameter (id);
                        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
                    };
                    set ("input", (float) input);
                    set ("micVol", 10.0f);
                    set ("instVol", 10.0f);
                    set ("mode", (float) mode);
                    set ("condition", condition);
                    for (const char* id : { "intensity", "echoVol", "reverbVol", "bass", "treble", "master" })
                        set (id, 10.0f);
                    set ("hml", 2.0f);
                    set ("stereoMode", 1.0f);
                    set ("lowCut", -10.0f);
                    set ("highCut", -10.0f);
                    p.setRateAndBufferSizeDetails (sampleRate, 512);
                    p.prepareToPlay (sampleRate, 512);

                    juce::AudioBuffer<float> block (2, 512);
                    juce::MidiBuffer none;
                    double phase = 0.0;
                    for (int b = 0; b < (int) (3.0 * sampleRate / 512); ++b)
                    {
                        for (int i = 0; i < 512; ++i)
                        {
                            phase += hz / sampleRate;
                            phase -= std::floor (phase);
                            block.setSample (0, i, phase < 0.5 ? 1.0f : -1.0f);
                            block.setSample (1, i, phase < 0.5 ? -1.0f : 1.0f);
                        }
                        p.processBlock (block, none);
                        const float blockPeak = block.getMagnitude (0, 512);
                        if (blockPeak > peak)
                        {
                            peak = blockPeak;
                            std::snprintf (worst, sizeof (worst), "%s input, mode %d, condition %+.0f, %.1f Hz square",
                                           input == 0 ? "MIC" : "INSTRUMENT", mode, (double) condition, hz);
                        }
                    }
                }
    std::printf ("Worst case: %s\n", worst);
    return peak;
}
