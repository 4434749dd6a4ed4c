#pragma once

#include "Parameters.h"
#include "engine/EngineParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the engine sees of the parameters and of the host at the start of a block.

// One atomic load per parameter; bypass is the processor's own business.
void readParameterSnapshot (const RawParameterValues& rawValues, keloecho::EngineParams& params) noexcept;

// Tempo, transport and quarter-note position; 120 bpm, stopped and no position when the
// host gives none. A NaN or infinite tempo or position counts as none.
void readHostTransport (juce::AudioPlayHead* playHead, keloecho::EngineParams& params);
