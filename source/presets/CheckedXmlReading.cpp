#include "presets/CheckedXmlReading.h"

#include "core/Parameters.h"

#include <cstring>

namespace keloecho::format
{
namespace
{
    bool isNumericAttribute (std::string_view name)
    {
        for (const char* id : kIds)
            if (name == id)
                return true;
        for (const std::string_view number : { "value", "version", "slot", "aged", "expanded", "flipScroll", "uiScale" })
            if (name == number)
                return true;
        return false;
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
