#pragma once

#include "core/PluginProcessor.h"
#include "presets/CheckedXmlReading.h"
#include "presets/DocumentNames.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdlib.h>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// What the fuzz targets share: one framework instance, a private home folder, and the
// invariants every input must keep.
namespace kelofuzz
{
    // Same type, properties (names, order and text) and children.
    inline bool sameTree (const juce::ValueTree& a, const juce::ValueTree& b)
    {
        if (a.getType() != b.getType() || a.getNumProperties() != b.getNumProperties()
            || a.getNumChildren() != b.getNumChildren())
            return false;
        for (int i = 0; i < a.getNumProperties(); ++i)
        {
            const auto name = a.getPropertyName (i);
            if (name != b.getPropertyName (i) || a[name].toString() != b[name].toString())
                return false;
        }
        for (int i = 0; i < a.getNumChildren(); ++i)
            if (! sameTree (a.getChild (i), b.getChild (i)))
                return false;
        return true;
    }

    inline juce::String textOf (const juce::ValueTree& tree)
    {
        const auto xml = tree.createXml();
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : "(none)";
    }

    // Everything a state document or a preset load can change. A memory's values are
    // compared without the name stored in it, which is compared on its own.
    struct InstanceState
    {
        std::array<float, kNumParameters> values {};
        juce::String presetName;
        int slot = 0;
        juce::String slotNames[2];
        juce::ValueTree slotValues[2];
        bool aged = false, expanded = false, flipScroll = false;
        float uiScale = 1.0f;

        bool operator== (const InstanceState& other) const
        {
            return values == other.values && presetName == other.presetName && slot == other.slot
                   && slotNames[0] == other.slotNames[0] && slotNames[1] == other.slotNames[1]
                   && sameTree (slotValues[0], other.slotValues[0]) && sameTree (slotValues[1], other.slotValues[1])
                   && aged == other.aged && expanded == other.expanded && flipScroll == other.flipScroll
                   && std::memcmp (&uiScale, &other.uiScale, sizeof (float)) == 0;
        }
        bool operator!= (const InstanceState& other) const { return ! (*this == other); }

        juce::String describe() const
        {
            juce::String text;
            for (int i = 0; i < kNumParameters; ++i)
                text << kIds[i] << "=" << juce::String (values[(size_t) i], 9) << " ";
            text << "\npreset '" << presetName << "' slot " << slot << " aged " << (int) aged << " expanded "
                 << (int) expanded << " flip " << (int) flipScroll << " scale " << juce::String (uiScale, 9);
            for (int s = 0; s < 2; ++s)
                text << "\nmemory " << s << " '" << slotNames[s] << "' " << textOf (slotValues[s]);
            return text;
        }
    };

    inline InstanceState stateOf (const KeloTapeEchoProcessor& processor)
    {
        InstanceState state;
        for (int i = 0; i < kNumParameters; ++i)
            state.values[(size_t) i] = processor.rawValues[(size_t) i]->load();
        state.presetName = processor.getPresetName();
        state.slot = processor.getSlot();
        for (int s = 0; s < 2; ++s)
        {
            state.slotNames[s] = processor.getSlotName (s);
            state.slotValues[s] = processor.getSlotValues (s);   // a copy of its own
            state.slotValues[s].removeProperty (keloecho::format::kSlotNameProperty, nullptr);
        }
        state.aged = processor.preferences.aged.load();
        state.expanded = processor.preferences.expanded.load();
        state.flipScroll = processor.preferences.flipScroll.load();
        state.uiScale = processor.preferences.uiScale.load();
        return state;
    }

    // Stops the run: libFuzzer keeps the input that got here.
    [[noreturn]] inline void fail (const char* invariant, const juce::String& details = {})
    {
        std::fprintf (stderr, "\n*** Invariant broken: %s\n%s\n", invariant, details.toRawUTF8());
        std::fflush (stderr);
        std::abort();
    }

    inline void expectParametersInRange (KeloTapeEchoProcessor& processor)
    {
        for (int i = 0; i < kNumParameters; ++i)
        {
            const auto& range = processor.apvts.getParameter (kIds[i])->getNormalisableRange();
            const auto v = processor.rawValues[(size_t) i]->load();
            if (! std::isfinite (v) || v < range.start || v > range.end)
                fail ("every parameter finite and inside its range", juce::String (kIds[i]) + " = " + juce::String (v));
        }
    }

    inline juce::MemoryBlock savedState (KeloTapeEchoProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    // The processor's own state, saved and read into another instance, gives that instance
    // the same values, names, memories and preferences. A saved state is complete, so what
    // the other instance held before cannot show through.
    inline void expectStateRoundTrip (KeloTapeEchoProcessor& processor, KeloTapeEchoProcessor& other)
    {
        const auto blob = savedState (processor);
        const auto saved = stateOf (processor);   // saving refreshes the active memory

        if (keloecho::format::parseCheckedStateBlob (blob.getData(), (int) blob.getSize()) == nullptr)
            fail ("the state written is accepted again",
                  juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));

        other.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto restored = stateOf (other);
        if (restored != saved)
            fail ("an accepted document round-trips", "saved:\n" + saved.describe() + "\nrestored:\n" + restored.describe());
    }

    // A state far from the start-up one in every respect a document covers, as a blob.
    inline juce::MemoryBlock unusualState();

    // The framework, the message thread (this one), a home folder of our own and the two
    // instances the inputs go to, made once for the whole run. They are taken down by an exit
    // handler registered after the framework has made its own statics, so they go first.
    class World
    {
    public:
        static World& get()
        {
            static auto& world = *new World();
            return world;
        }

        // The instance under test, and one that reads back what it writes.
        KeloTapeEchoProcessor& processor() { return *instances[0]; }
        KeloTapeEchoProcessor& other() { return *instances[1]; }

        juce::File presetFolder() const { return home.getChildFile ("Library/Audio/Presets/Corvane/Kelo-Tape Echo"); }

        // Puts the instance under test back into the unusual state, unless it is known to be
        // there still.
        void resetProcessor()
        {
            if (! processorIsAtStart)
                processor().setStateInformation (startState.getData(), (int) startState.getSize());
            processorIsAtStart = true;
        }
        void processorMayHaveChanged() { processorIsAtStart = false; }
        void processorIsUnchanged() { processorIsAtStart = true; }
        const InstanceState& startView() const { return atStart; }

    private:
        World()
        {
            // In memory where there is such a folder: the preset target writes a file per input.
            static char inMemory[] = "/dev/shm/kelo-fuzz-home-XXXXXX";
            static char onDisk[] = "/tmp/kelo-fuzz-home-XXXXXX";
            static char* pattern = juce::File ("/dev/shm").isDirectory() ? inMemory : onDisk;
            if (::mkdtemp (pattern) == nullptr)
                fail ("a temporary home folder");
            ::setenv ("HOME", pattern, 1);
            home = juce::File (pattern);

            framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            for (auto& instance : instances)
                instance = std::make_unique<KeloTapeEchoProcessor>();
            std::atexit ([]
                         {
                             auto& world = get();
                             for (auto& instance : world.instances)
                                 instance.reset();
                             world.framework.reset();
                             std::filesystem::remove_all (pattern);
                         });

            startState = unusualState();
            processor().setStateInformation (startState.getData(), (int) startState.getSize());
            atStart = stateOf (processor());
        }

        juce::File home;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
        std::unique_ptr<KeloTapeEchoProcessor> instances[2];
        juce::MemoryBlock startState;
        InstanceState atStart;
        bool processorIsAtStart = true;
    };

    inline juce::MemoryBlock unusualState()
    {
        KeloTapeEchoProcessor processor;
        juce::Random random (7);
        for (int i = 0; i < kNumParameters; ++i)
        {
            auto* p = processor.apvts.getParameter (kIds[i]);
            p->setValueNotifyingHost (random.nextFloat());
        }
        processor.setPresetName ("Before A");
        processor.switchAbMemory();
        processor.apvts.getParameter ("intensity")->setValueNotifyingHost (0.825f);
        processor.setPresetName ("Before B");
        processor.preferences.aged = true;
        processor.preferences.flipScroll = true;
        processor.preferences.uiScale = 1.35f;
        return savedState (processor);
    }
} // namespace kelofuzz
