/*
 * Draws a progress line on a terminal and redraws it in place, at most ten times a second, until
 * finish() wipes it.
 */
#include "ProgressBar.h"

#include <unistd.h>

namespace kelorender
{
namespace
{
double nowSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
} // namespace

ProgressBar::ProgressBar (std::FILE* output)
    : stream (output), enabled (isatty (fileno (output)) != 0), startSeconds (nowSeconds())
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update (juce::int64 done, juce::int64 inputLength, double sampleRate)
{
    const double now = nowSeconds();
    if (! enabled || now - startSeconds < kShowAfterSeconds || now - lastDrawSeconds < 0.1)
        return;

    lastDrawSeconds = now;
    shown = true;

    constexpr int width = 40;
    juce::String line;

    // Counts past the input's end belong to the tail. With 96000 input samples at 48 kHz, 24000
    // done fills 10 of 40 cells (25%), and 120000 done shows a tail of 0.5 s.
    if (done <= inputLength && inputLength > 0)
    {
        const double fraction = (double) done / (double) inputLength;
        const int filled = juce::jlimit (0, width, (int) (fraction * width));
        line << "[" << juce::String::repeatedString ("#", filled) << juce::String::repeatedString (" ", width - filled)
             << "] " << juce::String (juce::roundToInt (fraction * 100.0)).paddedLeft (' ', 3) << "%";
    }
    else
    {
        line << "[" << juce::String::repeatedString ("#", width) << "] tail "
             << juce::String ((double) (done - inputLength) / sampleRate, 1) << " s";
    }

    // The carriage return goes back to the line's start and the escape sequence erases what a
    // longer previous line left behind.
    std::fprintf (stream, "\r%s\033[K", line.toRawUTF8());
    std::fflush (stream);
}

// Does nothing when no bar is on screen, so the destructor can follow an explicit call.
void ProgressBar::finish()
{
    if (! shown)
        return;

    std::fprintf (stream, "\r\033[K");
    std::fflush (stream);
    shown = false;
}

} // namespace kelorender
