// The processor's host state, preset library and A/B memories: each a thin join of the
// parameter tree with one of the parts in source/presets.
#include "PluginProcessor.h"

#include "ParameterValues.h"

using namespace keloecho::format;

//==============================================================================
juce::ValueTree KeloTapeEchoProcessor::captureValues() const
{
    return ::captureValues (rawValues);
}

void KeloTapeEchoProcessor::applyValues (const juce::ValueTree& values)
{
    ::applyValues (apvts, values);
}

void KeloTapeEchoProcessor::initialisePresetState()
{
    // Creates the weak-reference anchor here, on one thread, before a host thread
    // restoring state can ask for it.
    juce::WeakReference<KeloTapeEchoProcessor> { this };

    const auto defaultFile = presetLibrary().defaultSettingFile();
    if (defaultFile.existsAsFile())
        loadPresetFile (defaultFile);

    memories.reset (captureValues(), kDefaultPresetName);
    clearUndoHistory (apvts, undoManager);
}

//==============================================================================
void KeloTapeEchoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    keloecho::StateDocument document;
    {
        const juce::ScopedLock lock (hostStateLock);
        document.parameterState = liveParameterState (apvts, rawValues);
        memories.storeInto (document, captureValues());
    }
    preferences.storeInto (document);
    document.writeTo (destData);
}

void KeloTapeEchoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto document = keloecho::StateDocument::read (data, sizeInBytes, apvts.state.getType());
    if (! document.has_value())
        return;

    {
        const juce::ScopedLock lock (hostStateLock);
        if (document->parameterState.isValid())
            applyParameterState (apvts, document->parameterState);

        // A memory the document lacks holds the values just restored.
        for (auto& values : document->slotValues)
            if (! values.isValid())
                values = captureValues();
        memories.restoreFrom (*document);
    }
    preferences.restoreFrom (*document);
    tellHostEveryValue();

    // The undo history belongs to the message thread, where the editor's timer reads it and
    // every mouse press opens a transaction: a host thread's restore has it cleared there.
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    const bool onMessageThread = messageManager == nullptr || messageManager->isThisTheMessageThread();
    if (onMessageThread)
        clearUndoHistory (apvts, undoManager);

    bool editorIsOpen = false;
    {
        const juce::ScopedLock lock (callbackLock);
        editorIsOpen = onStateChanged != nullptr;
    }
    if (onMessageThread)
    {
        if (editorIsOpen)
            juce::MessageManager::callAsync ([weakThis = juce::WeakReference<KeloTapeEchoProcessor> (this)]
                                             {
                                                 if (auto* processor = weakThis.get())
                                                     processor->notifyStateChanged();
                                             });
        return;
    }
    postRestoreFollowUp (clearHistoryFollowUp | (editorIsOpen ? refreshEditorFollowUp : 0));
}

void KeloTapeEchoProcessor::postRestoreFollowUp (int work)
{
    // Only the first request since the last message ran posts; later ones join it.
    if (pendingFollowUps.fetch_or (work) != 0)
        return;

    juce::MessageManager::callAsync ([weakThis = juce::WeakReference<KeloTapeEchoProcessor> (this)]
                                     {
                                         auto* processor = weakThis.get();
                                         if (processor == nullptr)
                                             return;
                                         const int todo = processor->pendingFollowUps.exchange (0);
                                         if ((todo & clearHistoryFollowUp) != 0)
                                             clearUndoHistory (processor->apvts, processor->undoManager);
                                         if ((todo & refreshEditorFollowUp) != 0)
                                             processor->notifyStateChanged();
                                     });
}

// JUCE 7.0.5's LV2 client tells the host a parameter's value (a patch:Set) on the block after
// the parameter's listeners were told of a change, and at no other time: not after
// instantiation, not for values a restore leaves as they were, and not in answer to a host's
// patch:Get, which the plug-in never sees. Telling the listeners every parameter's own value
// has the next block send them all. Never on the audio thread: the listeners lock.
void KeloTapeEchoProcessor::tellHostEveryValue()
{
    if (wrapperType != wrapperType_LV2)
        return;
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

//==============================================================================
keloecho::PresetLibrary KeloTapeEchoProcessor::presetLibrary() const
{
    return keloecho::PresetLibrary { getPresetFolder() };
}

juce::File KeloTapeEchoProcessor::getPresetFolder() const
{
    return keloecho::PresetLibrary::userFolder();
}

void KeloTapeEchoProcessor::loadPresetFile (const juce::File& file)
{
    const auto values = keloecho::PresetLibrary::readValues (file);
    if (! values.isValid())
        return;

    applyValues (values);
    setPresetName (file.getFileNameWithoutExtension());
}

juce::Array<juce::File> KeloTapeEchoProcessor::getUserPresetFiles() const
{
    return presetLibrary().userPresetFiles();
}

juce::StringArray KeloTapeEchoProcessor::getAllPresetNames() const
{
    return presetLibrary().allPresetNames();
}

void KeloTapeEchoProcessor::loadPresetByIndex (int index)
{
    // Pending edits belong to the transaction before this one.
    flushParameterTree (apvts);
    undoManager.beginNewTransaction ("Preset");

    const auto& factory = keloecho::factoryPresets();
    const auto numFactory = (int) factory.size();

    if (juce::isPositiveAndBelow (index, numFactory))
    {
        const auto& preset = factory[(size_t) index];
        const auto userDefault = presetLibrary().defaultSettingFile();
        if (! preset.values.empty() || ! userDefault.existsAsFile())
        {
            resetToDefaults (apvts);
            applyValues (keloecho::PresetLibrary::valuesOf (preset));
        }
        else
        {
            loadPresetFile (userDefault);
        }
        setPresetName (preset.name);
    }
    else if (index >= numFactory)
    {
        const auto files = getUserPresetFiles();
        if (juce::isPositiveAndBelow (index - numFactory, files.size()))
            loadPresetFile (files.getReference (index - numFactory));
    }

    flushParameterTree (apvts);
    tellHostEveryValue();
    notifyStateChanged();
}

void KeloTapeEchoProcessor::stepPreset (int step)
{
    loadPresetByIndex (keloecho::PresetLibrary::steppedIndex (getAllPresetNames(), getPresetName(), step));
}

bool KeloTapeEchoProcessor::saveUserPreset (const juce::String& typedName)
{
    const auto name = keloecho::PresetLibrary::cleanName (typedName);
    if (name.isEmpty())
        return false;

    const auto target = presetLibrary().fileFor (name);
    if (target == juce::File() || ! keloecho::PresetLibrary::writeValues (target, captureValues()))
        return false;

    setPresetName (name);
    notifyStateChanged();
    return true;
}

bool KeloTapeEchoProcessor::saveDefaultSetting()
{
    return keloecho::PresetLibrary::writeValues (presetLibrary().defaultSettingFile(), captureValues());
}

//==============================================================================
juce::String KeloTapeEchoProcessor::getPresetName() const { return memories.getPresetName(); }
void KeloTapeEchoProcessor::setPresetName (const juce::String& name) { memories.setPresetName (name); }
int KeloTapeEchoProcessor::getSlot() const { return memories.getSlot(); }
juce::String KeloTapeEchoProcessor::getSlotName (int index) const { return memories.getSlotName (index); }
juce::ValueTree KeloTapeEchoProcessor::getSlotValues (int index) const { return memories.getSlotValues (index); }

void KeloTapeEchoProcessor::switchAbMemory()
{
    // Pending edits belong to the transaction before this one.
    flushParameterTree (apvts);
    undoManager.beginNewTransaction ("A/B");

    applyValues (memories.switchSlot (captureValues()));
    flushParameterTree (apvts);
    tellHostEveryValue();
    notifyStateChanged();
}

void KeloTapeEchoProcessor::undo()
{
    undoManager.undo();
    tellHostEveryValue();
}

void KeloTapeEchoProcessor::redo()
{
    undoManager.redo();
    tellHostEveryValue();
}

void KeloTapeEchoProcessor::copyAbMemory()
{
    memories.copyToInactive (captureValues());
}

void KeloTapeEchoProcessor::setStateChangedCallback (std::function<void()> callback)
{
    const juce::ScopedLock lock (callbackLock);
    onStateChanged = std::move (callback);
}

void KeloTapeEchoProcessor::notifyStateChanged()
{
    std::function<void()> callback;
    {
        const juce::ScopedLock lock (callbackLock);
        callback = onStateChanged;
    }
    if (callback)
        callback();
}
