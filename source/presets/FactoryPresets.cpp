/*
 * Supplies the built-in presets as one constant table, in which each entry pairs a display name
 * with a list of parameter ids and float values. The lists are partial: an entry names just the
 * parameters it cares about, from none in the first entry to seven in the longest. The table
 * itself says nothing about parameters that an entry leaves out, so that choice belongs to whoever
 * applies it.
 */
#include "FactoryPresets.h"

namespace keloecho
{
    const std::vector<FactoryPreset>& factoryPresets()
    {
        // Built on the first call and kept until the program ends, so callers share one table and
        // may hold the reference; C++ makes this initialisation happen once even when threads race
        // to it. Position is an entry's index, so inserting or reordering shifts the later ones,
        // while appending leaves existing indices alone. The first name has the same text as
        // kDefaultPresetName but is spelled out separately, so a change to one does not reach the
        // other. Choices are written as floats too: mode takes whole numbers, such as 12.0f in
        // "Spring Only".
        static const std::vector<FactoryPreset> presets {
            { "Default Setting", {} },
            { "Slapback Rockabilly",
              { { "mode", 1.0f }, { "repeatRate", 8.2f }, { "intensity", 1.0f }, { "echoVol", 6.5f }, { "treble", 5.5f } } },
            { "Classic Mode 4", { { "mode", 4.0f }, { "repeatRate", 5.0f }, { "intensity", 4.5f }, { "echoVol", 5.5f } } },
            { "Space Wash 11",
              { { "mode", 11.0f }, { "repeatRate", 4.0f }, { "intensity", 5.5f }, { "echoVol", 6.0f },
                { "reverbVol", 5.5f }, { "bass", 4.0f }, { "treble", 4.0f } } },
            { "Dub Siren Feedback",
              { { "mode", 3.0f }, { "repeatRate", 3.5f }, { "intensity", 7.6f }, { "echoVol", 6.5f }, { "bass", 6.5f },
                { "treble", 3.5f }, { "torque", 4.0f } } },
            { "Runaway Oscillation",
              { { "mode", 2.0f }, { "repeatRate", 5.5f }, { "intensity", 9.2f }, { "echoVol", 5.0f }, { "treble", 4.0f },
                { "torque", 6.0f } } },
            { "Spring Only", { { "mode", 12.0f }, { "reverbVol", 6.0f } } },
            { "Surf Spring + Echo",
              { { "mode", 5.0f }, { "repeatRate", 7.0f }, { "intensity", 2.5f }, { "echoVol", 5.0f }, { "reverbVol", 7.5f },
                { "treble", 6.0f } } },
            { "Worn Tape Lo-Fi",
              { { "mode", 9.0f }, { "repeatRate", 4.5f }, { "intensity", 5.0f }, { "condition", 9.0f }, { "wf", 7.0f },
                { "highCut", 4.0f }, { "reverbVol", 3.5f } } },
            { "Pristine Studio",
              { { "mode", 6.0f }, { "repeatRate", 5.0f }, { "intensity", 3.5f }, { "condition", -9.0f }, { "wf", -9.0f },
                { "reverbVol", 2.5f } } },
            { "Tape Warble Chorus",
              { { "mode", 1.0f }, { "repeatRate", 10.0f }, { "intensity", 0.0f }, { "echoVol", 7.0f }, { "lfoDepth", 4.5f },
                { "lfoRate", 6.0f }, { "lfoWave", 0.0f }, { "rateRange", 2.0f } } },
            { "Sync 1/8 Dotted",
              { { "mode", 1.0f }, { "tempoSync", 1.0f }, { "repeatRate", 4.0f }, { "intensity", 4.0f }, { "echoVol", 5.5f } } },
            { "Sync 1/4 Triplet Dub",
              { { "mode", 1.0f }, { "tempoSync", 1.0f }, { "repeatRate", 3.0f }, { "intensity", 6.0f }, { "bass", 6.0f },
                { "treble", 3.5f } } },
            { "Mic Preamp Dirt",
              { { "input", 0.0f }, { "micVol", 6.5f }, { "mode", 8.0f }, { "intensity", 4.0f }, { "reverbVol", 4.0f } } },
            { "P.A. Send 100% Wet",
              { { "input", 1.0f }, { "mode", 11.0f }, { "intensity", 4.5f }, { "echoVol", 7.0f }, { "reverbVol", 5.0f } } },
            { "Stereo Dual Ping", { { "stereoMode", 1.0f }, { "mode", 4.0f }, { "intensity", 4.0f } } },
            { "Random Wobble",
              { { "mode", 10.0f }, { "lfoWave", 5.0f }, { "lfoDepth", 5.5f }, { "lfoRate", 3.0f }, { "intensity", 4.5f },
                { "reverbVol", 4.0f } } },
            { "Tape Stop Sweep",
              { { "mode", 1.0f }, { "lfoWave", 3.0f }, { "lfoDepth", 8.0f }, { "lfoRate", 1.5f }, { "intensity", 5.0f } } },
        };
        return presets;
    }
} // namespace keloecho
