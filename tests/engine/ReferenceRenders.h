#pragma once

// Stored reference renders (tests/engine/reference-renders/) and their comparison.
//
// Each case renders a fixed input through the engine (or the processor) and is compared
// with its reference in one of three ways:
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
//   KELO_WRITE_REFERENCE_RENDERS=1 <build>/KeloCoreTests --gtest_filter='ReferenceRenders.*'
// and commit the changed files with the reason.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cctype>
#include <fstream>
#include <string>

namespace kelotest::reference
{
    inline constexpr std::size_t kStride = 47;        // every 47th sample of the filtered render is stored
    inline constexpr double kLevelWindowSeconds = 0.05;
    inline constexpr double kCloseLimitDb = -70.0;
    inline constexpr double kLevelToleranceDb = 1.5;
    inline constexpr double kHighPassHz = 30.0;
    inline constexpr std::uint32_t kFormatVersion = 1;

    enum class Match { exact, close, level };

    // A plucked stereo phrase for the first 0.4 s, then silence for the echoes and the
    // reverb to play out; repeated every `every` seconds unless that is 0. Only additions
    // and multiplications, so it is the same everywhere.
    inline Stereo phrase (double sampleRate, double seconds, double every)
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

    inline std::uint64_t hashOf (const Stereo& s, bool withRight)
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
    inline std::vector<double> highPassed (const std::vector<float>& x, double sampleRate)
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

    // withRight false: only the left channel is the render's.
    inline Fingerprint fingerprintOf (const Stereo& s, bool withRight, double sampleRate)
    {
        Fingerprint f;
        f.hash = hashOf (s, withRight);

        const auto window = (std::size_t) (kLevelWindowSeconds * sampleRate);
        f.levelsDb.assign (s.size() / window, -300.0f);
        for (const auto* channel : { &s.left, &s.right })
        {
            if (channel == &s.right && ! withRight)
                break;
            const std::vector<double> y = highPassed (*channel, sampleRate);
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

    inline std::string fileNameFor (const std::string& caseName)
    {
        std::string name;
        for (const char ch : caseName)
            name += std::isalnum ((unsigned char) ch) ? (char) std::tolower ((unsigned char) ch) : '-';
        return std::string (KELO_REFERENCE_RENDERS_DIR) + "/" + name + ".ref";
    }

    template <typename T>
    inline void put (std::ostream& out, const T& v) { out.write (reinterpret_cast<const char*> (&v), sizeof v); }
    template <typename T>
    inline bool get (std::istream& in, T& v) { return (bool) in.read (reinterpret_cast<char*> (&v), sizeof v); }

    inline void putFloats (std::ostream& out, const std::vector<float>& x)
    {
        put (out, (std::uint32_t) x.size());
        out.write (reinterpret_cast<const char*> (x.data()), (std::streamsize) (x.size() * sizeof (float)));
    }

    inline bool getFloats (std::istream& in, std::vector<float>& x)
    {
        std::uint32_t n = 0;
        if (! get (in, n) || n > 100000000u)
            return false;
        x.resize (n);
        return (bool) in.read (reinterpret_cast<char*> (x.data()), (std::streamsize) (n * sizeof (float)));
    }

    inline void write (const std::string& path, const Fingerprint& f)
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

    inline bool read (const std::string& path, Fingerprint& f)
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
    inline double differenceDb (const Fingerprint& now, const Fingerprint& reference)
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

    inline bool writing()
    {
        const char* flag = std::getenv ("KELO_WRITE_REFERENCE_RENDERS");
        return flag != nullptr && std::string (flag) == "1";
    }

    // Compares a render with its stored reference, or stores it when regenerating.
    inline void checkAgainstReference (const std::string& caseName, Match match, const Stereo& s, bool withRight,
                                       double sampleRate)
    {
        SCOPED_TRACE (caseName);
        ASSERT_TRUE (allFinite (s.left) && allFinite (s.right));
        const Fingerprint now = fingerprintOf (s, withRight, sampleRate);
        const std::string path = fileNameFor (caseName);

        if (writing())
        {
            write (path, now);
            return;
        }

        Fingerprint reference;
        ASSERT_TRUE (read (path, reference)) << "missing or unreadable reference " << path;
        ASSERT_EQ (now.strided.size(), reference.strided.size());
        ASSERT_EQ (now.levelsDb.size(), reference.levelsDb.size());
        for (std::size_t ch = 0; ch < now.strided.size(); ++ch)
            ASSERT_EQ (now.strided[ch].size(), reference.strided[ch].size());

        if (now.hash == reference.hash)
            return;

        switch (match)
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
} // namespace kelotest::reference
