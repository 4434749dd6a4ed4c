// Host state from arbitrary bytes: setStateInformation must neither crash nor trip a
// sanitizer; a blob the checked reader refuses leaves the instance exactly as it was; one it
// takes leaves every parameter in range and round-trips through another instance.

#include "FuzzSupport.h"

using namespace kelofuzz;

namespace
{
    // The same bytes as the XML text of a well-framed blob.
    juce::MemoryBlock framed (const uint8_t* data, size_t size)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) size);
        out.write (data, size);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    void restoreAndCheck (const void* data, int size)
    {
        auto& world = World::get();
        auto& processor = world.processor();
        world.resetProcessor();

        world.processorMayHaveChanged();
        processor.setStateInformation (data, size);
        expectParametersInRange (processor);

        const auto xml = keloecho::format::parseCheckedStateBlob (data, size);
        // Tag names compare case-sensitively, as value-tree types do.
        const bool accepted = xml != nullptr && xml->getTagName() == keloecho::format::kStateRootType;
        if (! accepted)
        {
            const auto after = stateOf (processor);
            if (after != world.startView())
                fail ("a rejected blob changes nothing", "before:\n" + world.startView().describe() + "\nafter:\n" + after.describe());
            world.processorIsUnchanged();
            return;
        }

        expectStateRoundTrip (processor, world.other());

        // The restored memories become the live values on a switch.
        processor.switchAbMemory();
        expectParametersInRange (processor);
        processor.switchAbMemory();
        expectParametersInRange (processor);
    }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max() / 2)
        return 0;

    // As the host sends it, and as the text inside a blob.
    restoreAndCheck (data, (int) size);
    const auto asText = framed (data, size);
    restoreAndCheck (asText.getData(), (int) asText.getSize());
    return 0;
}
