#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

namespace kelorender
{

// A one-line progress bar on a terminal. It stays hidden for renders that finish
// within a couple of seconds and when stderr is not a terminal (logs, pipes).
class ProgressBar
{
public:
    explicit ProgressBar (std::FILE* stream = stderr);
    ~ProgressBar();

    void update (juce::int64 done, juce::int64 inputLength, double sampleRate);
    void finish();

    static constexpr double kShowAfterSeconds = 2.0;

private:
    std::FILE* stream;
    bool enabled;
    bool shown = false;
    double startSeconds;
    double lastDrawSeconds = 0.0;
};

} // namespace kelorender
