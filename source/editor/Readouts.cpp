/*
 * Turns knob values into the texts of the floating readout. Each function first settles the
 * special cases, such as OFF, silence or a synced note, and then converts the rest with the
 * engine's laws and formats the number. Values that select a table entry are rounded and limited
 * first, so a stray value cannot index outside the table.
 */
#include "Readouts.h"

#include "core/Parameters.h"
#include "engine/PanelLaws.h"

#include <cmath>

namespace
{
int roundedIndex (double value, int count) noexcept
{
    // With six waves 7.2 rounds to 7 and is limited to 5, the last index.
    return (int) juce::jlimit (0L, (long) count - 1, std::lround (value));
}

// The heads a mode plays, as "1", "2+3" or "1+2+3".
juce::String headsText (const keloecho::ModeInfo& mode)
{
    juce::StringArray heads;
    for (int head = 0; head < 3; ++head)
        if (mode.head (head))
            heads.add (juce::String (head + 1));
    return heads.joinIntoString ("+");
}
} // namespace

juce::String oneDecimalReadout (double value)
{
    return fixedDecimals (value, 1);
}

juce::String signedReadout (double value)
{
    return signedOneDecimal (value);
}

juce::String torqueReadout (double value)
{
    // The engine sees the parameter's float value.
    return keloecho::torqueIsOff ((float) value) ? juce::String ("OFF") : signedReadout (value);
}

juce::String lfoDepthReadout (double value)
{
    return value <= 0.001 ? juce::String ("OFF") : oneDecimalReadout (value);
}

juce::String lfoWaveReadout (double value)
{
    return kWaveNames[roundedIndex (value, 6)];
}

juce::String masterReadout (double value)
{
    // Zero gain has no logarithm and gets its own text; tiny gains stop at -100 dB, and a gain of
    // 1 reads 0 dB.
    const double gain = keloecho::masterGain (value);

    if (gain <= 0.0)
        return "-inf dB";

    return oneDecimalReadout (juce::jmax (-100.0, 20.0 * std::log10 (gain))) + " dB";
}

juce::String modeReadout (double value)
{
    // Modes count from 1, so the limits are 1 and 12, not an index range from 0.
    const int mode = (int) juce::jlimit (1L, 12L, std::lround (value));

    if (mode == keloecho::kReverbOnlyMode)
        return "REVERB ONLY";

    const auto info = keloecho::modeInfo (mode);
    return juce::String (info.reverb ? "REVERB ECHO " : "REPEAT ") + juce::String (mode) + "  (testine "
           + headsText (info) + ")";
}

juce::String repeatRateReadout (double value, bool tempoSync, double rateRange)
{
    // When synced, the knob picks a note and rateRange plays no part.
    if (tempoSync)
        return juce::String ("Testina 1: ") + keloecho::kRepeatNotes[keloecho::tempoNoteIndex ((float) value)];

    // The range arrives as a double parameter value and is cut to a whole number for the engine.
    const double milliseconds = keloecho::head1DelayMs (keloecho::freeRunningSpeed (value, (int) rateRange));
    return "Testina 1: " + generalNotation (milliseconds) + " ms";
}

juce::String lfoRateReadout (double value, bool tempoSync)
{
    if (tempoSync)
        return keloecho::kLfoNotes[keloecho::tempoNoteIndex ((float) value)];

    return fixedDecimals (keloecho::freeLfoRateHz (value), 2) + " Hz";
}
