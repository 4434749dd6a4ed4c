// The state document as plain data, without a processor around it.
#include "presets/StateDocument.h"

#include <gtest/gtest.h>

using keloecho::StateDocument;

namespace
{
    const juce::Identifier kParameterStateType { "KeloTapeEcho" };

    // The intensity tells two memories apart, while mode is the same in both.
    juce::ValueTree valuesWith (double intensity)
    {
        juce::ValueTree values { "VALUES" };
        values.setProperty ("intensity", intensity, nullptr);
        values.setProperty ("mode", 11.0, nullptr);
        return values;
    }

    // Wraps the XML as a host would hand it over before reading it. The text must be well formed,
    // because the parse result is dereferenced unchecked.
    std::optional<StateDocument> readText (const juce::String& xml)
    {
        juce::MemoryBlock bytes;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xml), bytes);
        return StateDocument::read (bytes.getData(), (int) bytes.getSize(), kParameterStateType);
    }

    // The tree must be valid, as createXml returns null for an invalid one.
    juce::String singleLine (const juce::ValueTree& tree)
    {
        return tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }
} // namespace

// The memories get different values and names, so swapping them on the way would show. Of the
// three flags, expanded is left unset, so a reader that mixed it up with another would fail.
TEST (StateDocumentData, EveryFieldSurvivesTheBytes)
{
    StateDocument written;
    written.parameterState = juce::ValueTree { kParameterStateType };
    written.parameterState.appendChild (juce::ValueTree { "PARAM", { { "id", "bypass" }, { "value", 1.0 } } }, nullptr);
    written.presetName = "Night Echo";
    written.slot = 1;
    written.slotValues = { valuesWith (2.5), valuesWith (7.25) };
    written.slotNames = { "A side", "B side" };
    written.aged = true;
    written.flipScroll = true;
    written.uiScale = 1.35f;

    juce::MemoryBlock bytes;
    written.writeTo (bytes);
    const auto read = StateDocument::read (bytes.getData(), (int) bytes.getSize(), kParameterStateType);

    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (singleLine (read->parameterState), singleLine (written.parameterState));
    EXPECT_EQ (read->presetName, "Night Echo");
    EXPECT_EQ (read->slot, 1);
    EXPECT_TRUE (read->aged);
    EXPECT_FALSE (read->expanded);
    EXPECT_TRUE (read->flipScroll);
    EXPECT_FLOAT_EQ (read->uiScale, 1.35f);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (read->slotNames[i], written.slotNames[i]);
        // Compared as numbers, so it does not matter whether the values read back are held as text
        // or as doubles.
        EXPECT_EQ ((double) read->slotValues[i]["intensity"], (double) written.slotValues[i]["intensity"]);
        EXPECT_EQ ((double) read->slotValues[i]["mode"], 11.0);
    }
    // Writing leaves the caller's memories without a name attribute.
    EXPECT_FALSE (written.slotValues[0].hasProperty ("slotName"));
}

TEST (StateDocumentData, MissingPartsAreLeftForTheReaderToFill)
{
    // SLOT_A has values but no name, SLOT_B has neither, and there is no parameter state, slot or
    // scale. Absent trees stay invalid so the caller can tell they were missing, while the slot
    // falls back to 0 and the scale to 1.0.
    const auto read = readText ("<KeloTapeEchoState presetName=\"Dub\"><SLOT_A><VALUES intensity=\"3\"/></SLOT_A>"
                                "<SLOT_B/></KeloTapeEchoState>");

    ASSERT_TRUE (read.has_value());
    EXPECT_FALSE (read->parameterState.isValid());
    // A memory without its own name carries the document's preset name.
    EXPECT_EQ (read->slotNames[0], "Dub");
    EXPECT_EQ ((double) read->slotValues[0]["intensity"], 3.0);
    EXPECT_FALSE (read->slotValues[1].isValid());
    EXPECT_EQ (read->slotNames[1], "Dub");
    EXPECT_EQ (read->slot, 0);
    EXPECT_EQ (read->uiScale, 1.0f);
}

TEST (StateDocumentData, BytesThatAreNoStateDocumentReadAsNothing)
{
    // The wrapper is right here but the root is that of a preset file, so the root tag decides.
    EXPECT_FALSE (readText ("<KeloTapeEchoPreset version=\"1\"><VALUES/></KeloTapeEchoPreset>").has_value());
    // A null pointer has to be refused whatever size comes with it.
    EXPECT_FALSE (StateDocument::read (nullptr, 100, kParameterStateType).has_value());

    // The reverse case: the right root, but as bare text without the binary wrapper that
    // copyXmlToBinary puts in front.
    const juce::String plainXml { "<KeloTapeEchoState presetName=\"X\"/>" };
    EXPECT_FALSE (StateDocument::read (plainXml.toRawUTF8(), (int) plainXml.getNumBytesAsUTF8(), kParameterStateType)
                      .has_value());
}
