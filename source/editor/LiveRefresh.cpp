/*
 * Works out, as plain functions without state, what the header bars, VU meter, lamps, diagram and
 * knob readout show next. Targets come from the current levels and switches. The next* functions
 * then take the shown value and return it one tick closer, so the caller must keep the result for
 * the next tick.
 */
#include "LiveRefresh.h"

#include "engine/PanelLaws.h"
#include "skin/HeaderMeter.h"

#include <cmath>

namespace LiveRefresh
{

float headerBarTarget (float linearPeak) noexcept
{
    using Meter = keloui::HeaderMeter;
    // Zero has no logarithm, so silence goes straight to the floor; a peak of 0.5 gives about -6
    // dB.
    const float db = linearPeak > 0.0f ? juce::jmax (Meter::kFloorDb, 20.0f * std::log10 (linearPeak)) : Meter::kFloorDb;
    return juce::jlimit (0.0f, 1.0f, Meter::barLevelForDecibels (db));
}

float nextHeaderBar (float shown, float target) noexcept
{
    // Falls by 12 % a tick, but never below the level it is given: a steady signal holds it
    // still instead of making it flicker between its level and 88 % of it.
    return juce::jmax (target, shown * 0.88f);
}

VuTarget vuTarget (bool power, bool echoOn, int input, bool instEcho, float publishedDb) noexcept
{
    VuTarget result;

    if (power && keloecho::echoActive (echoOn, input, instEcho))
    {
        result.active = true;
        result.db = publishedDb;
        result.brightness = 1.0f;
    }

    // Without an active echo the defaults remain, so the needle sinks to -22 dB and the light to
    // 0.25.
    result.db = juce::jlimit (-22.0f, 4.0f, result.db);
    return result;
}

float nextNeedle (float needle, float targetDb) noexcept
{
    // The needle rises faster than it falls: from -22 towards 0 the first tick reaches -18.48.
    const float k = targetDb > needle ? 0.16f : 0.11f;
    return needle + (targetDb - needle) * k;
}

float nextBrightness (float brightness, float target) noexcept
{
    return brightness + (target - brightness) * 0.15f;
}

bool lampNeedsUpdate (float storedLevel, float newLevel) noexcept
{
    return std::abs (newLevel - storedLevel) > 0.01f;
}

int diagramKey (float mode, int input, bool instEcho, bool echoOn, bool stereoBus, bool power,
                bool dualStereo) noexcept
{
    // The switches add different doublings of 100, so no two combinations share a sum. Keys stay
    // distinct while input spans three values from 0 and 3 * mode + input stays below 100. Mode 4,
    // input 1, echo and power on give 12 + 1 + 100 + 1600 = 1713.
    return 3 * (int) std::lround (mode) + input + (instEcho ? 200 : 0) + (echoOn ? 100 : 0) + (stereoBus ? 800 : 0)
           + (power ? 1600 : 0) + (dualStereo ? 400 : 0);
}

int pickReadoutKnob (int numKnobs, const std::function<KnobTouch (int)>& touchOf)
{
    int candidate = -1;

    for (int i = 0; i < numKnobs; ++i)
    {
        const auto touch = touchOf (i);

        if (! touch.visible)
            continue;

        if (touch.buttonDown)
            return i;

        // No return here: a knob further on may be held down and must win.
        if (touch.pointerOver)
            candidate = i;
    }

    return candidate;
}

juce::Rectangle<int> readoutBounds (juce::Rectangle<int> knobBounds, float textWidth) noexcept
{
    const int width = juce::jmax (38, (int) std::ceil (textWidth)) + 16;
    // A text 30 wide gives 38 + 16 = 54; over a knob at x 100, 60 wide, the label starts at 103.
    return { knobBounds.getX() + knobBounds.getWidth() / 2 - width / 2, knobBounds.getBottom() - 4, width, 20 };
}

} // namespace LiveRefresh
