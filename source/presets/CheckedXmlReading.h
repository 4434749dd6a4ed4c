#pragma once

#include "StrictXmlValidator.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>

// Readers of the XML that comes from outside: a host's state blob and a preset file. The text
// must pass the strict validator before the framework's parser sees it; anything else reads
// as no document at all.
namespace keloecho::format
{
    // The rules both documents are held to: 64 KiB, 8 levels, 64 attributes an element, and
    // plain numbers wherever the readers convert to numbers.
    const XmlRules& documentRules();

    // The text inside the framework's wrapper for XML state, up to its first zero byte, as the
    // framework would read it; empty when the blob is not such a wrapper.
    std::string_view stateBlobText (const void* data, int sizeInBytes) noexcept;

    std::unique_ptr<juce::XmlElement> parseCheckedXml (std::string_view text);
    std::unique_ptr<juce::XmlElement> parseCheckedStateBlob (const void* data, int sizeInBytes);
    // Reads at most the size limit from the file; a leading byte-order mark is skipped.
    std::unique_ptr<juce::XmlElement> parseCheckedPresetFile (const juce::File& file);
} // namespace keloecho::format
