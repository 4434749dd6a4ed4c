#include "EditorTestSupport.h"
#include "RepaintRecorder.h"
#include "engine/PanelLaws.h"

#include <cmath>

using namespace editortest;

// What one refresh tick asks the window to repaint, with the editor in a window whose
// peer records the areas.
class TickRepaints : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        openEditor();
        editor->stopTimer();   // the test ticks by hand
        window = std::make_unique<RepaintRecorder> (*editor);
        window->paintEverything();
    }

    void TearDown() override
    {
        window.reset();
        EditorTest::TearDown();
    }

    void publishSilence()
    {
        for (auto& level : proc->meterLevels)
            level = 0.0f;

        proc->recordLevel = keloecho::vuRecordLevel (-100.0f);
        proc->peakFlag = false;
    }

    // Ticks, painting what each asks for, as the window system would between ticks.
    void tickAndPaint (int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            editor->timerCallback();
            window->clearAndPaintPending();
        }
    }

    // The areas one tick asks for, in editor pixels.
    juce::RectangleList<int> oneTick()
    {
        window->forget();
        editor->timerCallback();
        const auto areas = window->pending();
        window->clearAndPaintPending();
        return areas;
    }

    std::unique_ptr<RepaintRecorder> window;
};

TEST_F (TickRepaints, NothingWhenNothingMoves)
{
    publishSilence();
    tickAndPaint (150);   // five seconds: the needle and the bars come to rest

    const auto areas = oneTick();
    EXPECT_TRUE (areas.isEmpty()) << areas.getBounds().toString();
}

TEST_F (TickRepaints, NothingWhileASteadyToneHoldsTheMeters)
{
    for (auto& level : proc->meterLevels)
        level = 0.5f;

    proc->recordLevel = keloecho::vuRecordLevel (-3.0f);
    tickAndPaint (150);

    const auto bars = editor->headerMeter.levels;
    const auto areas = oneTick();
    EXPECT_TRUE (areas.isEmpty()) << areas.getBounds().toString();
    EXPECT_EQ (editor->headerMeter.levels, bars);
}

TEST_F (TickRepaints, OnlyTheMetersWhileTheSignalMoves)
{
    publishSilence();
    tickAndPaint (150);

    juce::RectangleList<int> meters;
    meters.add (editor->headerMeter.getBounds());
    meters.add (editor->vuMeter.getBounds());

    for (int tick = 0; tick < 10; ++tick)
    {
        for (size_t i = 0; i < proc->meterLevels.size(); ++i)
            proc->meterLevels[i] = 0.3f + 0.25f * std::sin (0.37f * (float) tick + (float) i);

        proc->recordLevel = keloecho::vuRecordLevel (-6.0f + 5.0f * std::sin (0.21f * (float) tick));

        const auto areas = oneTick();
        EXPECT_FALSE (areas.isEmpty()) << tick;

        for (const auto& area : areas)
            EXPECT_TRUE (meters.containsRectangle (area)) << tick << ": " << area.toString();
    }
}

TEST_F (TickRepaints, TheTapeWindowOnlyWhenItsReadoutsChange)
{
    publishSilence();
    tickAndPaint (150);

    const auto inEditor = editor->getLocalArea (&editor->content, keloui::layout::tapeWindow);

    proc->repeatMs = 240.0f;
    auto areas = oneTick();
    EXPECT_TRUE (areas.containsRectangle (inEditor)) << areas.getBounds().toString();
    EXPECT_EQ (areas.getBounds(), inEditor);

    // The same time written anew shows nothing new.
    proc->repeatMs = 240.0f;
    EXPECT_TRUE (oneTick().isEmpty());

    proc->tapeSpeed = 0.5f;
    EXPECT_EQ (oneTick().getBounds(), inEditor);
}

TEST_F (TickRepaints, AMeterThatMovesLessThanAQuarterPixelStaysAsItIs)
{
    publishSilence();
    tickAndPaint (150);

    // A needle on the scale, nudged by a hundredth of a decibel.
    editor->vuMeter.db = -5.0f;
    window->paintEverything();
    editor->vuMeter.db += 0.01f;
    EXPECT_FALSE (editor->vuMeter.needsRepaint());
    editor->vuMeter.db += 1.0f;
    EXPECT_TRUE (editor->vuMeter.needsRepaint());

    // A bar 26 units high at zoom 1: a thousandth of its travel is 0.026 pixels.
    editor->headerMeter.levels[0] += 0.001f;
    EXPECT_FALSE (editor->headerMeter.needsRepaint());
    editor->headerMeter.levels[0] += 0.05f;
    EXPECT_TRUE (editor->headerMeter.needsRepaint());
}
