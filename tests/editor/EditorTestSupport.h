#pragma once

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace juce
{
// The framework's own message pump of one pass; the plug-in's message loop is the host's.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace editortest
{

// Runs the message loop for a while: async updates, button clicks, parameter-tree flushes.
inline void pumpMessages (int milliseconds = 60)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        juce::Thread::sleep (2);
    } while (juce::Time::getMillisecondCounter() < end);
}

// The parameter tree records changes into the undo history when it flushes them,
// normally on its own timer; copying its state flushes them at once.
inline void letTreeRecord (KeloTapeEchoProcessor& proc)
{
    pumpMessages (20);
    proc.apvts.copyState();
}

inline void setPlain (KeloTapeEchoProcessor& proc, const char* id, float plainValue)
{
    auto* param = proc.apvts.getParameter (id);
    param->beginChangeGesture();
    param->setValueNotifyingHost (param->convertTo0to1 (plainValue));
    param->endChangeGesture();
}

inline float plain (KeloTapeEchoProcessor& proc, const char* id)
{
    return proc.apvts.getRawParameterValue (id)->load();
}

inline std::vector<juce::AlertWindow*> openAlertWindows()
{
    std::vector<juce::AlertWindow*> windows;

    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            windows.push_back (alert);

    return windows;
}

inline juce::AlertWindow* findAlertWindow (const juce::String& title)
{
    for (auto* alert : openAlertWindows())
        if (alert->getName() == title)
            return alert;

    return nullptr;
}

// The message a box shows; the framework keeps it in the window's accessible description.
inline juce::String messageOf (const juce::AlertWindow& alert)
{
    return alert.getDescription().fromFirstOccurrenceOf (alert.getName() + ". ", false, false);
}

inline void closeAlertWindows()
{
    for (auto* alert : openAlertWindows())
        alert->exitModalState (0);

    pumpMessages (30);

    for (auto* alert : openAlertWindows())
        delete alert;

    pumpMessages (10);
}

struct MenuEntry
{
    int id = 0;
    juce::String text;
    bool ticked = false, enabled = false, header = false, separator = false;
};

inline std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled, item.isSectionHeader,
                             item.isSeparator });
    }

    return entries;
}

// A processor in a clean preset folder, and an editor on it when asked for.
class EditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presetFolderOfTheUser().deleteRecursively();
        proc = std::make_unique<KeloTapeEchoProcessor>();
    }

    void TearDown() override
    {
        closeAlertWindows();
        editor.reset();
        proc.reset();
        presetFolderOfTheUser().deleteRecursively();
    }

    static juce::File presetFolderOfTheUser()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
            .getChildFile ("Library/Audio/Presets/Corvane/Kelo-Tape Echo");
    }

    KeloTapeEchoEditor& openEditor()
    {
        editor = std::make_unique<KeloTapeEchoEditor> (*proc);
        return *editor;
    }

    void writeUserPreset (const juce::String& name)
    {
        auto folder = proc->getPresetFolder();
        folder.createDirectory();
        folder.getChildFile (name + ".kelopreset")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<KeloTapeEchoPreset version=\"1\"><VALUES master=\"3.0\"/></KeloTapeEchoPreset>\n");
    }

    std::unique_ptr<KeloTapeEchoProcessor> proc;
    std::unique_ptr<KeloTapeEchoEditor> editor;
};

// The editor in a real window, driven by mouse events as the windowing system sends them.
class EditorWindowTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        openEditor();
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (100);
        ASSERT_NE (editor->getPeer(), nullptr);
        proc->undoManager.clearUndoHistory();
    }

    void TearDown() override
    {
        release (lastPosition);
        EditorTest::TearDown();
    }

    juce::int64 nextEventTime()
    {
        eventTime = juce::jmax (eventTime + 20, juce::Time::currentTimeMillis());
        return eventTime;
    }

    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        lastPosition = position;
        // Hover is judged from the real pointer and the keys from the current modifiers,
        // as the windowing system would have updated them.
        juce::Desktop::setMousePosition (editor->localPointToGlobal (position).roundToInt());
        juce::ModifierKeys::currentModifiers = mods;
        editor->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                             juce::MouseInputSource::defaultPressure, 0.0f, nextEventTime());
    }

    void move (juce::Point<float> position) { send (position, {}); }
    void press (juce::Point<float> position, juce::ModifierKeys extra = {})
    {
        send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra.getRawFlags()));
    }
    void dragTo (juce::Point<float> position)
    {
        send (position, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }
    void release (juce::Point<float> position) { send (position, {}); }

    void click (juce::Point<float> position)
    {
        press (position);
        release (position);
    }

    void wheel (juce::Point<float> position, float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        editor->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, nextEventTime(),
                                             details);
    }

    // Editor pixels of a point in design units, at the editor's zoom.
    juce::Point<float> onScreen (juce::Point<float> design) const
    {
        return design * ((float) editor->getWidth() / 980.0f);
    }

    juce::Point<float> centreOf (const juce::Component& control) const
    {
        return onScreen (control.getBounds().toFloat().getCentre());
    }

    juce::Point<float> lastPosition;
    juce::int64 eventTime = 0;
};

} // namespace editortest
