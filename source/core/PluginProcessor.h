#pragma once

#include "Parameters.h"
#include "UndoHistoryBound.h"
#include "engine/EchoEngine.h"
#include "presets/AbMemories.h"
#include "presets/EditorPreferences.h"
#include "presets/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>

// The processor the host drives: parameters, the audio callback around the echo
// engine, bypass and the readouts published for the editor. Host state, A/B memories,
// the preset library and the editor preferences are small parts of their own
// (source/presets) that the processor's methods below put together.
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
    // A host that bypasses without the bypass parameter (the LV2 "enabled" port) hears the
    // same 20 ms fade to the dry signal, with the engine running on behind it.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    const juce::String getName() const override { return "Kelo-Tape Echo"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 8.0; }
    // The LV2 client sets the bypass parameter from its "enabled" port on every block, which
    // it then reports to the host on every block: there the port bypasses through
    // processBlockBypassed instead, and Bypass stays a parameter like the others.
    juce::AudioProcessorParameter* getBypassParameter() const override
    {
        return wrapperType == wrapperType_LV2 ? nullptr : bypassParam;
    }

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

    //==========================================================================
    // Preset name and A/B memories. They are read by host threads (state, program
    // name) and written on the message thread, so they are only reached through
    // these accessors, which lock. The audio thread never touches them.
    juce::String getPresetName() const;
    void setPresetName (const juce::String& name);
    int getSlot() const;
    juce::String getSlotName (int index) const;
    juce::ValueTree getSlotValues (int index) const;   // a deep copy

    // Saves the live settings into the active memory, then loads the other one (undoable).
    void switchAbMemory();
    // Steps through the undo history.
    void undo();
    void redo();
    // Copies the live settings and preset name into the inactive memory.
    void copyAbMemory();

    // Installed by the editor while it exists; called on the message thread after a
    // restore, a preset load or save and an A/B switch.
    void setStateChangedCallback (std::function<void()> callback);
    void notifyStateChanged();

    //==========================================================================
    // Editor preferences, stored for the editor and persisted in the host state.
    keloecho::EditorPreferences preferences;

    //==========================================================================
    // Parameters. undoManager is declared before apvts, which records into it.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState apvts;
    std::array<std::atomic<float>*, kNumParameters> rawValues {};
    juce::AudioParameterBool* bypassParam = nullptr;

    //==========================================================================
    // Readouts published by the audio callback, one atomic store each per block.
    std::array<std::atomic<float>, 4> meterLevels {};   // in L, in R, out L, out R
    std::atomic<float> recordLevel { 0.0f };             // the VU's, linear (vuDecibels)
    std::atomic<bool> peakFlag { false };
    std::atomic<float> tapeSpeed { 1.0f };
    std::atomic<float> repeatMs { 120.0f };
    std::atomic<int> syncNoteIndex { -1 };
    std::atomic<int> channelCount { 2 };

private:
    UndoHistoryBound undoHistoryBound { apvts.state, undoManager };

    // Audio thread only.
    keloecho::EchoEngine engine;
    juce::AudioBuffer<float> dryBuffer;   // the unprocessed block, for the bypass fade
    float bypassMix = 0.0f;               // 0 processed only, 1 dry only
    bool prepared = false;                // between prepareToPlay and releaseResources

    void process (juce::AudioBuffer<float>& buffer, bool hostBypassed);
    bool isBypassOn() const noexcept;
    static void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels) noexcept;
    void keepDryCopy (const juce::AudioBuffer<float>& buffer, int numSamples, int numChannels);
    void fadeTowardsBypass (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels, bool bypassOn) noexcept;
    void publishReadouts() noexcept;

    keloecho::AbMemories memories;

    // A host saving on one thread while restoring on another gets whole parameter sets.
    juce::CriticalSection hostStateLock;

    mutable juce::CriticalSection callbackLock;
    std::function<void()> onStateChanged;   // guarded by callbackLock

    // Follow-up work of restores from a host thread, done on the message thread. A burst of
    // such restores posts one message, not one each, so the message loop cannot be flooded.
    enum FollowUp : int { clearHistoryFollowUp = 1, refreshEditorFollowUp = 2 };
    std::atomic<int> pendingFollowUps { 0 };
    void postRestoreFollowUp (int work);

    void initialisePresetState();
    void tellHostEveryValue();
    keloecho::PresetLibrary presetLibrary() const;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KeloTapeEchoProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeloTapeEchoProcessor)
};

// The editor of a processor. Defined with the editor, so that the processor's code includes
// nothing of it.
juce::AudioProcessorEditor* createKeloTapeEchoEditor (KeloTapeEchoProcessor& processor);
