// kelo-soak: an hour (by default) of hostile host behaviour through one processor at
// 192 kHz, checking every block; prints the findings and exits non-zero on a fault.
#include "SoakHost.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>

namespace
{
void printUsage()
{
    std::printf ("Usage: kelo-soak [--minutes M] [--silence S] [--seed N] [--rate HZ]\n"
                 "       kelo-soak --measure-peak [--rate HZ]\n"
                 "  --minutes M     audio through the processor under abuse (default 60)\n"
                 "  --silence S     closing silence in seconds; its cost is checked from 60 on (default 60)\n"
                 "  --seed N        random seed of the run (default 1)\n"
                 "  --rate HZ       sample rate (default 192000)\n"
                 "  --measure-peak  the highest output over worst-case settings and inputs\n");
}

// Presets are written below the home folder: never into the user's own.
bool useScratchHome (std::string& home)
{
    // mkdtemp replaces the six X's in this string's own buffer, so home holds the real path once
    // the call succeeds.
    home = "/tmp/kelo-soak-XXXXXX";
    if (mkdtemp (home.data()) == nullptr)
        return false;
    // The 1 overwrites a HOME that is already set. This has to happen before the framework and the
    // processor exist, so that a lookup of the home folder made by either finds the scratch one.
    setenv ("HOME", home.c_str(), 1);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    SoakOptions options;
    bool measurePeak = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        // An option that needs a value but comes last matches no branch that takes one, so a
        // trailing "--seed" prints the usage and exits with 2.
        const bool hasValue = i + 1 < argc;
        if (option == "--minutes" && hasValue)
            options.minutes = std::atof (argv[++i]);
        else if (option == "--silence" && hasValue)
            options.silenceSeconds = std::atof (argv[++i]);
        else if (option == "--seed" && hasValue)
            options.seed = (juce::uint32) std::strtoul (argv[++i], nullptr, 10);
        else if (option == "--rate" && hasValue)
            options.sampleRate = std::atof (argv[++i]);
        else if (option == "--measure-peak")
            measurePeak = true;
        else
        {
            printUsage();
            return option == "--help" ? 0 : 2;
        }
    }
    // atof yields 0 for text that is no number, so "--minutes abc" is turned away here; a silence
    // of 0 is allowed.
    if (options.minutes <= 0.0 || options.silenceSeconds < 0.0 || options.sampleRate < 8000.0)
    {
        printUsage();
        return 2;
    }

    std::string home;
    if (! useScratchHome (home))
    {
        std::printf ("Cannot make a scratch home folder\n");
        return 1;
    }

    bool passed = false;
    {
        // The inner scope sets the order of teardown: the host goes first, then the framework, and
        // only then is the scratch folder deleted.
        const juce::ScopedJuceInitialiser_GUI framework;
        if (measurePeak)
        {
            std::printf ("Highest output over the worst-case grid: %.4f (ceiling %.1f)\n",
                         (double) SoakHost::measureWorstCasePeak (options.sampleRate), (double) kOutputCeiling);
            // Measuring passes whatever the peak; the ceiling is printed for comparison only.
            passed = true;
        }
        else
        {
            std::printf ("Soak: %.1f minutes at %.0f Hz, seed %u\n", options.minutes, options.sampleRate, options.seed);
            SoakHost host (options);
            // A bad block in the abuse phase skips the silence tail, but the report is still
            // printed.
            if (host.runAbuse())
                host.runSilenceTail();
            host.printReport();
            passed = host.passed();
        }
    }
    juce::File (home).deleteRecursively();
    return passed ? 0 : 1;
}
