// kelo-render: renders audio files through Kelo-Tape Echo offline, exactly as a host
// would drive the plug-in. `kelo-render --help` explains the options.

#include "Demo.h"
#include "ProgressBar.h"
#include "Render.h"
#include "RenderOptions.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
// A render or demo that fails exits with 1, a command line that cannot be parsed with 2; scripts
// can rely on the difference, which the help text documents.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Written by the signal handler and read by the renderer through RenderCallbacks::cancel, hence
// global and atomic.
std::atomic<bool> cancelRequested { false };

// A signal handler may do very little, so it just sets the flag and leaves the stopping to the
// render.
extern "C" void requestCancel (int)
{
    cancelRequested = true;
}

juce::String levelText (float linear)
{
    if (linear <= 0.0f)
        return "-inf dBFS";
    const auto db = juce::Decibels::gainToDecibels (linear, -200.0f);
    return (db > 0.05f ? "+" : "") + juce::String (db, 1) + " dBFS";
}

int failWith (const juce::String& message, int exitCode)
{
    std::cerr << "kelo-render: error: " << message << "\n";
    if (exitCode == kExitUsage)
        std::cerr << "Try 'kelo-render --help'.\n";
    return exitCode;
}

int runRender (const kelorender::RenderOptions& options)
{
    kelorender::ProgressBar bar;
    kelorender::RenderSummary summary;
    kelorender::RenderCallbacks callbacks;
    callbacks.cancel = &cancelRequested;
    callbacks.progress = [&bar] (juce::int64 done, juce::int64 length, double sampleRate)
    { bar.update (done, length, sampleRate); };

    const auto result = kelorender::renderFile (options, std::cerr, summary, callbacks);
    // Ends the bar on success and failure alike, before any message is printed.
    bar.finish();

    if (result.failed())
        return failWith (result.getErrorMessage(), kExitFailed);

    // Must stay behind the failure check, because a summary that was not filled in has a sample
    // rate of 0. An input of 48000 samples with a tail of 24000 at 48 kHz gives 1.50 s, 0.50 s of
    // it tail.
    const double seconds = (double) (summary.inputSamples + summary.tailSamples) / summary.sampleRate;
    std::cout << "Wrote " << options.output.getFullPathName() << ": " << summary.numChannels << " ch, "
              << summary.sampleRate << " Hz, " << juce::String (seconds, 2) << " s ("
              << juce::String ((double) summary.tailSamples / summary.sampleRate, 2) << " s tail), peak "
              << levelText (summary.peak) << std::endl;

    // Clipping is a warning on stderr; the file has been written and the exit status stays 0.
    if (summary.peak > 1.0f)
        std::cerr << "kelo-render: warning: the output clips (peak " << levelText (summary.peak)
                  << "); lower it with --set master=... or --set hml=0\n";

    return 0;
}

int runListing (const kelorender::RenderOptions& options)
{
    auto processor = kelorender::createProcessor();

    if (options.command == kelorender::RenderOptions::Command::listPresets)
    {
        std::cout << kelorender::describePresets (*processor);
        return 0;
    }

    // The preset and settings go in first, so the listing describes the processor as they leave
    // it. Notes go to stderr and do not mix with the list on stdout.
    const auto configured = kelorender::configureProcessor (*processor, options, std::cerr);
    if (configured.failed())
        return failWith (configured.getErrorMessage(), kExitFailed);

    std::cout << kelorender::describeParameters (*processor);
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // A host's message thread; the processor's parameter tree expects one.
    juce::ScopedJuceInitialiser_GUI framework;

    // The framework catches Ctrl-C for its own event loop, which never runs here.
    std::signal (SIGINT, requestCancel);
    std::signal (SIGTERM, requestCancel);

    // Starts at 1 because parseArguments expects the list without the program name.
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto parsed = kelorender::parseArguments (arguments);
    if (! parsed.ok())
        return failWith (parsed.error, kExitUsage);

    const auto& options = parsed.options;
    using Command = kelorender::RenderOptions::Command;

    switch (options.command)
    {
        case Command::help:
            std::cout << kelorender::usageText();
            return 0;

        case Command::listPresets:
        case Command::listParams:
            return runListing (options);

        case Command::demo:
        {
            const auto result = kelorender::renderDemo (options.demoFolder, std::cout, std::cerr);
            return result.wasOk() ? 0 : failWith (result.getErrorMessage(), kExitFailed);
        }

        case Command::render:
            return runRender (options);
    }

    // Each command returns inside the switch. Without this line, a value outside the enum would
    // run off the end of main, which means exit status 0.
    return kExitFailed;
}
