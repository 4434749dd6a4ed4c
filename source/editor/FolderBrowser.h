#pragma once

#include <juce_core/juce_core.h>

// Shows a folder in the system's file browser. On Linux the folder's path travels as one
// argument of xdg-open, never through a shell, so no character of it can run a command.
juce::StringArray folderBrowserCommand (const juce::File& folder);
bool showFolderInFileBrowser (const juce::File& folder);
