/*
 * Builds the parameter set that the processor hands to its value tree, and maps parameter IDs back
 * to their positions. The layout is filled in one pass by small helpers that fix the range,
 * default and text of each kind of parameter. IDs are the link to kIds in the header, so an ID
 * spelled differently here would not be found through that table.
 */
#include "Parameters.h"

#include "NumberText.h"

namespace
{
juce::String fmt1 (float value, int)
{
    return fixedDecimals (value, 1);
}

juce::String fmtSigned (float value, int)
{
    return signedOneDecimal (value);
}

// Position 12 reads "REVERB ONLY"; the others show their number, so 4 gives "4".
juce::String modeText (int value, int)
{
    return value == 12 ? juce::String ("REVERB ONLY") : juce::String (value);
}

juce::ParameterID idFor (const char* id)
{
    return { id, 1 };
}

// A whole-numbered switch: hosts offer its positions, with their texts, instead of a slider.
class SwitchPositionParameter : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};
} // namespace

// Linear, case-sensitive search through kIds. An unknown ID gives -1, so check the result before
// using it as an index.
int parameterIndex (const juce::String& id) noexcept
{
    for (int i = 0; i < kNumParameters; ++i)
        if (id == kIds[i])
            return i;
    return -1;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> params;

    // Ranges end at 10 with no step and no skew, so 0 in a -10 to 10 range normalises to 0.5. The
    // centred flag only picks the signed text; it does not change the range.
    auto addFloat = [&] (const char* id, const char* name, float minimum, float defaultValue, bool centred)
    {
        params.push_back (std::make_unique<juce::AudioParameterFloat> (
            idFor (id), name, juce::NormalisableRange<float> (minimum, 10.0f, 0.0f, 1.0f), defaultValue,
            juce::AudioParameterFloatAttributes().withStringFromValueFunction (centred ? fmtSigned : fmt1)));
    };
    // The value is the index of a label, so reordering labels changes what a saved value selects.
    auto addChoice = [&] (const char* id, const char* name, juce::StringArray labels, int defaultIndex)
    {
        params.push_back (std::make_unique<juce::AudioParameterChoice> (idFor (id), name, labels, defaultIndex));
    };
    auto addBool = [&] (const char* id, const char* name, bool defaultValue)
    {
        params.push_back (std::make_unique<juce::AudioParameterBool> (idFor (id), name, defaultValue));
    };

    addChoice ("input", "Input Select", { "MIC", "FROM P.A.", "INSTRUMENT" }, 2);
    addFloat ("micVol", "Mic Volume", 0.0f, 5.0f, false);
    addFloat ("paVol", "From P.A. Volume", 0.0f, 5.0f, false);
    addFloat ("instVol", "Instrument Volume", 0.0f, 5.0f, false);
    addBool ("instEcho", "Inst Echo/Normal", true);
    params.push_back (std::make_unique<SwitchPositionParameter> (
        idFor ("mode"), "Mode Selector", 1, 12, 4,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (modeText)));
    addFloat ("bass", "Bass", 0.0f, 5.0f, false);
    addFloat ("treble", "Treble", 0.0f, 5.0f, false);
    addFloat ("reverbVol", "Reverb Volume", 0.0f, 3.0f, false);
    addFloat ("repeatRate", "Repeat Rate", 0.0f, 5.0f, false);
    addFloat ("intensity", "Intensity", 0.0f, 4.0f, false);
    addFloat ("echoVol", "Echo Volume", 0.0f, 5.0f, false);
    addBool ("power", "Power", true);
    // Labels run from low to high, unlike the displayed name: index 0 is L and the default 1 is M.
    addChoice ("hml", "Output H/M/L", { "L", "M", "H" }, 1);
    addBool ("echoOn", "Echo Cancel (Echo)", true);
    addBool ("tempoSync", "Tempo Sync", false);
    addChoice ("rateRange", "Rate Range", { "SLOW", "NORMAL", "FAST" }, 1);
    addChoice ("stereoMode", "Stereo Mode", { "SINGLE", "DUAL" }, 0);
    addFloat ("condition", "Condition", -10.0f, 0.0f, true);
    addFloat ("wf", "W/F", -10.0f, 0.0f, true);
    addFloat ("torque", "Motor Torque", -10.0f, 0.0f, true);
    addFloat ("lfoRate", "LFO Rate", 0.0f, 4.0f, false);
    addChoice ("lfoWave", "LFO Waveform", juce::StringArray (kWaveNames, 6), 0);
    addFloat ("lfoDepth", "LFO Depth", 0.0f, 0.0f, false);
    addFloat ("lowCut", "Low Cut", -10.0f, 0.0f, true);
    addFloat ("highCut", "High Cut", -10.0f, 0.0f, true);
    addFloat ("master", "Master", 0.0f, 7.0f, false);
    addBool ("bypass", "Bypass", false);

    // Checks the count in debug builds only; two swapped entries would pass, so keep the order of
    // kIds by hand.
    jassert (params.size() == kNumParameters);
    // The layout takes ownership of the parameters, leaving null pointers in the vector.
    return { params.begin(), params.end() };
}
