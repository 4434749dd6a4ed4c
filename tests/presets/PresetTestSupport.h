#pragma once

#include "core/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace juce
{
    // The framework's own one-message pump; its timed loop needs modal loops, which the
    // plug-in build leaves off.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace presettest
{
    inline constexpr const char* kFolderPath = "Library/Audio/Presets/Corvane/Kelo-Tape Echo";

    // Runs the message loop for about the given time.
    inline void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    inline juce::RangedAudioParameter& parameter (KeloTapeEchoProcessor& processor, const char* id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    inline float value (const KeloTapeEchoProcessor& processor, const char* id)
    {
        const auto index = parameterIndex (id);
        EXPECT_GE (index, 0) << id;
        return processor.rawValues[(size_t) index]->load();
    }

    inline float defaultOf (KeloTapeEchoProcessor& processor, const char* id)
    {
        auto& p = parameter (processor, id);
        return p.convertFrom0to1 (p.getDefaultValue());
    }

    // As the host or a control would: one complete gesture.
    inline void set (KeloTapeEchoProcessor& processor, const char* id, float plain)
    {
        auto& p = parameter (processor, id);
        p.beginChangeGesture();
        p.setValueNotifyingHost (p.convertTo0to1 (plain));
        p.endChangeGesture();
    }

    // Moves every parameter, bypass included, away from its default.
    inline void scramble (KeloTapeEchoProcessor& processor, juce::Random& random)
    {
        for (int i = 0; i < kNumParameters; ++i)
        {
            auto& p = parameter (processor, kIds[i]);
            p.beginChangeGesture();
            p.setValueNotifyingHost (random.nextFloat());
            p.endChangeGesture();
        }
    }

    inline juce::MemoryBlock stateOf (KeloTapeEchoProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    inline void restore (KeloTapeEchoProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // The host wrapper around XML text, with a length field of our choosing.
    inline juce::MemoryBlock wrap (const juce::String& xmlText, juce::int64 lengthField = -1)
    {
        juce::MemoryOutputStream out;
        const auto bytes = (int) xmlText.getNumBytesAsUTF8();
        out.writeInt (0x21324356);
        out.writeInt ((int) (lengthField < 0 ? bytes : lengthField));
        out.write (xmlText.toRawUTF8(), (size_t) bytes);
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // The same wrapper around text given as raw bytes, which may be anything.
    inline juce::MemoryBlock wrapBytes (const std::string& text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) text.size());
        out.write (text.data(), text.size());
        out.writeByte (0);
        return out.getMemoryBlock();
    }

    // Reads a blob the way a host-independent tool would: magic, length, text.
    inline std::unique_ptr<juce::XmlElement> unwrap (const juce::MemoryBlock& blob)
    {
        if (blob.getSize() < 9 || juce::ByteOrder::littleEndianInt (blob.getData()) != 0x21324356u)
            return {};
        const auto length = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (blob.getData()) + 4);
        if (length < 1 || (size_t) length + 9 != blob.getSize())
            return {};
        return juce::parseXML (juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, length));
    }

    inline juce::String valuesText (const juce::ValueTree& values)
    {
        const auto xml = values.createXml();
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
    }

    // Every test gets a home folder of its own, so nothing touches the user's presets
    // and no test sees another's files.
    class PresetHome : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (const char* previous = std::getenv ("HOME"))
                previousHome = previous;
            home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("kelo-presets-home", {}, false);
            ASSERT_TRUE (home.createDirectory().wasOk());
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        }

        void TearDown() override
        {
            if (previousHome.isNotEmpty())
                ::setenv ("HOME", previousHome.toRawUTF8(), 1);
            else
                ::unsetenv ("HOME");
            home.deleteRecursively();
        }

        juce::File presetFolder() const { return home.getChildFile (kFolderPath); }

        // By full path: getChildFile would read a leading '~' as a home folder.
        juce::File presetFile (const juce::String& name) const
        {
            return juce::File (presetFolder().getFullPathName() + "/" + name + ".kelopreset");
        }

        // A preset file as the user or another instance may leave it.
        void writePreset (const juce::String& name, const juce::String& valuesAttributes) const
        {
            writeRaw (name + ".kelopreset",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KeloTapeEchoPreset version=\"1\">\r\n  <VALUES "
                          + valuesAttributes + "/>\r\n</KeloTapeEchoPreset>\r\n");
        }

        void writeBytes (const juce::String& fileName, const std::string& bytes) const
        {
            ASSERT_TRUE (presetFolder().createDirectory().wasOk());
            juce::FileOutputStream out (presetFolder().getChildFile (fileName));
            ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
            ASSERT_TRUE (out.write (bytes.data(), bytes.size()));
        }

        void writeRaw (const juce::String& fileName, const juce::String& text) const
        {
            writeBytes (fileName, text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        // Exactly these bytes, which need not be text at all.
        void writeRaw (const juce::String& fileName, const char* bytes) const
        {
            writeBytes (fileName, bytes, std::strlen (bytes));
        }

        void writeBytes (const juce::String& fileName, const void* bytes, size_t size) const
        {
            ASSERT_TRUE (presetFolder().createDirectory().wasOk());
            ASSERT_TRUE (presetFolder().getChildFile (fileName).replaceWithData (bytes, size));
        }

        juce::File home;
        juce::String previousHome;
    };
} // namespace presettest
