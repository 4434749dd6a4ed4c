/*
 * Moves parameter values between the live parameters and ValueTrees in two forms: a flat tree with
 * one property per ID, and a state tree with one child entry per parameter. Reading goes through
 * the raw atomics and yields plain values; writing converts plain values to the normalised range
 * and goes through setValueNotifyingHost. The last two functions keep the undo history in step
 * with such changes.
 */
#include "ParameterValues.h"

#include "presets/DocumentNames.h"
#include "presets/PlainValues.h"

#include <cmath>

juce::ValueTree captureValues (const RawParameterValues& rawValues)
{
    juce::ValueTree values { keloecho::format::kValuesType };
    // An empty slot is left out of the tree, and applyValues then leaves that parameter as it is.
    for (int i = 0; i < kNumSnapshotParameters; ++i)
        if (const auto* raw = rawValues[(size_t) i])
            values.setProperty (kIds[i], (double) raw->load(), nullptr);
    return values;
}

void applyValues (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& values)
{
    for (int i = 0; i < kNumSnapshotParameters; ++i)
    {
        const juce::Identifier id { kIds[i] };
        auto* parameter = parameters.getParameter (kIds[i]);
        if (parameter == nullptr || ! values.hasProperty (id))
            continue;

        const auto plain = (double) values.getProperty (id);
        // Checked before the gesture opens, so a skipped value causes no empty gesture.
        if (std::isnan (plain))
            continue;

        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (keloecho::clampedToFloat (plain, 0.0f)));
        parameter->endChangeGesture();
    }
}

void resetToDefaults (juce::AudioProcessorValueTreeState& parameters)
{
    for (int i = 0; i < kNumSnapshotParameters; ++i)
    {
        if (auto* parameter = parameters.getParameter (kIds[i]))
        {
            parameter->beginChangeGesture();
            // getDefaultValue is already normalised, so no conversion is needed.
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }
}

namespace
{
    const juce::Identifier kParameterEntryType { "PARAM" };
    const juce::Identifier kIdProperty { "id" };
    const juce::Identifier kValueProperty { "value" };
} // namespace

juce::ValueTree liveParameterState (const juce::AudioProcessorValueTreeState& parameters,
                                    const RawParameterValues& rawValues)
{
    juce::ValueTree state { parameters.state.getType() };
    // Runs to kNumParameters, not kNumSnapshotParameters, so bypass is included. Each slot must be
    // filled, since the load below has no null check.
    for (int i = 0; i < kNumParameters; ++i)
    {
        juce::ValueTree entry { kParameterEntryType };
        entry.setProperty (kIdProperty, kIds[i], nullptr);
        entry.setProperty (kValueProperty, (double) rawValues[(size_t) i]->load(), nullptr);
        state.appendChild (entry, nullptr);
    }
    return state;
}

void applyParameterState (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& parameterState)
{
    for (const auto& entry : parameterState)
    {
        if (! entry.hasType (kParameterEntryType))
            continue;
        const auto id = entry.getProperty (kIdProperty).toString();
        auto* parameter = parameters.getParameter (id);
        if (parameter == nullptr)
            continue;

        // The default is stored normalised; converting it makes both branches yield a plain value.
        const auto plain = entry.hasProperty (kValueProperty)
                               ? (double) entry.getProperty (kValueProperty)
                               : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());
        if (std::isnan (plain))
            continue;
        const auto value = keloecho::clampedToFloat (plain, 0.0f);
        // An unchanged value is not sent, which spares the host a notification. The raw pointer is
        // valid here because the parameter was found under the same ID.
        if (value != parameters.getRawParameterValue (id)->load())
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

void flushParameterTree (juce::AudioProcessorValueTreeState& parameters)
{
    // The returned copy is dropped; the call is made for the flush it performs first.
    parameters.copyState();
}

void clearUndoHistory (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager)
{
    // Must precede the clearing: changes still pending would otherwise be recorded afterwards and
    // show up as undoable steps in the emptied history.
    flushParameterTree (parameters);
    undoManager.clearUndoHistory();
}
