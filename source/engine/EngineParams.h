#pragma once

// The engine's view of the parameters, refreshed by the processor at the start of
// every block, and the measurements the engine hands back at the end of it.

namespace keloecho
{

struct EngineParams
{
    int input = 2;              // 0 MIC, 1 FROM P.A., 2 INSTRUMENT
    float micVol = 5.0f, paVol = 5.0f, instVol = 5.0f;
    bool instEcho = true;
    int mode = 4;               // 1..12, 12 = reverb only
    float bass = 5.0f, treble = 5.0f, reverbVol = 3.0f;
    float repeatRate = 5.0f, intensity = 4.0f, echoVol = 5.0f;
    bool power = true;
    int hml = 1;                // 0 L, 1 M, 2 H
    bool echoOn = true;
    bool tempoSync = false;
    int rateRange = 1;          // 0 SLOW, 1 NORMAL, 2 FAST
    bool stereoMode = false;    // true = DUAL
    float condition = 0.0f, wf = 0.0f, torque = 0.0f;
    float lfoRate = 4.0f;
    int lfoWave = 0;
    float lfoDepth = 0.0f, lowCut = 0.0f, highCut = 0.0f;
    float master = 7.0f;

    double bpm = 120.0;
    bool isPlaying = false;
    double ppqPosition = 0.0;
    bool hasPpq = false;
};

struct Readouts
{
    float meterLevels[4] { 0.0f, 0.0f, 0.0f, 0.0f };   // in L, in R, out L, out R (linear peak)
    float recordLevel = 0.0f;                          // rms of the record send; vuDecibels reads it
    bool peakFlag = false;
    float tapeSpeed = 1.0f;                            // ratio to nominal
    float repeatMs = 120.0f;                           // delay of playback head 1
    int syncNoteIndex = -1;                            // -1 when tempo sync is off
};

} // namespace keloecho
