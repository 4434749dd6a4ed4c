// Writes PNG pictures of the editor, the way a host would show it, without a host: both
// views, both looks, zoom 1 and 2, and, given a display, the basic view with its main menu open.
//   KeloSnapshot [output folder]   (default: ./snapshots)

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "engine/PanelLaws.h"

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

    proc.recordLevel = keloecho::vuRecordLevel (-4.0f);
    proc.peakFlag = true;
    proc.repeatMs = 120.0f;
    proc.tapeSpeed = 1.0f;
    proc.syncNoteIndex = -1;
    proc.channelCount = 2;
}

// One second of refresh, so the needle and the bars settle.
void settle (KeloTapeEchoEditor& editor)
{
    editor.stopTimer();

    for (int tick = 0; tick < 30; ++tick)
        editor.timerCallback();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

bool writeSnapshot (const juce::Image& image, const juce::File& file)
{
    if (writePng (image, file))
    {
        std::cout << file.getFullPathName() << "  " << image.getWidth() << " x " << image.getHeight() << "\n";
        return true;
    }

    std::cerr << "could not write " << file.getFullPathName() << "\n";
    return false;
}

// The basic view with the main menu open under its button and its first entry lit. The
// menu is shown inside the editor rather than as a window of its own, so that one
// snapshot holds both without a display.
juce::Image editorWithMainMenu (KeloTapeEchoProcessor& proc)
{
    KeloTapeEchoEditor editor (proc);
    settle (editor);

    auto menu = editor.buildMainMenu();
    menu.setLookAndFeel (&editor.look);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&editor.menuButton).withParentComponent (&editor));

    for (auto* child : editor.getChildren())
        if (child->getName() == "menu")
            child->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    juce::PopupMenu::dismissAllActiveMenus();
    return image;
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
                settle (editor);

                const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
                const auto name = juce::String ("editor-") + (expanded ? "expanded" : "basic")
                                  + (aged ? "-aged" : "-pristine") + (zoom > 1.5f ? "-x2" : "-x1") + ".png";
                failures += writeSnapshot (image, folder.getChildFile (name)) ? 0 : 1;
            }
        }
    }

    // A menu places itself on a display; without one (no X server) there is no menu picture.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        KeloTapeEchoProcessor proc;
        proc.preferences.uiScale = 1.0f;
        publishSomeSignal (proc);
        failures += writeSnapshot (editorWithMainMenu (proc), folder.getChildFile ("editor-basic-pristine-menu-x1.png")) ? 0 : 1;
    }
    else
    {
        std::cout << "no display: the picture with the menu open needs one (xvfb-run)\n";
    }

    return failures == 0 ? 0 : 1;
}
