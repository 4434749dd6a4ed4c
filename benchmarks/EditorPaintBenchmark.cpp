// What the editor's painting costs the message thread, painted into an image the way
// the Linux window peer does it: one refresh tick with moving meters (the areas the tick
// invalidates), a full repaint with everything already prepared, and the first full
// paint after a change of look or zoom. The peer's clearing of the areas is left out of
// the timings (the window system's work, not the editor's). Needs a display (run under
// xvfb-run).

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "editor/RepaintRecorder.h"
#include "engine/PanelLaws.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
    // The framework's GUI, once for the whole run.
    void needGui()
    {
        static juce::ScopedJuceInitialiser_GUI gui;
    }

    struct OpenEditor
    {
        explicit OpenEditor (float zoom, bool expanded = false, bool aged = false)
        {
            needGui();
            editor = std::make_unique<KeloTapeEchoEditor> (proc);
            editor->stopTimer();   // the benchmark ticks by hand
            editor->setExpanded (expanded, true);

            if (aged)
                editor->handleMainMenuResult (KeloTapeEchoEditor::agedLookId);

            setZoom (zoom);
            window = std::make_unique<RepaintRecorder> (*editor);
            window->paintEverything();
        }

        ~OpenEditor()
        {
            window.reset();
            editor.reset();
        }

        void setZoom (float zoom)
        {
            const auto height = KeloTapeEchoEditor::designHeight (editor->isExpanded());
            editor->setSize (juce::roundToInt (980.0f * zoom), juce::roundToInt ((float) height * zoom));
        }

        // A playing signal: levels and the VU reading move every tick; the tape runs steadily.
        void publishMovingSignal (int tick)
        {
            const auto t = (float) tick;

            for (size_t i = 0; i < proc.meterLevels.size(); ++i)
                proc.meterLevels[i] = 0.3f + 0.25f * std::sin (0.37f * t + (float) i);

            proc.recordLevel = keloecho::vuRecordLevel (-6.0f + 5.0f * std::sin (0.21f * t));
            proc.peakFlag = false;
            proc.repeatMs = 120.0f;
            proc.tapeSpeed = 1.0f;
            proc.syncNoteIndex = -1;
            proc.channelCount = 2;
        }

        void publishSilence()
        {
            publishMovingSignal (0);

            for (auto& level : proc.meterLevels)
                level = 0.0f;

            proc.recordLevel = keloecho::vuRecordLevel (-100.0f);
        }

        KeloTapeEchoProcessor proc;
        std::unique_ptr<KeloTapeEchoEditor> editor;
        std::unique_ptr<RepaintRecorder> window;
    };

    float zoomOf (const benchmark::State& state) { return (float) state.range (0) / 100.0f; }

    // Paints the pending areas, or the whole window; the peer's clearing stays out of the timing.
    juce::int64 paintTimed (benchmark::State& state, RepaintRecorder& window, bool everything = false)
    {
        state.PauseTiming();

        if (everything)
            window.invalidateEverything();

        window.clearPending();
        state.ResumeTiming();
        return window.paintPending();
    }

    // Times one tick and the painting it asks for, after a run-in that brings the needle
    // and the bars to their running state; publish (editor, tick number) sets the signal.
    template <typename Publish>
    void timeTicks (benchmark::State& state, Publish&& publish)
    {
        OpenEditor open (zoomOf (state));
        int tick = 0;
        juce::int64 pixels = 0;

        for (; tick < 200; ++tick)
        {
            publish (open, tick);
            open.editor->timerCallback();
            open.window->clearAndPaintPending();
        }

        for (auto _ : state)
        {
            publish (open, tick++);
            open.editor->timerCallback();
            pixels += paintTimed (state, *open.window);
        }

        state.counters["pixels"] = benchmark::Counter ((double) pixels, benchmark::Counter::kAvgIterations);
    }

    void tickWithMovingMeters (benchmark::State& state)
    {
        timeTicks (state, [] (OpenEditor& open, int tick) { open.publishMovingSignal (tick); });
    }

    // With the tape speed modulated both readouts of the tape window change on every tick too.
    void tickWithMovingTape (benchmark::State& state)
    {
        timeTicks (state, [] (OpenEditor& open, int tick)
        {
            open.publishMovingSignal (tick);
            const auto wobble = 0.03f * std::sin (0.9f * (float) tick);
            open.proc.tapeSpeed = 1.0f + wobble;
            open.proc.repeatMs = 120.0f / (1.0f + wobble);
        });
    }

    // Silence: once the needle and the bars have come to rest, a tick finds nothing to show.
    void tickWithNothingMoving (benchmark::State& state)
    {
        timeTicks (state, [] (OpenEditor& open, int) { open.publishSilence(); });
    }

    void fullRepaintWarm (benchmark::State& state)
    {
        OpenEditor open (zoomOf (state), state.range (1) != 0, state.range (2) != 0);
        open.publishMovingSignal (0);
        open.editor->timerCallback();
        open.window->paintEverything();

        for (auto _ : state)
            paintTimed (state, *open.window, true);
    }

    void firstPaintAfterLookChange (benchmark::State& state)
    {
        OpenEditor open (zoomOf (state), state.range (1) != 0);
        bool aged = false;

        for (auto _ : state)
        {
            aged = ! aged;
            open.editor->handleMainMenuResult (aged ? KeloTapeEchoEditor::agedLookId
                                                    : KeloTapeEchoEditor::pristineLookId);
            paintTimed (state, *open.window, true);
        }
    }

    void firstPaintAfterZoomChange (benchmark::State& state)
    {
        const auto zoom = zoomOf (state);
        OpenEditor open (zoom, state.range (1) != 0);
        bool nudged = false;

        for (auto _ : state)
        {
            nudged = ! nudged;
            open.setZoom (nudged ? zoom - 0.05f : zoom);
            paintTimed (state, *open.window, true);
        }
    }
} // namespace

// Arguments: zoom in percent, then (where given) 1 for the expanded view and 1 for the aged look.
BENCHMARK (tickWithMovingMeters)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (tickWithMovingTape)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (tickWithNothingMoving)->Arg (100)->Arg (200)->Unit (benchmark::kMillisecond);
BENCHMARK (fullRepaintWarm)->ArgsProduct ({ { 100, 200 }, { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (firstPaintAfterLookChange)->Args ({ 100, 1 })->Args ({ 200, 1 })->Unit (benchmark::kMillisecond);
BENCHMARK (firstPaintAfterZoomChange)->Args ({ 100, 1 })->Args ({ 200, 1 })->Unit (benchmark::kMillisecond);
