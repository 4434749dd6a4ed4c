// The engine's sound held to its stored reference renders (see ReferenceRenders.h).

#include "ReferenceRenders.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace keloecho;
using namespace kelotest;
using namespace kelotest::reference;

namespace
{
    // The default for cases that don't set their own block size. It also sets how finely events
    // can be timed.
    constexpr int kBlockSize = 256;

    // A change of a setting at a time into the render, applied at the next block start.
    struct Event
    {
        // An event between two block starts waits for the later one: 0.3 s at 48 kHz is sample
        // 14400, which with blocks of 256 takes effect at sample 14592.
        double seconds;
        std::function<void (EngineParams&)> change;
    };

    // The cases below fill this by position, so a new field belongs at the end; one inserted
    // earlier would shift the values after it.
    struct Case
    {
        // Also names the stored file: fileNameFor() lowers letters and turns everything but
        // letters and digits into '-', so "mode 11 at 44.1 kHz" becomes "mode-11-at-44-1-khz.ref".
        // Names must still differ after that, and renaming a case separates it from its reference.
        std::string name;
        Match match;
        std::function<void (EngineParams&)> setUp;
        double sampleRate = 48000.0;
        double seconds = 1.5;
        // Passes a null right channel and a channel count of 1 to the engine; only the left
        // channel is then compared.
        bool monoBlock = false;
        bool impulseInput = false;
        int blockSize = kBlockSize;
        // Must be in ascending order of time, since renderCase() walks them with a single cursor
        // and an early event behind a late one would be held up.
        std::vector<Event> events {};
        double phraseEverySeconds = 0.0;   // 0: the phrase plays once, at the start
    };

    // The plain values of a preset or the parameter tree, converted as the processor does.
    void setPlain (EngineParams& p, const std::string& id, float v)
    {
        // Switches arrive as floats and count as on only above 0.5. Among the choices, mode is
        // rounded while the others are truncated, so 2.9 gives mode 3 but would give input 2.
        const bool on = v > 0.5f;
        if (id == "input") p.input = (int) v;
        else if (id == "micVol") p.micVol = v;
        else if (id == "paVol") p.paVol = v;
        else if (id == "instVol") p.instVol = v;
        else if (id == "instEcho") p.instEcho = on;
        else if (id == "mode") p.mode = (int) std::lround (v);
        else if (id == "bass") p.bass = v;
        else if (id == "treble") p.treble = v;
        else if (id == "reverbVol") p.reverbVol = v;
        else if (id == "repeatRate") p.repeatRate = v;
        else if (id == "intensity") p.intensity = v;
        else if (id == "echoVol") p.echoVol = v;
        else if (id == "power") p.power = on;
        else if (id == "hml") p.hml = (int) v;
        else if (id == "echoOn") p.echoOn = on;
        else if (id == "tempoSync") p.tempoSync = on;
        else if (id == "rateRange") p.rateRange = (int) v;
        else if (id == "stereoMode") p.stereoMode = on;
        else if (id == "condition") p.condition = v;
        else if (id == "wf") p.wf = v;
        else if (id == "torque") p.torque = v;
        else if (id == "lfoRate") p.lfoRate = v;
        else if (id == "lfoWave") p.lfoWave = (int) v;
        else if (id == "lfoDepth") p.lfoDepth = v;
        else if (id == "lowCut") p.lowCut = v;
        else if (id == "highCut") p.highCut = v;
        else if (id == "master") p.master = v;
        else
            ADD_FAILURE() << "unknown parameter " << id;
    }

    std::vector<Case> referenceCases()
    {
        std::vector<Case> cases;

        for (const auto& preset : factoryPresets())
        {
            // Matched by name: if the preset is renamed, it falls back to the close comparison and
            // the shorter render.
            const bool runsAway = std::string (preset.name) == "Runaway Oscillation";
            // The closure keeps a reference to the preset and runs after this function has
            // returned, so the list from factoryPresets() has to outlive the loop.
            cases.push_back ({ "preset " + std::string (preset.name), runsAway ? Match::level : Match::close,
                               [&preset] (EngineParams& p) {
                                   for (const auto& [id, v] : preset.values)
                                       setPlain (p, id, v);
                               },
                               48000.0, runsAway ? 3.0 : 1.5 });
        }

        // Twelve modes at two intensities make 24 cases. The closures copy mode and intensity,
        // which are gone by the time they run.
        for (int mode = 1; mode <= 12; ++mode)
            for (const float intensity : { 0.0f, 6.0f })
                cases.push_back ({ "mode " + std::to_string (mode) + " intensity " + std::to_string ((int) intensity),
                                   Match::close, [=] (EngineParams& p) {
                                       p.mode = mode;
                                       p.intensity = intensity;
                                   } });

        // Shared setup for the variants below, which copy it into their own closures, so that
        // channel layout, sample rate and block size are varied against the same sound.
        auto modeEleven = [] (EngineParams& p) {
            p.mode = 11;
            p.intensity = 6.0f;
            p.reverbVol = 5.0f;
        };
        cases.push_back ({ "dual mode 4", Match::close, [] (EngineParams& p) {
                              p.stereoMode = true;
                              p.mode = 4;
                              p.intensity = 6.0f;
                          } });
        cases.push_back ({ "dual mode 11", Match::close, [=] (EngineParams& p) {
                              modeEleven (p);
                              p.stereoMode = true;
                          } });
        cases.push_back ({ "heavy", Match::level, heavy, 48000.0, 3.0 });
        cases.push_back ({ "mono mode 11", Match::close, modeEleven, 48000.0, 1.5, true });
        cases.push_back ({ "mode 11 at 44.1 kHz", Match::close, modeEleven, 44100.0 });
        cases.push_back ({ "mode 11 at 96 kHz", Match::close, modeEleven, 96000.0 });
        cases.push_back ({ "dual mode 11 at 96 kHz", Match::close, [=] (EngineParams& p) {
                              modeEleven (p);
                              p.stereoMode = true;
                          }, 96000.0 });
        // 37 does not divide the 72000 samples of the render: 1945 full blocks are followed by one
        // of 35.
        cases.push_back ({ "mode 11 in blocks of 37", Match::close, modeEleven, 48000.0, 1.5, false, false, 37 });

        // One head, no feedback, quiet tape: one clean repeat of an impulse per head.
        for (int mode = 1; mode <= 3; ++mode)
            cases.push_back ({ "impulse head " + std::to_string (mode), Match::exact, [=] (EngineParams& p) {
                                  cleanEcho (p);
                                  p.mode = mode;
                              }, 48000.0, 1.0, false, true });

        cases.push_back ({ "power off", Match::exact, [] (EngineParams& p) { p.power = false; } });
        Case powerOffAndOn { "power off and on", Match::close, [] (EngineParams& p) {
                                p.mode = 4;
                                p.intensity = 6.0f;
                            } };
        powerOffAndOn.seconds = 2.5;
        // Power goes off while the opening phrase, 0.4 s long, is still playing, and returns with
        // 1.3 s left to render.
        powerOffAndOn.events = { { 0.3, [] (EngineParams& p) { p.power = false; } },
                                 { 1.2, [] (EngineParams& p) { p.power = true; } } };
        cases.push_back (powerOffAndOn);

        // Heads that the mode left out for a long time come back: heads 2 and 3 after more
        // than the tape holds, then heads 1 and 2 after a few seconds.
        auto playing = [] (EngineParams& p) {
            p.mode = 1;
            p.intensity = 6.0f;
        };
        Case headsBack { "heads back after 8 s", Match::close, playing, 48000.0, 9.5 };
        // Phrases start at 0, 2, 4, 6 and 8 s, so the tape keeps being fed and a new phrase begins
        // just as the mode changes.
        headsBack.phraseEverySeconds = 2.0;
        headsBack.events = { { 8.0, [] (EngineParams& p) { p.mode = 11; } } };
        cases.push_back (headsBack);

        Case headsComeAndGo { "heads come and go", Match::close, playing, 48000.0, 7.0 };
        headsComeAndGo.phraseEverySeconds = 1.0;
        // Mode 3 runs for 3 s, which is the time the heads it leaves out stay unused.
        headsComeAndGo.events = { { 1.5, [] (EngineParams& p) { p.mode = 3; } },
                                  { 4.5, [] (EngineParams& p) { p.mode = 8; } },
                                  { 6.0, [] (EngineParams& p) { p.mode = 11; } } };
        cases.push_back (headsComeAndGo);

        // A tape worn long enough to dip, then good again: no dip may outlast the wear.
        Case wornAndMended { "worn tape mended", Match::close, [] (EngineParams& p) {
                                p.mode = 3;
                                p.intensity = 6.0f;
                            }, 48000.0, 6.0 };
        wornAndMended.phraseEverySeconds = 1.0;
        // Four seconds of wear, then 1.5 s at condition 0 in which a leftover dip would show.
        wornAndMended.events = { { 0.5, [] (EngineParams& p) { p.condition = 10.0f; } },
                                 { 4.5, [] (EngineParams& p) { p.condition = 0.0f; } } };
        cases.push_back (wornAndMended);
        return cases;
    }

    Stereo renderCase (const Case& c)
    {
        // A new engine for each case, so no tape content or filter state passes from one render to
        // the next.
        auto engine = makeEngine (c.sampleRate, c.setUp);
        Stereo s = c.impulseInput ? impulse ((std::size_t) (c.sampleRate * c.seconds), 0.5f) : phrase (c.sampleRate, c.seconds, c.phraseEverySeconds);
        // The engine gets no right channel in this case and leaves this one alone; it is silenced
        // so that the returned signal holds no unprocessed input.
        if (c.monoBlock)
            std::fill (s.right.begin(), s.right.end(), 0.0f);

        std::size_t nextEvent = 0;
        const int total = (int) s.size();
        for (int start = 0; start < total; start += c.blockSize)
        {
            // A loop, not a single test, so that several events falling due within one block all
            // apply before it, in order; the last one wins where they touch the same setting.
            while (nextEvent < c.events.size() && (double) start >= c.events[nextEvent].seconds * c.sampleRate)
                c.events[nextEvent++].change (engine->params);
            const int n = std::min (c.blockSize, total - start);
            // Processes in place: the input in s is replaced block by block by the output that is
            // returned.
            engine->process (s.left.data() + start, c.monoBlock ? nullptr : s.right.data() + start, n, c.monoBlock ? 1 : 2);
        }
        return s;
    }

}

TEST (ReferenceRenders, EveryCaseMatchesItsStoredRender)
{
    // A failed ASSERT inside the helper leaves only the helper, so the remaining cases are still
    // rendered and compared.
    for (const Case& c : referenceCases())
        checkAgainstReference (c.name, c.match, renderCase (c), ! c.monoBlock, c.sampleRate);
}

// The comparison itself: a render a little off fails, the render itself passes.
TEST (ReferenceRenders, ComparisonSeesSmallChanges)
{
    // This name has no stored file: the render is compared only with copies of itself.
    const Case c { "probe", Match::close, [] (EngineParams& p) { p.mode = 4; p.intensity = 6.0f; } };
    const Stereo s = renderCase (c);
    const Fingerprint reference = fingerprintOf (s, true, c.sampleRate);

    EXPECT_EQ (fingerprintOf (s, true, c.sampleRate).hash, reference.hash);

    for (const double offDb : { -60.0, -80.0 })
    {
        Stereo scaled = s;
        // At -60 dB the factor is 1.001, so the difference is a thousandth of the signal, and the
        // linear high-pass keeps that ratio. -60 dB lies above the -70 dB limit and would fail a
        // close case; -80 dB would pass, although the hash differs in both.
        const auto factor = (float) (1.0 + std::pow (10.0, offDb / 20.0));
        for (auto* channel : { &scaled.left, &scaled.right })
            for (auto& v : *channel)
                v *= factor;
        const Fingerprint now = fingerprintOf (scaled, true, c.sampleRate);
        EXPECT_NE (now.hash, reference.hash);
        EXPECT_NEAR (differenceDb (now, reference), offDb, 0.5) << offDb;
    }
}
