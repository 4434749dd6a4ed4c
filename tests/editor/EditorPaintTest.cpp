#include "EditorTestSupport.h"

#include <cmath>

using namespace editortest;

namespace
{
struct PixelMismatch
{
    int worst = 0;                 // largest difference of one channel anywhere
    int worstInside = 0;           // the same, away from the last row and column
    juce::Point<int> where;        // first pixel inside that differs
};

// Compares what an opaque window shows of two paintings: each pixel over the black that
// the window system clears it to. (Where two fills meet inside a pixel, a paint leaves it
// partly transparent; the cache keeps the shown colour and drops that alpha.) The cached
// layer covers the last row and column of a window whose size is not a whole multiple of
// the zoom only in part; there it may round one level apart from a direct paint.
PixelMismatch compare (const juce::Image& painted, const juce::Image& otherPainted)
{
    const auto a = painted.convertedToFormat (juce::Image::RGB);
    const auto b = otherPainted.convertedToFormat (juce::Image::RGB);
    PixelMismatch result;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = a.getPixelAt (x, y);
            const auto pb = b.getPixelAt (x, y);
            const int difference = juce::jmax (std::abs (pa.getRed() - pb.getRed()),
                                               std::abs (pa.getGreen() - pb.getGreen()),
                                               std::abs (pa.getBlue() - pb.getBlue()));
            result.worst = juce::jmax (result.worst, difference);

            if (x == a.getWidth() - 1 || y == a.getHeight() - 1)
                continue;

            if (difference > 0 && result.worstInside == 0)
                result.where = { x, y };

            result.worstInside = juce::jmax (result.worstInside, difference);
        }

    return result;
}
} // namespace

class EditorPaintCache : public EditorTest
{
protected:
    // What the live parts of the content show: the selector, the tape window, the diagram.
    struct LiveState
    {
        float mode, input, instEcho, stereoMode, tempoSync;
        int channelCount, syncNoteIndex;
        float repeatMs, tapeSpeed;
    };

    // Every live part other than at its default, and then every one other again.
    static constexpr LiveState kBusy { 12.0f, 2.0f, 1.0f, 1.0f, 1.0f, 2, -1, 123.4567f, 0.73f };
    static constexpr LiveState kOtherBusy { 3.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1, 4, 123.4567f, 1.52f };

    void setLiveState (const LiveState& state)
    {
        setPlain (*proc, "mode", state.mode);
        setPlain (*proc, "input", state.input);
        setPlain (*proc, "instEcho", state.instEcho);
        setPlain (*proc, "stereoMode", state.stereoMode);
        setPlain (*proc, "tempoSync", state.tempoSync);
        proc->channelCount = state.channelCount;
        proc->syncNoteIndex = state.syncNoteIndex;
        proc->repeatMs = state.repeatMs;
        proc->tapeSpeed = state.tapeSpeed;
        pumpMessages (20);
    }

    juce::Image snapshot (juce::Rectangle<int> area, bool fromCache)
    {
        editor->content.paintFromCache = fromCache;
        return editor->createComponentSnapshot (area, true, 1.0f);
    }
};

TEST_F (EditorPaintCache, CachedPaintMatchesTheDirectPaint)
{
    for (const float zoom : { 0.6f, 1.0f, 2.0f })
        for (const bool aged : { false, true })
            for (const bool expanded : { false, true })
            {
                const auto name = juce::String (zoom) + (aged ? " aged" : " pristine")
                                  + (expanded ? " expanded" : " basic");
                proc->preferences.aged = aged;
                proc->preferences.expanded = expanded;
                proc->preferences.uiScale = zoom;
                openEditor();
                setLiveState (kBusy);

                const auto whole = editor->getLocalBounds();
                const auto direct = snapshot (whole, false);
                const auto firstCached = snapshot (whole, true);
                const auto warmCached = snapshot (whole, true);

                for (const auto& cached : { firstCached, warmCached })
                {
                    const auto mismatch = compare (direct, cached);
                    EXPECT_EQ (mismatch.worstInside, 0) << name << " at " << mismatch.where.toString();
                    EXPECT_LE (mismatch.worst, 1) << name;
                }

                // Every live area changes: the layer paints those areas again, and only those.
                setLiveState (kOtherBusy);
                const auto wholePaints = editor->content.layer.paintCount();
                const auto updated = snapshot (whole, true);
                const auto mismatch = compare (snapshot (whole, false), updated);
                EXPECT_EQ (mismatch.worstInside, 0) << name << ", updated, at " << mismatch.where.toString();
                EXPECT_LE (mismatch.worst, 1) << name << ", updated";
                EXPECT_EQ (editor->content.layer.paintCount(), wholePaints) << name;

                editor.reset();
            }
}

TEST_F (EditorPaintCache, LayerIsPaintedAgainOnlyForANewLookViewOrScale)
{
    auto& ed = openEditor();
    const auto& layer = ed.content.layer;
    const auto paint = [&ed] { ed.createComponentSnapshot (ed.getLocalBounds(), true, 1.0f); };

    paint();
    paint();
    setPlain (*proc, "mode", 7.0f);
    setPlain (*proc, "power", 0.0f);
    proc->repeatMs = 300.0f;
    ed.timerCallback();
    paint();
    EXPECT_EQ (layer.paintCount(), 1) << "values change only the live parts";

    ed.setExpanded (true, true);
    paint();
    paint();
    EXPECT_EQ (layer.paintCount(), 2) << "the expanded view";

    ed.handleMainMenuResult (KeloTapeEchoEditor::agedLookId);
    paint();
    EXPECT_EQ (layer.paintCount(), 3) << "the aged look";

    ed.setSize (1470, 1182);
    paint();
    EXPECT_EQ (layer.paintCount(), 4) << "a new zoom";

    // A snapshot at twice the pixel density stands for a display with a scale factor of 2.
    ed.createComponentSnapshot (ed.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (layer.paintCount(), 5) << "a new display scale";
}

TEST_F (EditorPaintCache, TapeWindowNamesTheSyncedNoteOnlyForAKnownIndex)
{
    const std::pair<int, const char*> cases[] { { 0, "1/2" }, { 2, "1/4" }, { 10, "1/32" }, { -1, "" }, { 11, "" } };

    for (const auto& [index, name] : cases)
        EXPECT_EQ (KeloTapeEchoEditor::syncNoteName (index), juce::String (name)) << index;
}
