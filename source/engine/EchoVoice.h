#pragma once

#include "Biquad.h"

namespace keloecho
{

// Roles of the eight sections of an echo voice.
enum VoiceSection
{
    kHeadBump = 0,
    kTapeLoss,
    kTapeLoss2,
    kLowCut,
    kBass,
    kTreble,
    kRecordHighPass,
    kOutputHighPass,
    kNumVoiceSections
};

// One channel's playback chain: tape hiss and the filters that colour what the heads
// read, plus the record and output high-passes of that side.
struct EchoVoice
{
    Biquad biquads[kNumVoiceSections];
    float noisePole = 0.0f;
    float noiseState = 0.0f;

    // Clears filter and hiss states; coefficients stay.
    void reset() noexcept
    {
        for (auto& b : biquads)
            b.reset();
        noiseState = 0.0f;
    }

    // Takes another voice's coefficients and hiss pole, keeping this voice's states.
    void copyDesignFrom (const EchoVoice& other) noexcept
    {
        for (int i = 0; i < kNumVoiceSections; ++i)
        {
            const Biquad& from = other.biquads[i];
            Biquad& to = biquads[i];
            to.b0 = from.b0;
            to.b1 = from.b1;
            to.b2 = from.b2;
            to.a1 = from.a1;
            to.a2 = from.a2;
        }
        noisePole = other.noisePole;
    }

    // The hiss: white noise through a one-pole low-pass. It depends on nothing but the
    // draws, so a run of samples can be worked out ahead of the audio.
    struct Hiss
    {
        float pole, state;

        float next (float hissLevel, float whiteNoise) noexcept
        {
            state = (state - whiteNoise) * pole + whiteNoise;
            return state * hissLevel * 3.0f;
        }
    };

    Hiss hissState() const noexcept { return { noisePole, noiseState }; }

    // The sections that colour the head sum, in the order they run.
    static constexpr int kNumPlaybackSections = 6;
    static constexpr int kPlaybackOrder[kNumPlaybackSections] { kLowCut, kHeadBump, kTapeLoss, kTapeLoss2, kBass, kTreble };
};

} // namespace keloecho
