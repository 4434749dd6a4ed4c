#include "FolderBrowser.h"

juce::StringArray folderBrowserCommand (const juce::File& folder)
{
    return { "xdg-open", folder.getFullPathName() };
}

bool showFolderInFileBrowser (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // The child outlives this object; its output is discarded.
    juce::ChildProcess browser;
    return browser.start (folderBrowserCommand (folder), 0);
   #else
    return folder.startAsProcess();
   #endif
}
