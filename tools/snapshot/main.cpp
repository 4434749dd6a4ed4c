// Writes PNG pictures of the editor, the way a host would show it, without a host.
//   KeloSnapshot [output folder]   (default: ./snapshots)

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
// Published readouts of a moderately loud signal, so the meters show something.
void publishSomeSignal (KeloTapeEchoProcessor& proc)
{
    const float levels[] { 0.55f, 0.42f, 0.7f, 0.61f };

    for (size_t i = 0; i < proc.meterLevels.size(); ++i)
        proc.meterLevels[i] = levels[i];

    proc.vuLevelDb = -4.0f;
    proc.peakFlag = true;
    proc.repeatMs = 120.0f;
    proc.tapeSpeed = 1.0f;
    proc.syncNoteIndex = -1;
    proc.channelCount = 2;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI gui;

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc > 1 ? argv[1] : "snapshots");
    folder.createDirectory();

    int failures = 0;

    for (bool aged : { false, true })
    {
        for (bool expanded : { false, true })
        {
            for (float zoom : { 1.0f, 2.0f })
            {
                KeloTapeEchoProcessor proc;
                proc.preferences.aged = aged;
                proc.preferences.expanded = expanded;
                proc.preferences.uiScale = zoom;
                publishSomeSignal (proc);

                KeloTapeEchoEditor editor (proc);
                editor.stopTimer();

                // One second of refresh, so the needle and the bars settle.
                for (int tick = 0; tick < 30; ++tick)
                    editor.timerCallback();

                const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                const auto name = juce::String ("editor-") + (expanded ? "expanded" : "basic")
                                  + (aged ? "-aged" : "-pristine") + (zoom > 1.5f ? "-x2" : "-x1") + ".png";
                const auto file = folder.getChildFile (name);

                if (writePng (image, file))
                {
                    std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight()
                              << "\n";
                }
                else
                {
                    std::cerr << "could not write " << file.getFullPathName() << "\n";
                    ++failures;
                }
            }
        }
    }

    return failures == 0 ? 0 : 1;
}
