#include "CheckedXmlReading.h"

#include "DocumentNames.h"

#include <cstring>

namespace keloecho::format
{
namespace
{
    // The attributes the state and preset readers take as numbers: the state root's own,
    // every value of a parameter-tree entry, and every value of a snapshot (a VALUES element
    // or an A/B memory, whatever its type) but its name.
    bool isNumericAttribute (std::string_view element, std::string_view parent, std::string_view attribute)
    {
        if (element == kStateRootType)
        {
            for (const std::string_view numeric : { kVersionProperty, "slot", "aged", "expanded", "flipScroll", "uiScale" })
                if (attribute == numeric)
                    return true;
            return false;
        }
        if (element == "PARAM")
            return attribute == "value";
        const bool isSnapshot = element == kValuesType || parent == kSlotTypes[0] || parent == kSlotTypes[1];
        return isSnapshot && attribute != kSlotNameProperty;
    }

    constexpr juce::uint32 kXmlStateMagic = 0x21324356;
} // namespace

const XmlRules& documentRules()
{
    static const XmlRules rules { 64 * 1024, 8, 64, isNumericAttribute };
    return rules;
}

std::string_view stateBlobText (const void* data, int sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes < 9 || juce::ByteOrder::littleEndianInt (data) != kXmlStateMagic)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length < 1)
        return {};

    const auto available = (std::size_t) juce::jmin (length, sizeInBytes - 8);
    const auto* text = bytes + 8;
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    return { text, zero != nullptr ? (std::size_t) (zero - text) : available };
}

std::unique_ptr<juce::XmlElement> parseCheckedXml (std::string_view text)
{
    if (! isStrictlyValidXml (text, documentRules()))
        return {};
    return juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
}

std::unique_ptr<juce::XmlElement> parseCheckedStateBlob (const void* data, int sizeInBytes)
{
    return parseCheckedXml (stateBlobText (data, sizeInBytes));
}

std::unique_ptr<juce::XmlElement> parseCheckedPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};

    // One byte more than allowed tells an oversized file from one at the limit.
    const auto limit = documentRules().maxBytes;
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) (limit + 1));
    if (bytes.getSize() > limit)
        return {};

    std::string_view text { static_cast<const char*> (bytes.getData()), bytes.getSize() };
    if (text.substr (0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix (3);
    return parseCheckedXml (text);
}
} // namespace keloecho::format
