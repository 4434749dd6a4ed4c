/*
 * Moves parameter values between the live parameters, two A/B memories and the document the host
 * stores. captureValues and applyValues are the two directions of that traffic, while the
 * memories, their names, the preset name and the current slot are shared under stateLock. Host
 * notifications and the state callback run with that lock released. The current slot's memory may
 * lag behind the live values, so saving and switching capture it first.
 */
#include "core/PluginProcessor.h"
#include "presets/PresetSupport.h"

#include <cmath>
#include <limits>

using namespace keloecho::format;

namespace
{
    // Float conversion that neither lets a NaN through nor overflows the float range.
    float toFloat (double value, float fallback) noexcept
    {
        if (std::isnan (value))
            return fallback;
        constexpr double largest = std::numeric_limits<float>::max();
        // Converting a double beyond the float range is undefined in C++, so 1e300 becomes the
        // largest float before the cast. NaN had to go earlier, as it fails both comparisons of a
        // clamp.
        return (float) juce::jlimit (-largest, largest, value);
    }

    // A PARAM value that is not a number would hand NaN to the engine: such a
    // parameter keeps its current value instead.
    juce::ValueTree withoutNanValues (juce::ValueTree parameterState, const juce::AudioProcessorValueTreeState& tree)
    {
        // A ValueTree is a handle to shared data, so these edits reach the caller's tree too.
        // setStateInformation hands in a copy, which leaves the document it goes on reading
        // unchanged.
        for (auto entry : parameterState)
        {
            const auto value = entry.getProperty ("value");
            if (value.isVoid() || ! std::isnan ((double) value))
                continue;
            // An id the tree does not know has no current value to fall back on, so its value
            // property is dropped.
            if (const auto* current = tree.getRawParameterValue (entry.getProperty ("id").toString()))
                entry.setProperty ("value", (double) current->load(), nullptr);
            else
                entry.removeProperty ("value", nullptr);
        }
        return parameterState;
    }
} // namespace

//==============================================================================
juce::ValueTree KeloTapeEchoProcessor::captureValues() const
{
    juce::ValueTree values { kValuesType };
    // Values are stored in plain units, not 0 to 1, as applyValues expects. A null pointer leaves
    // its id out, and applyValues then skips that parameter.
    for (int i = 0; i < kNumSnapshotParameters; ++i)
        if (const auto* raw = rawValues[(size_t) i])
            values.setProperty (kIds[i], (double) raw->load(), nullptr);
    return values;
}

void KeloTapeEchoProcessor::applyValues (const juce::ValueTree& values)
{
    for (int i = 0; i < kNumSnapshotParameters; ++i)
    {
        const juce::Identifier id { kIds[i] };
        auto* parameter = apvts.getParameter (kIds[i]);
        if (parameter == nullptr || ! values.hasProperty (id))
            continue;

        const auto plain = (double) values.getProperty (id);
        if (std::isnan (plain))
            continue;

        // The gesture pair tells the host where a change begins and ends, as automation recording
        // needs. NaN was skipped above, so the 0.0f fallback is never taken here.
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (toFloat (plain, 0.0f)));
        parameter->endChangeGesture();
    }
}

void KeloTapeEchoProcessor::resetParametersToDefaults()
{
    for (int i = 0; i < kNumSnapshotParameters; ++i)
    {
        if (auto* parameter = apvts.getParameter (kIds[i]))
        {
            parameter->beginChangeGesture();
            // getDefaultValue is already on the 0 to 1 scale, so there is nothing to convert as in
            // applyValues.
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }
}

//==============================================================================
void KeloTapeEchoProcessor::initialisePresetState()
{
    // Creates the weak-reference anchor here, on one thread, before a host thread
    // restoring state can ask for it.
    juce::WeakReference<KeloTapeEchoProcessor> { this };

    const auto defaultFile = getPresetFolder().getChildFile (juce::String (kDefaultPresetName) + kPresetExtension);
    if (defaultFile.existsAsFile())
        loadPresetFile (defaultFile);

    {
        // Runs after the default file is loaded, so both memories start from its values.
        // captureValues builds a new tree on each pass; one shared tree would let a change to A
        // show up in B.
        const juce::ScopedLock lock (stateLock);
        presetName = kDefaultPresetName;
        slot = 0;
        for (int i = 0; i < 2; ++i)
        {
            slotValues[i] = captureValues();
            slotNames[i] = kDefaultPresetName;
        }
    }
    clearUndoHistory (apvts, undoManager);
}

//==============================================================================
void KeloTapeEchoProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Copied before stateLock is taken: the tree has its own lock.
    const auto parameterState = apvts.copyState();

    juce::ValueTree root { kStateRootType };
    {
        const juce::ScopedLock lock (stateLock);
        // Brings the current memory up to date, since edits made after the last switch exist only
        // in the live parameters.
        slotValues[slot] = captureValues();
        slotNames[slot] = presetName;

        root.setProperty (kVersionProperty, kFormatVersion, nullptr);
        root.setProperty ("presetName", presetName, nullptr);
        root.setProperty ("slot", slot, nullptr);
        root.setProperty ("aged", aged.load(), nullptr);
        root.setProperty ("expanded", expanded.load(), nullptr);
        root.setProperty ("flipScroll", flipScroll.load(), nullptr);
        root.setProperty ("uiScale", (double) uiScale.load(), nullptr);
        root.appendChild (parameterState, nullptr);

        for (int i = 0; i < 2; ++i)
        {
            // The name is added to a copy, which keeps it out of the stored memory, and a tree can
            // have just one parent.
            auto memory = slotValues[i].createCopy();
            memory.setProperty (kSlotNameProperty, slotNames[i], nullptr);
            juce::ValueTree wrapper { kSlotTypes[i] };
            wrapper.appendChild (memory, nullptr);
            root.appendChild (wrapper, nullptr);
        }
    }

    if (const auto xml = root.createXml())
        copyXmlToBinary (*xml, destData);
}

void KeloTapeEchoProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr)
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto root = juce::ValueTree::fromXml (*xml);
    // Nothing has been changed up to here, so a document of another kind leaves the processor as
    // it was.
    if (! root.hasType (kStateRootType))
        return;

    const auto parameterState = root.getChildWithName (apvts.state.getType());
    // Done before the memories are read, so that one missing from the document is captured from
    // the restored parameters and not the old ones.
    if (parameterState.isValid())
        apvts.replaceState (withoutNanValues (parameterState.createCopy(), apvts));

    const auto restoredName = root.getProperty ("presetName", kDefaultPresetName).toString();

    juce::ValueTree restoredValues[2];
    juce::String restoredNames[2];
    for (int i = 0; i < 2; ++i)
    {
        const auto wrapper = root.getChildWithName (kSlotTypes[i]);
        if (wrapper.getNumChildren() > 0)
        {
            restoredValues[i] = wrapper.getChild (0).createCopy();
            restoredNames[i] = restoredValues[i].hasProperty (kSlotNameProperty)
                                   ? restoredValues[i].getProperty (kSlotNameProperty).toString()
                                   : restoredName;
        }
        else
        {
            restoredValues[i] = captureValues();
            restoredNames[i] = restoredName;
        }
    }

    bool editorIsOpen = false;
    {
        const juce::ScopedLock lock (stateLock);
        presetName = restoredName;
        // Forces the index into the two-element arrays: 7 becomes 1, while -3 and a missing
        // property become 0.
        slot = (int) root.getProperty ("slot", 0) >= 1 ? 1 : 0;
        aged = (bool) root.getProperty ("aged", false);
        expanded = (bool) root.getProperty ("expanded", false);
        flipScroll = (bool) root.getProperty ("flipScroll", false);
        uiScale = toFloat ((double) root.getProperty ("uiScale", 1.0), 1.0f);
        for (int i = 0; i < 2; ++i)
        {
            slotValues[i] = restoredValues[i];
            slotNames[i] = restoredNames[i];
        }
        editorIsOpen = onStateChanged != nullptr;
    }

    clearUndoHistory (apvts, undoManager);

    if (editorIsOpen)
    {
        // The restore may run on a host thread, so the editor is told later, on the message
        // thread. The weak reference gives null if the processor is gone by then, and
        // notifyStateChanged looks the callback up again in case it has been cleared.
        juce::MessageManager::callAsync ([weakThis = juce::WeakReference<KeloTapeEchoProcessor> (this)]
                                         {
                                             if (auto* processor = weakThis.get())
                                                 processor->notifyStateChanged();
                                         });
    }
}

//==============================================================================
juce::String KeloTapeEchoProcessor::getPresetName() const
{
    const juce::ScopedLock lock (stateLock);
    return presetName;
}

void KeloTapeEchoProcessor::setPresetName (const juce::String& name)
{
    const juce::ScopedLock lock (stateLock);
    presetName = name;
}

int KeloTapeEchoProcessor::getSlot() const
{
    const juce::ScopedLock lock (stateLock);
    return slot;
}

juce::String KeloTapeEchoProcessor::getSlotName (int index) const
{
    const juce::ScopedLock lock (stateLock);
    return juce::isPositiveAndBelow (index, 2) ? slotNames[index] : juce::String();
}

juce::ValueTree KeloTapeEchoProcessor::getSlotValues (int index) const
{
    const juce::ScopedLock lock (stateLock);
    // Copied under the lock, because returning the handle itself would let the caller share and
    // change the stored memory.
    return juce::isPositiveAndBelow (index, 2) ? slotValues[index].createCopy() : juce::ValueTree();
}

void KeloTapeEchoProcessor::switchAbMemory()
{
    // Pending edits belong to the transaction before this one.
    flushParameterTree (apvts);
    undoManager.beginNewTransaction ("A/B");

    // The slot and its name change together, so a host saving meanwhile never pairs
    // one memory with the other's name.
    juce::ValueTree target;
    {
        const juce::ScopedLock lock (stateLock);
        slotValues[slot] = captureValues();
        slotNames[slot] = presetName;
        // The two lines before must run first, while slot still names the memory being left; then
        // 0 becomes 1 and 1 becomes 0.
        slot = 1 - slot;
        target = slotValues[slot].createCopy();
        presetName = slotNames[slot];
    }

    // Outside the lock, because each change calls out to the host. The flush that follows puts the
    // changes into the "A/B" transaction, which lets one undo take back the switch's parameter
    // changes.
    applyValues (target);
    flushParameterTree (apvts);
    notifyStateChanged();
}

void KeloTapeEchoProcessor::copyAbMemory()
{
    const juce::ScopedLock lock (stateLock);
    // Writes the live values into the memory not in use: with slot 0, index 1. Live parameters and
    // slot stay as they are, so this adds nothing to the undo history.
    slotValues[1 - slot] = captureValues();
    slotNames[1 - slot] = presetName;
}

void KeloTapeEchoProcessor::setStateChangedCallback (std::function<void()> callback)
{
    const juce::ScopedLock lock (stateLock);
    onStateChanged = std::move (callback);
}

void KeloTapeEchoProcessor::notifyStateChanged()
{
    std::function<void()> callback;
    {
        const juce::ScopedLock lock (stateLock);
        // Calling a copy lets the callback run without the lock and keeps the function alive even
        // if it replaces onStateChanged while running.
        callback = onStateChanged;
    }
    if (callback)
        callback();
}
