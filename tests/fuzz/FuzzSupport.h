#pragma once

#include "core/PluginProcessor.h"
#include "presets/CheckedXmlReading.h"
#include "presets/PresetSupport.h"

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
    // Everything a state document or a preset load can change.
    struct InstanceState
    {
        std::array<float, kNumParameters> values {};
        juce::String presetName;
        int slot = 0;
        juce::String slotNames[2];
        juce::String slotValues[2];
        bool aged = false, expanded = false, flipScroll = false;
        float uiScale = 1.0f;

        bool operator== (const InstanceState& other) const
        {
            return values == other.values && presetName == other.presetName && slot == other.slot
                   && slotNames[0] == other.slotNames[0] && slotNames[1] == other.slotNames[1]
                   && slotValues[0] == other.slotValues[0] && slotValues[1] == other.slotValues[1]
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
                text << "\nmemory " << s << " '" << slotNames[s] << "' " << slotValues[s];
            return text;
        }
    };

    // A memory's values as text; its stored name is compared on its own.
    inline juce::String memoryText (const juce::ValueTree& memory)
    {
        auto copy = memory.createCopy();
        copy.removeProperty (keloecho::format::kSlotNameProperty, nullptr);
        const auto xml = copy.createXml();
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : "(none)";
    }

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
            state.slotValues[s] = memoryText (processor.getSlotValues (s));
        }
        state.aged = processor.aged.load();
        state.expanded = processor.expanded.load();
        state.flipScroll = processor.flipScroll.load();
        state.uiScale = processor.uiScale.load();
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

    // The processor's own state, saved and read into a fresh instance, gives that instance
    // the same values, names, memories and preferences.
    inline void expectStateRoundTrip (KeloTapeEchoProcessor& processor)
    {
        const auto blob = savedState (processor);
        const auto saved = stateOf (processor);   // saving refreshes the active memory

        if (keloecho::format::parseCheckedStateBlob (blob.getData(), (int) blob.getSize()) == nullptr)
            fail ("the state written is accepted again",
                  juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9));

        KeloTapeEchoProcessor fresh;
        fresh.setStateInformation (blob.getData(), (int) blob.getSize());
        const auto restored = stateOf (fresh);
        if (restored != saved)
            fail ("an accepted document round-trips", "saved:\n" + saved.describe() + "\nrestored:\n" + restored.describe());
    }

    // The framework, the message thread (this one), a home folder of our own and the
    // instance the inputs go to, made once for the whole run. They are taken down by an exit
    // handler registered after the framework has made its own statics, so they go first.
    class World
    {
    public:
        static World& get()
        {
            static auto& world = *new World();
            return world;
        }

        KeloTapeEchoProcessor& processor() { return *instance; }
        juce::File presetFolder() const { return home.getChildFile ("Library/Audio/Presets/Corvane/Kelo-Tape Echo"); }

    private:
        World()
        {
            static char pattern[] = "/tmp/kelo-fuzz-home-XXXXXX";
            if (::mkdtemp (pattern) == nullptr)
                fail ("a temporary home folder");
            ::setenv ("HOME", pattern, 1);
            home = juce::File (pattern);

            framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
            instance = std::make_unique<KeloTapeEchoProcessor>();
            std::atexit ([]
                         {
                             auto& world = get();
                             world.instance.reset();
                             world.framework.reset();
                             std::filesystem::remove_all (pattern);
                         });
        }

        juce::File home;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
        std::unique_ptr<KeloTapeEchoProcessor> instance;
    };

    // A state far from the start-up one in every respect a document covers, as a blob.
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
        processor.aged = true;
        processor.flipScroll = true;
        processor.uiScale = 1.35f;
        return savedState (processor);
    }
} // namespace kelofuzz
