#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <ostream>

namespace kelorender
{

inline constexpr double kDemoSampleRate = 48000.0;
inline constexpr const char* kDemoPhraseFileName = "phrase.wav";

// The factory presets the demo plays the phrase through.
inline constexpr const char* kDemoPresets[] { "Classic Mode 4",   "Slapback Rockabilly", "Space Wash 11",
                                              "Dub Siren Feedback", "Stereo Dual Ping",  "Tape Warble Chorus",
                                              "Spring Only" };

// A short stereo phrase: five plucked notes panned left and right, then a click.
// The same samples every time.
juce::AudioBuffer<float> makeDemoPhrase (double sampleRate);

// "Space Wash 11" -> "space-wash-11"
juce::String fileNameFor (const juce::String& presetName);

// Writes the phrase and its renders into folder (created if missing) and lists the files on out.
juce::Result renderDemo (const juce::File& folder, std::ostream& out, std::ostream& log);

} // namespace kelorender
