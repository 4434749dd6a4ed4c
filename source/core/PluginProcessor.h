#pragma once

#include "Parameters.h"
#include "engine/EchoEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

// The processor the host drives: parameters, the audio callback around the echo
// engine, bypass, the readouts published for the editor, host state, A/B memories
// and the preset library.
class KeloTapeEchoProcessor : public juce::AudioProcessor
{
public:
    KeloTapeEchoProcessor();
    ~KeloTapeEchoProcessor() override;

    //==========================================================================
    // Host-facing lifecycle and audio.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Kelo-Tape Echo"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 8.0; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParam; }

    // One host program, named after the current preset.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return getPresetName(); }
    void changeProgramName (int, const juce::String&) override {}

    //==========================================================================
    // Host state.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // A VALUES tree with the plain values of every parameter but bypass.
    juce::ValueTree captureValues() const;
    // Sets every parameter named in the tree, each as one complete host gesture.
    void applyValues (const juce::ValueTree& values);

    //==========================================================================
    // Preset library: factory presets first, then the user's files.
    juce::File getPresetFolder() const;
    void loadPresetFile (const juce::File& file);
    juce::Array<juce::File> getUserPresetFiles() const;
    juce::StringArray getAllPresetNames() const;
    void loadPresetByIndex (int index);
    void stepPreset (int step);

    // Writers; each returns whether the file was written. The editor shows the messages.
    bool saveUserPreset (const juce::String& typedName);
    bool saveDefaultSetting();

    // The file name a typed preset name is saved under, without extension; empty when unusable.
    static juce::String cleanPresetName (const juce::String& typedName);

    //==========================================================================
    // Preset name and A/B memories. They are read by host threads (state, program
    // name) and written on the message thread, so they are only reached through
    // these accessors, which take stateLock. The audio thread never touches them.
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    int getSlot() const;
    juce::String getSlotName (int index) const;
    juce::ValueTree getSlotValues (int index) const;   // a deep copy

    // Saves the live settings into the active memory, then loads the other one (undoable).
    void switchAbMemory();
    // Copies the live settings and preset name into the inactive memory.
    void copyAbMemory();

    // Installed by the editor while it exists; called on the message thread after a
    // restore, a preset load or save and an A/B switch.
    void setStateChangedCallback (std::function<void()> callback);
    void notifyStateChanged();

    //==========================================================================
    // Editor preferences, stored for the editor and persisted in the host state.
    std::atomic<bool> aged { false };
    std::atomic<bool> expanded { false };
    std::atomic<bool> flipScroll { false };
    std::atomic<float> uiScale { 1.0f };

    //==========================================================================
    // Parameters. undoManager is declared before apvts, which records into it.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    std::array<std::atomic<float>*, kNumParameters> rawValues {};
    juce::AudioParameterBool* bypassParam = nullptr;

    //==========================================================================
    // Readouts published by the audio callback, one atomic store each per block.
    std::array<std::atomic<float>, 4> meterLevels {};   // in L, in R, out L, out R
    std::atomic<float> vuLevelDb { -60.0f };
    std::atomic<bool> peakFlag { false };
    std::atomic<float> tapeSpeed { 1.0f };
    std::atomic<float> repeatMs { 120.0f };
    std::atomic<int> syncNoteIndex { -1 };
    std::atomic<int> channelCount { 2 };

private:
    // Audio thread only.
    keloecho::EchoEngine engine;
    juce::AudioBuffer<float> dryBuffer;   // the unprocessed block, for the bypass fade
    float bypassMix = 0.0f;               // 0 processed only, 1 dry only

    static void silenceNonFiniteInput (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;
    bool isBypassOn() const noexcept;
    void keepDryCopy (const juce::AudioBuffer<float>& buffer, int numSamples, int numChannels);
    void fadeTowardsBypass (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels, bool bypassOn) noexcept;
    void publishReadouts() noexcept;

    // Preset and A/B state, guarded by stateLock.
    mutable juce::CriticalSection stateLock;
    juce::String presetName { "Default Setting" };
    int slot = 0;
    juce::ValueTree slotValues[2];
    juce::String slotNames[2] { "Default Setting", "Default Setting" };
    std::function<void()> onStateChanged;

    void initialisePresetState();
    void resetParametersToDefaults();
    bool writePresetFile (const juce::File& target, const juce::ValueTree& values) const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeloTapeEchoProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeloTapeEchoProcessor)
};
