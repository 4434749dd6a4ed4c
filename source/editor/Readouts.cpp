#include "Readouts.h"

#include "core/Parameters.h"
#include "engine/TempoTables.h"

#include <cmath>
#include <locale>
#include <sstream>

namespace
{
constexpr const char* kHeadsOfMode[12] { "1", "2", "3", "2+3", "1", "2", "3", "1+2", "2+3", "1+3", "1+2+3", "" };

juce::String fixedDecimals (double value, int decimals)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream.setf (std::ios::fixed, std::ios::floatfield);
    stream.precision (decimals);
    stream << value;
    return juce::String (stream.str());
}

int roundedIndex (double value, int count) noexcept
{
    return (int) juce::jlimit (0L, (long) count - 1, std::lround (value));
}

int rateRangeIndex (double rateRange) noexcept
{
    return juce::jlimit (0, keloecho::kNumRateRanges - 1, (int) rateRange);
}
} // namespace

juce::String generalNotation (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return juce::String (stream.str());
}

juce::String oneDecimalReadout (double value)
{
    return fixedDecimals (value, 1);
}

juce::String signedReadout (double value)
{
    return (value > 0.04 ? "+" : "") + oneDecimalReadout (value);
}

juce::String torqueReadout (double value)
{
    return value <= -9.95 ? juce::String ("OFF") : signedReadout (value);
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
    const double gain = juce::jmin (2.0, (value / 7.0) * (value / 7.0));

    if (gain <= 0.0)
        return "-inf dB";

    return oneDecimalReadout (juce::jmax (-100.0, 20.0 * std::log10 (gain))) + " dB";
}

juce::String modeReadout (double value)
{
    const int mode = (int) juce::jlimit (1L, 12L, std::lround (value));

    if (mode == 12)
        return "REVERB ONLY";

    return juce::String (mode < 5 ? "REPEAT " : "REVERB ECHO ") + juce::String (mode) + "  (testine "
           + kHeadsOfMode[mode - 1] + ")";
}

juce::String repeatRateReadout (double value, bool tempoSync, double rateRange)
{
    if (tempoSync)
        return juce::String ("Testina 1: ") + keloecho::kRepeatNotes[roundedIndex (value, keloecho::kNumTempoNotes)];

    const double multiplier = keloecho::kRateRangeMultipliers[rateRangeIndex (rateRange)];
    const double milliseconds = 0.12 / (std::pow (2.0, (value - 5.0) / 5.0) * multiplier) * 1000.0;
    return "Testina 1: " + generalNotation (milliseconds) + " ms";
}

juce::String lfoRateReadout (double value, bool tempoSync)
{
    if (tempoSync)
        return keloecho::kLfoNotes[roundedIndex (value, keloecho::kNumTempoNotes)];

    return fixedDecimals (0.05 * std::pow (2.0, 0.8 * value), 2) + " Hz";
}
