/*
 * Copies the editor settings between the atomics and a state document, one field at a time: each
 * load or store is atomic, the group is not.
 */
#include "EditorPreferences.h"

namespace keloecho
{
    void EditorPreferences::storeInto (StateDocument& document) const
    {
        document.aged = aged.load();
        document.expanded = expanded.load();
        document.flipScroll = flipScroll.load();
        document.uiScale = uiScale.load();
    }

    void EditorPreferences::restoreFrom (const StateDocument& document)
    {
        aged = document.aged;
        expanded = document.expanded;
        flipScroll = document.flipScroll;
        uiScale = document.uiScale;
    }
} // namespace keloecho
