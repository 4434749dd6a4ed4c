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

    // One head-sum sample through hiss and the playback filters. whiteNoise is one
    // uniform draw in [-1, 1).
    float play (float input, float hissLevel, float whiteNoise) noexcept
    {
        float v = addHiss (input, hissLevel, whiteNoise);
        for (const int section : kPlaybackOrder)
            v = biquads[section].process (v);
        return v;
    }

    // Both sides of a stereo echo, the same as a.play and then b.play; the two filter
    // chains are stepped side by side so that they overlap.
    static void playPair (EchoVoice& a, EchoVoice& b, float inputA, float inputB, float hissLevel,
                          float whiteNoiseA, float whiteNoiseB, float& outA, float& outB) noexcept
    {
        float va = a.addHiss (inputA, hissLevel, whiteNoiseA);
        float vb = b.addHiss (inputB, hissLevel, whiteNoiseB);
        for (const int section : kPlaybackOrder)
        {
            va = a.biquads[section].process (va);
            vb = b.biquads[section].process (vb);
        }
        outA = va;
        outB = vb;
    }

private:
    static constexpr int kPlaybackOrder[6] { kLowCut, kHeadBump, kTapeLoss, kTapeLoss2, kBass, kTreble };

    float addHiss (float input, float hissLevel, float whiteNoise) noexcept
    {
        noiseState = (noiseState - whiteNoise) * noisePole + whiteNoise;
        return noiseState * hissLevel * 3.0f + input;
    }
};

} // namespace keloecho
