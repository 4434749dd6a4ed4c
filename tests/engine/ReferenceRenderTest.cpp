// Holds the engine's sound to stored reference renders (tests/engine/reference-renders/).
//
// Each case renders a fixed input through the engine and is compared with its reference in
// one of three ways:
//   exact  the whole render is bit-identical (a hash of every sample);
//   close  the difference, after a 30 Hz high-pass over the whole render, stays 70 dB or
//          more below the reference (relative RMS, both channels), measured on every
//          kStride-th sample of the filtered render. A change of rounding anywhere in the
//          engine (one ulp of the input is enough) already costs about -80 dB at 48 kHz and
//          -71 dB at 96 kHz: the float filters' own noise;
//   level  for settings that run away into self-oscillation, where any rounding difference
//          grows: the level over time, in windows of 50 ms, stays within kLevelToleranceDb.
// A render whose hash matches passes at once, whatever its class.
//
// To regenerate the references after an intended change of the sound:
//   KELO_WRITE_REFERENCE_RENDERS=1 <build>/KeloEngineTests --gtest_filter='ReferenceRenders.*'
// and commit the changed files with the reason.

#include "EngineTestSupport.h"
#include "presets/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

using namespace keloecho;
using namespace kelotest;

namespace
{
    constexpr int kBlockSize = 256;
    constexpr std::size_t kStride = 47;        // every 47th sample of the filtered render is stored
    constexpr double kLevelWindowSeconds = 0.05;
    constexpr double kCloseLimitDb = -70.0;
    constexpr double kLevelToleranceDb = 1.5;
    constexpr double kHighPassHz = 30.0;
    constexpr std::uint32_t kFormatVersion = 1;

    enum class Match { exact, close, level };

    // A change of a setting at a time into the render, applied at the next block start.
    struct Event
    {
        double seconds;
        std::function<void (EngineParams&)> change;
    };

    struct Case
    {
        std::string name;
        Match match;
        std::function<void (EngineParams&)> setUp;
        double sampleRate = 48000.0;
        double seconds = 1.5;
        bool monoBlock = false;
        bool impulseInput = false;
        int blockSize = kBlockSize;
        std::vector<Event> events {};
        double phraseEverySeconds = 0.0;   // 0: the phrase plays once, at the start
    };

    // A plucked stereo phrase for the first 0.4 s, then silence for the echoes and the
    // reverb to play out; repeated every `every` seconds unless that is 0. Only additions
    // and multiplications, so it is the same everywhere.
    Stereo phrase (double sampleRate, double seconds, double every)
    {
        Stereo s ((std::size_t) (sampleRate * seconds));
        const auto noteLength = (std::size_t) (0.1 * sampleRate);
        const std::size_t notes = 4;
        std::uint32_t noise = 12345;
        const double hz[notes] { 220.0, 330.0, 277.2, 440.0 };
        for (std::size_t note = 0; note < notes; ++note)
        {
            // A rotating phasor for the tone and a multiplied decay for the envelope.
            const double w = 2.0 * kPi * hz[note] / sampleRate;
            const double c = 1.0 - w * w / 2.0 + w * w * w * w / 24.0, sn = w - w * w * w / 6.0 + w * w * w * w * w / 120.0;
            double re = 1.0, im = 0.0, envelope = 0.3;
            const double decay = 1.0 - 30.0 / sampleRate;
            for (std::size_t i = 0; i < noteLength; ++i)
            {
                const std::size_t n = note * noteLength + i;
                noise = noise * 1664525u + 1013904223u;
                const double white = (double) (noise >> 8) * (1.0 / 16777216.0) - 0.5;
                s.left[n] = (float) (envelope * im + 0.02 * white);
                s.right[n] = (float) (envelope * (0.7 * im + 0.3 * re) - 0.02 * white);
                const double nextRe = re * c - im * sn;
                im = re * sn + im * c;
                re = nextRe;
                envelope *= decay;
            }
        }

        const auto period = (std::size_t) (every * sampleRate);
        for (std::size_t start = period; period > 0 && start < s.size(); start += period)
            for (std::size_t i = 0; i < notes * noteLength && start + i < s.size(); ++i)
            {
                s.left[start + i] = s.left[i];
                s.right[start + i] = s.right[i];
            }
        return s;
    }

    // The plain values of a preset or the parameter tree, converted as the processor does.
    void setPlain (EngineParams& p, const std::string& id, float v)
    {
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

    void heavy (EngineParams& p)
    {
        p.stereoMode = true;
        p.mode = 11;
        p.reverbVol = 10.0f;
        p.intensity = 8.0f;
        p.condition = 10.0f;
        p.wf = 10.0f;
        p.lfoDepth = 10.0f;
        p.lfoWave = 5;
    }

    std::vector<Case> referenceCases()
    {
        std::vector<Case> cases;

        for (const auto& preset : factoryPresets())
        {
            const bool runsAway = std::string (preset.name) == "Runaway Oscillation";
            cases.push_back ({ "preset " + std::string (preset.name), runsAway ? Match::level : Match::close,
                               [&preset] (EngineParams& p) {
                                   for (const auto& [id, v] : preset.values)
                                       setPlain (p, id, v);
                               },
                               48000.0, runsAway ? 3.0 : 1.5 });
        }

        for (int mode = 1; mode <= 12; ++mode)
            for (const float intensity : { 0.0f, 6.0f })
                cases.push_back ({ "mode " + std::to_string (mode) + " intensity " + std::to_string ((int) intensity),
                                   Match::close, [=] (EngineParams& p) {
                                       p.mode = mode;
                                       p.intensity = intensity;
                                   } });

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
        headsBack.phraseEverySeconds = 2.0;
        headsBack.events = { { 8.0, [] (EngineParams& p) { p.mode = 11; } } };
        cases.push_back (headsBack);

        Case headsComeAndGo { "heads come and go", Match::close, playing, 48000.0, 7.0 };
        headsComeAndGo.phraseEverySeconds = 1.0;
        headsComeAndGo.events = { { 1.5, [] (EngineParams& p) { p.mode = 3; } },
                                  { 4.5, [] (EngineParams& p) { p.mode = 8; } },
                                  { 6.0, [] (EngineParams& p) { p.mode = 11; } } };
        cases.push_back (headsComeAndGo);
        return cases;
    }

    Stereo renderCase (const Case& c)
    {
        auto engine = makeEngine (c.sampleRate, c.setUp);
        Stereo s = c.impulseInput ? impulse ((std::size_t) (c.sampleRate * c.seconds), 0.5f) : phrase (c.sampleRate, c.seconds, c.phraseEverySeconds);
        if (c.monoBlock)
            std::fill (s.right.begin(), s.right.end(), 0.0f);

        std::size_t nextEvent = 0;
        const int total = (int) s.size();
        for (int start = 0; start < total; start += c.blockSize)
        {
            while (nextEvent < c.events.size() && (double) start >= c.events[nextEvent].seconds * c.sampleRate)
                c.events[nextEvent++].change (engine->params);
            const int n = std::min (c.blockSize, total - start);
            engine->process (s.left.data() + start, c.monoBlock ? nullptr : s.right.data() + start, n, c.monoBlock ? 1 : 2);
        }
        return s;
    }

    std::uint64_t hashOf (const Stereo& s, bool withRight)
    {
        std::uint64_t h = 1469598103934665603ull;
        auto add = [&h] (const std::vector<float>& x) {
            for (const float v : x)
            {
                std::uint32_t bits;
                std::memcpy (&bits, &v, sizeof bits);
                for (int b = 0; b < 4; ++b)
                {
                    h ^= (bits >> (8 * b)) & 0xffu;
                    h *= 1099511628211ull;
                }
            }
        };
        add (s.left);
        if (withRight)
            add (s.right);
        return h;
    }

    // Eighth-order Butterworth high-pass over the whole channel, in double: steep enough to
    // take out the sub-audio rounding noise of the float filters near 8 and 35 Hz.
    std::vector<double> highPassed (const std::vector<float>& x, double sampleRate)
    {
        std::vector<double> y (x.begin(), x.end());
        const double w0 = 2.0 * kPi * kHighPassHz / sampleRate;
        const double cw = std::cos (w0);
        for (int k = 0; k < 4; ++k)
        {
            const double q = 1.0 / (2.0 * std::cos (kPi * (2.0 * k + 1.0) / 16.0));
            const double alpha = std::sin (w0) / (2.0 * q), a0 = 1.0 + alpha;
            const double b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0;
            const double a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
            double z1 = 0.0, z2 = 0.0;
            for (double& v : y)
            {
                const double in = v;
                v = b0 * in + z1;
                z1 = b1 * in - a1 * v + z2;
                z2 = b2 * in - a2 * v;
            }
        }
        return y;
    }

    // What is stored of a render.
    struct Fingerprint
    {
        std::uint64_t hash = 0;
        std::vector<std::vector<float>> strided;   // per channel, every kStride-th filtered sample
        std::vector<float> levelsDb;               // per window, the louder channel's filtered RMS
    };

    Fingerprint fingerprintOf (const Stereo& s, const Case& c)
    {
        Fingerprint f;
        const bool withRight = ! c.monoBlock;
        f.hash = hashOf (s, withRight);

        const auto window = (std::size_t) (kLevelWindowSeconds * c.sampleRate);
        f.levelsDb.assign (s.size() / window, -300.0f);
        for (const auto* channel : { &s.left, &s.right })
        {
            if (channel == &s.right && ! withRight)
                break;
            const std::vector<double> y = highPassed (*channel, c.sampleRate);
            std::vector<float> strided;
            for (std::size_t i = 0; i < y.size(); i += kStride)
                strided.push_back ((float) y[i]);
            f.strided.push_back (std::move (strided));

            for (std::size_t w = 0; w < f.levelsDb.size(); ++w)
            {
                double sum = 0.0;
                for (std::size_t i = w * window; i < (w + 1) * window; ++i)
                    sum += y[i] * y[i];
                const double db = 10.0 * std::log10 (sum / (double) window + 1e-30);
                f.levelsDb[w] = std::max (f.levelsDb[w], (float) db);
            }
        }
        return f;
    }

    std::string fileNameFor (const Case& c)
    {
        std::string name;
        for (const char ch : c.name)
            name += std::isalnum ((unsigned char) ch) ? (char) std::tolower ((unsigned char) ch) : '-';
        return std::string (KELO_REFERENCE_RENDERS_DIR) + "/" + name + ".ref";
    }

    template <typename T>
    void put (std::ostream& out, const T& v) { out.write (reinterpret_cast<const char*> (&v), sizeof v); }
    template <typename T>
    bool get (std::istream& in, T& v) { return (bool) in.read (reinterpret_cast<char*> (&v), sizeof v); }

    void putFloats (std::ostream& out, const std::vector<float>& x)
    {
        put (out, (std::uint32_t) x.size());
        out.write (reinterpret_cast<const char*> (x.data()), (std::streamsize) (x.size() * sizeof (float)));
    }

    bool getFloats (std::istream& in, std::vector<float>& x)
    {
        std::uint32_t n = 0;
        if (! get (in, n) || n > 100000000u)
            return false;
        x.resize (n);
        return (bool) in.read (reinterpret_cast<char*> (x.data()), (std::streamsize) (n * sizeof (float)));
    }

    void write (const std::string& path, const Fingerprint& f)
    {
        std::ofstream out (path, std::ios::binary);
        put (out, kFormatVersion);
        put (out, f.hash);
        put (out, (std::uint32_t) f.strided.size());
        for (const auto& channel : f.strided)
            putFloats (out, channel);
        putFloats (out, f.levelsDb);
        ASSERT_TRUE (out.good()) << path;
    }

    bool read (const std::string& path, Fingerprint& f)
    {
        std::ifstream in (path, std::ios::binary);
        std::uint32_t version = 0, channels = 0;
        if (! get (in, version) || version != kFormatVersion || ! get (in, f.hash) || ! get (in, channels) || channels > 2)
            return false;
        f.strided.resize (channels);
        for (auto& channel : f.strided)
            if (! getFloats (in, channel))
                return false;
        return getFloats (in, f.levelsDb);
    }

    // Relative RMS of the difference in dB, over every channel.
    double differenceDb (const Fingerprint& now, const Fingerprint& reference)
    {
        double difference = 0.0, signal = 0.0;
        for (std::size_t c = 0; c < reference.strided.size(); ++c)
            for (std::size_t i = 0; i < reference.strided[c].size(); ++i)
            {
                const double r = reference.strided[c][i];
                const double d = (double) now.strided[c][i] - r;
                difference += d * d;
                signal += r * r;
            }
        if (difference == 0.0)
            return -400.0;
        return signal > 0.0 ? 10.0 * std::log10 (difference / signal) : 400.0;
    }

    bool writing()
    {
        const char* flag = std::getenv ("KELO_WRITE_REFERENCE_RENDERS");
        return flag != nullptr && std::string (flag) == "1";
    }
}

TEST (ReferenceRenders, EveryCaseMatchesItsStoredRender)
{
    for (const Case& c : referenceCases())
    {
        SCOPED_TRACE (c.name);
        const Stereo s = renderCase (c);
        ASSERT_TRUE (allFinite (s.left) && allFinite (s.right));
        const Fingerprint now = fingerprintOf (s, c);
        const std::string path = fileNameFor (c);

        if (writing())
        {
            write (path, now);
            continue;
        }

        Fingerprint reference;
        ASSERT_TRUE (read (path, reference)) << "missing or unreadable reference " << path;
        ASSERT_EQ (now.strided.size(), reference.strided.size());
        ASSERT_EQ (now.levelsDb.size(), reference.levelsDb.size());
        for (std::size_t ch = 0; ch < now.strided.size(); ++ch)
            ASSERT_EQ (now.strided[ch].size(), reference.strided[ch].size());

        if (now.hash == reference.hash)
            continue;

        switch (c.match)
        {
            case Match::exact:
                ADD_FAILURE() << "not bit-identical; difference " << differenceDb (now, reference) << " dB";
                break;
            case Match::close:
                EXPECT_LE (differenceDb (now, reference), kCloseLimitDb);
                break;
            case Match::level:
                for (std::size_t w = 0; w < now.levelsDb.size(); ++w)
                    EXPECT_NEAR (now.levelsDb[w], reference.levelsDb[w], kLevelToleranceDb) << "window " << w;
                break;
        }
    }
}

// The comparison itself: a render a little off fails, the render itself passes.
TEST (ReferenceRenders, ComparisonSeesSmallChanges)
{
    const Case c { "probe", Match::close, [] (EngineParams& p) { p.mode = 4; p.intensity = 6.0f; } };
    const Stereo s = renderCase (c);
    const Fingerprint reference = fingerprintOf (s, c);

    EXPECT_EQ (fingerprintOf (s, c).hash, reference.hash);

    for (const double offDb : { -60.0, -80.0 })
    {
        Stereo scaled = s;
        const auto factor = (float) (1.0 + std::pow (10.0, offDb / 20.0));
        for (auto* channel : { &scaled.left, &scaled.right })
            for (auto& v : *channel)
                v *= factor;
        const Fingerprint now = fingerprintOf (scaled, c);
        EXPECT_NE (now.hash, reference.hash);
        EXPECT_NEAR (differenceDb (now, reference), offDb, 0.5) << offDb;
    }
}
