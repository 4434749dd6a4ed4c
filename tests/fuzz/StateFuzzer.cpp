// Host state from arbitrary bytes: setStateInformation must neither crash nor trip a
// sanitizer; a blob the checked reader refuses leaves the instance exactly as it was; one it
// takes leaves every parameter in range and round-trips through a fresh instance.

#include "FuzzSupport.h"

using namespace kelofuzz;

namespace
{
    // The state as the host sends it, and the same bytes as the XML text of a well-framed blob.
    juce::MemoryBlock framed (const uint8_t* data, size_t size)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) size);
        out.write (data, size);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void restoreAndCheck (KeloTapeEchoProcessor& processor, const juce::MemoryBlock& startState, const void* data, int size)
    {
        processor.setStateInformation (startState.getData(), (int) startState.getSize());
        const auto before = stateOf (processor);

        processor.setStateInformation (data, size);
        expectParametersInRange (processor);

        const auto xml = keloecho::format::parseCheckedStateBlob (data, size);
        const bool accepted = xml != nullptr && xml->hasTagName (keloecho::format::kStateRootType);
        if (! accepted)
        {
            const auto after = stateOf (processor);
            if (after != before)
                fail ("a rejected blob changes nothing", "before:\n" + before.describe() + "\nafter:\n" + after.describe());
            return;
        }

        expectStateRoundTrip (processor);

        // The restored memories become the live values on a switch.
        processor.switchAbMemory();
        expectParametersInRange (processor);
        processor.switchAbMemory();
        expectParametersInRange (processor);
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& processor = World::get().processor();
    static const auto startState = unusualState();

    if (size > (size_t) std::numeric_limits<int>::max() / 2)
        return 0;

    restoreAndCheck (processor, startState, data, (int) size);
    const auto asText = framed (data, size);
    restoreAndCheck (processor, startState, asText.getData(), (int) asText.getSize());
    return 0;
}
