#pragma once

#include <juce_core/juce_core.h>

// Every number the plug-in writes as text: the parameters' value texts for the host and
// the editor's readouts. Always a decimal point, whatever the user's locale.

// Fixed notation with the given number of digits after the point (5.0, -3.25).
juce::String fixedDecimals (double value, int decimals);

// One decimal, with a plus sign once the value is clearly above zero (above 0.04).
juce::String signedOneDecimal (double value);

// The standard stream form of a double: up to six significant digits, no trailing zeros.
juce::String generalNotation (double value);
