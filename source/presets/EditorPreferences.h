#pragma once

#include "StateDocument.h"

#include <atomic>

namespace keloecho
{
    // What the editor remembers per instance. The processor only stores these and carries
    // them in the host state; the editor reads them when it opens and writes them when the
    // user changes them. Atomic, because a host may save from a thread of its own.
    class EditorPreferences
    {
    public:
        std::atomic<bool> aged { false };        // worn faceplate
        std::atomic<bool> expanded { false };    // expanded panel shown
        std::atomic<bool> flipScroll { false };  // inverted mouse-wheel direction on the knobs
        std::atomic<float> uiScale { 1.0f };     // zoom, stored unclamped; the editor clamps it

        void storeInto (StateDocument& document) const;
        void restoreFrom (const StateDocument& document);
    };
} // namespace keloecho
