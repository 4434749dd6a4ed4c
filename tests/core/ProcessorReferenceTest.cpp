// The processor's own part of the sound, held to stored reference renders (see
// engine/ReferenceRenders.h): the bypass fade around a running engine, and a mono input
// through the parameter tree.

#include "HostHarness.h"
#include "engine/ReferenceRenders.h"

#include <gtest/gtest.h>

using namespace kelotest;
using namespace kelotest::reference;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kBlockSize = 256;

    // Gives a mono render the same signal on both sides so that it fits the stereo comparison.
    // Needs at least one channel, because `channels[0]` is read unchecked.
    Stereo outputOf (const std::vector<std::vector<float>>& channels)
    {
        Stereo s (channels[0].size());
        s.left = channels[0];
        s.right = channels.size() > 1 ? channels[1] : channels[0];
        return s;
    }
}

TEST (ReferenceRenders, BypassFadesInAndOutAroundTheRunningEngine)
{
    Host host;
    host.set ("mode", 4.0f);
    host.set ("intensity", 6.0f);
    host.prepare (kRate, kBlockSize);

    const Stereo in = phrase (kRate, 1.5, 0.0);
    const auto out = host.render ({ in.left, in.right }, kBlockSize, [&host] (int start) {
        // The equality test works because blocks start at multiples of `kBlockSize`. Bypass goes
        // on at sample 19456 (about 405 ms) and off at 51200 (about 1067 ms); a switch point off
        // the block grid would never be hit.
        if (start == 76 * kBlockSize)
            host.setBypass (true);
        if (start == 200 * kBlockSize)
            host.setBypass (false);
    });
    checkAgainstReference ("processor bypass on and off", Match::exact, outputOf (out), true, kRate);
}

TEST (ReferenceRenders, MonoInputThroughTheParameterTree)
{
    Host host (1, 2);
    for (const auto& [id, v] : std::initializer_list<std::pair<const char*, float>> {
             { "mode", 11.0f }, { "repeatRate", 4.0f }, { "intensity", 5.5f }, { "echoVol", 6.0f },
             { "reverbVol", 5.5f }, { "bass", 4.0f }, { "treble", 4.0f }, { "input", 0.0f } })
        host.set (id, v);
    host.prepare (kRate, kBlockSize);

    const Stereo in = phrase (kRate, 1.5, 0.0);
    const auto out = host.render ({ in.left }, kBlockSize);
    // Both sides must match before the stored render is consulted, so a fault in the mono copy is
    // reported as such and not as a change in sound.
    ASSERT_EQ (out[0], out[1]);
    checkAgainstReference ("processor mono in stereo out", Match::close, outputOf (out), false, kRate);
}
