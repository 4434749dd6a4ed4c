#include "HostTestPaths.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // A home folder of the test's own, whatever the caller's: the LV2 bundle is
    // installed into it, and the plug-in reads its presets from it.
    const juce::File home (kTestHome);
    home.deleteRecursively();
    const auto lv2Folder = home.getChildFile (".lv2");
    lv2Folder.createDirectory();
    const juce::File bundle (kLv2Bundle);
    if (! bundle.copyDirectoryTo (lv2Folder.getChildFile (bundle.getFileName())))
    {
        std::fprintf (stderr, "Cannot copy %s into %s\n", kLv2Bundle, lv2Folder.getFullPathName().toRawUTF8());
        return 1;
    }
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    // Run as a host application does: the framework installs its X error handlers and
    // thread-safe Xlib only when an application is registered, and a DAW is one.
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
