#include "ParameterValues.h"

#include "presets/DocumentNames.h"
#include "presets/PlainValues.h"

#include <cmath>

juce::ValueTree captureValues (const RawParameterValues& rawValues)
{
    juce::ValueTree values { keloecho::format::kValuesType };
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
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
            parameter->endChangeGesture();
        }
    }
}

juce::ValueTree withoutNanValues (const juce::ValueTree& parameterState,
                                  const juce::AudioProcessorValueTreeState& parameters)
{
    auto cleaned = parameterState.createCopy();
    for (auto entry : cleaned)
    {
        const auto value = entry.getProperty ("value");
        if (value.isVoid() || ! std::isnan ((double) value))
            continue;
        if (const auto* current = parameters.getRawParameterValue (entry.getProperty ("id").toString()))
            entry.setProperty ("value", (double) current->load(), nullptr);
        else
            entry.removeProperty ("value", nullptr);
    }
    return cleaned;
}

void flushParameterTree (juce::AudioProcessorValueTreeState& parameters)
{
    parameters.copyState();
}

void clearUndoHistory (juce::AudioProcessorValueTreeState& parameters, juce::UndoManager& undoManager)
{
    flushParameterTree (parameters);
    undoManager.clearUndoHistory();
}
