#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace keloecho;
using namespace kelotest;

namespace
{
    struct Scene
    {
        bool stereoInput, dual;
    };

    // A worn tape with the reverb, which then fades out under a mode without it (the
    // springs stop once it has faded), comes back, and goes again. Changes fall on
    // block boundaries common to every block size used.
    Stereo reverbComingAndGoing (const Scene& scene, int blockSize)
    {
        auto engine = makeEngine (48000.0, [&] (EngineParams& p) {
            p.stereoMode = scene.dual;
            p.mode = 11;
            p.reverbVol = 8.0f;
            p.intensity = 7.0f;
            p.condition = 6.0f;
            p.wf = 5.0f;
        });

        const std::size_t segment = 24576;   // a whole number of every block size below
        const std::size_t length = 4 * segment;
        Stereo s = sine (length, 0.4f, 330.0, 48000.0);
        for (std::size_t i = 0; i < length; ++i)
            s.right[i] = 0.5f * s.left[(i * 5) % length];

        const int modes[] { 11, 3, 9, 4 };
        for (std::size_t start = 0; start < length; start += (std::size_t) blockSize)
        {
            engine->params.mode = modes[start / segment];
            const int n = (int) std::min<std::size_t> ((std::size_t) blockSize, length - start);
            engine->process (s.left.data() + start, scene.stereoInput ? s.right.data() + start : nullptr, n,
                             scene.stereoInput ? 2 : 1);
        }
        return s;
    }
}

TEST (EchoEngine, ReverbComingAndGoingRendersAlikeInAnyBlocksOfWholeModulationSteps)
{
    for (const auto scene : { Scene { true, true }, Scene { true, false }, Scene { false, false } })
    {
        const Stereo reference = reverbComingAndGoing (scene, 64);
        ASSERT_TRUE (allFinite (reference.left));
        EXPECT_GT (peakOf (reference.left, 4096, 24576), 0.05f);

        for (const int blockSize : { 128, 192, 1024, 8192 })
        {
            const Stereo s = reverbComingAndGoing (scene, blockSize);
            EXPECT_EQ (s.left, reference.left) << "dual " << scene.dual << " block " << blockSize;
            if (scene.stereoInput)
            {
                EXPECT_EQ (s.right, reference.right) << "dual " << scene.dual << " block " << blockSize;
            }
        }
    }
}
