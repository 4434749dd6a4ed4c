#include "NumberText.h"

#include <locale>
#include <sstream>

namespace
{
juce::String streamed (double value, int fixedDigits)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    if (fixedDigits >= 0)
    {
        stream.setf (std::ios::fixed, std::ios::floatfield);
        stream.precision (fixedDigits);
    }
    stream << value;
    return juce::String (stream.str());
}
} // namespace

juce::String fixedDecimals (double value, int decimals)
{
    return streamed (value, juce::jmax (0, decimals));
}

juce::String signedOneDecimal (double value)
{
    // Compared in double: no float lies between 0.04f and 0.04, so a parameter's float value
    // gets the same sign as it would against 0.04f.
    return (value > 0.04 ? "+" : "") + fixedDecimals (value, 1);
}

juce::String generalNotation (double value)
{
    return streamed (value, -1);
}
