/*
 * Converts between a plain record of an instance's saved state, a ValueTree and the bytes a host
 * stores. Saving builds the tree with toTree and wraps it in writeTo; loading goes through read,
 * which has the text checked before it becomes a tree, and then fromTree. No live processor is
 * touched on either path, so filling a memory left invalid is up to the caller.
 */
#include "StateDocument.h"

#include "CheckedXmlReading.h"
#include "PlainValues.h"

namespace keloecho
{
    using namespace format;

    juce::ValueTree StateDocument::toTree() const
    {
        juce::ValueTree root { kStateRootType };
        root.setProperty (kVersionProperty, kFormatVersion, nullptr);
        root.setProperty ("presetName", presetName, nullptr);
        root.setProperty ("slot", slot, nullptr);
        root.setProperty ("aged", aged, nullptr);
        root.setProperty ("expanded", expanded, nullptr);
        root.setProperty ("flipScroll", flipScroll, nullptr);
        root.setProperty ("uiScale", (double) uiScale, nullptr);

        // Copied because a tree can have only one parent, and appending the member itself would
        // tie it to this root.
        if (parameterState.isValid())
            root.appendChild (parameterState.createCopy(), nullptr);

        for (size_t i = 0; i < 2; ++i)
        {
            // The wrapper is written even when the memory is invalid. fromTree then finds it
            // without children and gives back an invalid memory, whose name becomes the preset
            // name because none was stored.
            juce::ValueTree wrapper { kSlotTypes[i] };
            if (slotValues[i].isValid())
            {
                auto memory = slotValues[i].createCopy();
                memory.setProperty (kSlotNameProperty, slotNames[i], nullptr);
                wrapper.appendChild (memory, nullptr);
            }
            root.appendChild (wrapper, nullptr);
        }
        return root;
    }

    std::optional<StateDocument> StateDocument::fromTree (const juce::ValueTree& root,
                                                          const juce::Identifier& parameterStateType)
    {
        if (! root.hasType (kStateRootType))
            return std::nullopt;

        StateDocument document;
        const auto parameters = root.getChildWithName (parameterStateType);
        if (parameters.isValid())
            document.parameterState = parameters.createCopy();

        document.presetName = root.getProperty ("presetName", kDefaultPresetName).toString();
        // Whatever number is stored, the result is a valid index for the two memories: 5 gives 1,
        // -2 gives 0.
        document.slot = (int) root.getProperty ("slot", 0) >= 1 ? 1 : 0;
        document.aged = (bool) root.getProperty ("aged", false);
        document.expanded = (bool) root.getProperty ("expanded", false);
        document.flipScroll = (bool) root.getProperty ("flipScroll", false);
        document.uiScale = clampedToFloat ((double) root.getProperty ("uiScale", 1.0), 1.0f);

        for (size_t i = 0; i < 2; ++i)
        {
            const auto wrapper = root.getChildWithName (kSlotTypes[i]);
            // Set before the early continue, so a memory that is missing or has no name of its own
            // still gets one.
            document.slotNames[i] = document.presetName;
            if (wrapper.getNumChildren() == 0)
                continue;

            document.slotValues[i] = wrapper.getChild (0).createCopy();
            if (document.slotValues[i].hasProperty (kSlotNameProperty))
                document.slotNames[i] = document.slotValues[i].getProperty (kSlotNameProperty).toString();
        }
        return document;
    }

    void StateDocument::writeTo (juce::MemoryBlock& destination) const
    {
        if (const auto xml = toTree().createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, destination);
    }

    std::optional<StateDocument> StateDocument::read (const void* data, int sizeInBytes,
                                                      const juce::Identifier& parameterStateType)
    {
        const auto xml = format::parseCheckedStateBlob (data, sizeInBytes);
        if (xml == nullptr)
            return std::nullopt;

        // Well-formed XML may still have some other root; fromTree turns that case into nothing.
        return fromTree (juce::ValueTree::fromXml (*xml), parameterStateType);
    }
} // namespace keloecho
