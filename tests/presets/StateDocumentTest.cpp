/*
 * Saves a KeloTapeEchoProcessor into a binary blob and restores it into another instance, checking
 * what survives, what is rebuilt and what is refused. Most tests take a blob with stateOf, turn it
 * into XML with unwrap, edit a copy, and send it back through wrap and restore. Refusal tests take
 * a describe text before the restore and expect the same text after it, so a half-applied restore
 * shows up as a difference. Restoring posts a refresh to the message queue rather than calling
 * back directly, so tests that count refreshes must pump messages before the count means anything.
 * The threaded tests save or restore from a second thread while the instance is in use.
 */
#include "PresetTestSupport.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace presettest;

namespace
{
    // Adds nothing to PresetHome. Its own name keeps the cases that start no thread out of a run
    // filtered on *Threads.
    class HostState : public PresetHome
    {
    };

    // Host threads saving and restoring while the message thread works; the
    // ThreadSanitizer stage runs every suite named *Threads.
    class HostStateThreads : public PresetHome
    {
    };

    // Compares the first kNumSnapshotParameters ids and nothing else, so a differing slotName or
    // other extra property goes unnoticed here; tests that care about names check them separately.
    // The tolerance of 1e-6 is absolute and leaves room for values that went through text.
    void expectSameValues (const juce::ValueTree& expected, const juce::ValueTree& actual)
    {
        for (int i = 0; i < kNumSnapshotParameters; ++i)
        {
            // A missing property would read as 0 and could match an expected 0, so presence is
            // checked first. ASSERT leaves just this helper; the calling test carries on.
            ASSERT_TRUE (actual.hasProperty (kIds[i])) << kIds[i];
            EXPECT_NEAR ((double) expected[kIds[i]], (double) actual[kIds[i]], 1.0e-6) << kIds[i];
        }
    }

    // Everything a restore may change, as one comparable text.
    juce::String describe (const KeloTapeEchoProcessor& processor)
    {
        // The values are loaded one after another, without a lock, so the text is one coherent
        // state provided no other thread changes the instance meanwhile. Its callers compare
        // before and after on a single thread.
        juce::String text;
        for (int i = 0; i < kNumParameters; ++i)
            text << kIds[i] << "=" << processor.rawValues[(size_t) i]->load() << " ";
        text << "| " << processor.getPresetName() << " | " << processor.getSlot();
        for (int i = 0; i < 2; ++i)
            text << " | " << processor.getSlotName (i) << " " << valuesText (processor.getSlotValues (i));
        // The casts turn the flags into digits written side by side: after makeUnusual this part
        // starts with 111, followed by the zoom.
        text << " | " << (int) processor.preferences.aged << (int) processor.preferences.expanded << (int) processor.preferences.flipScroll << " "
             << processor.preferences.uiScale.load();
        return text;
    }

    // An instance far from its start-up state in every respect a state document covers.
    void makeUnusual (KeloTapeEchoProcessor& processor, int seed)
    {
        // The seed makes the scrambled values repeatable. Tests that use two instances pass
        // different seeds, so the values of one can be told from those of the other.
        juce::Random random (seed);
        scramble (processor, random);
        processor.setPresetName ("Night Echo");
        // Order matters here. The name set before the switch stays with memory 0, while the edits
        // after it belong to memory 1, which is then the active one. Tests rely on that: slot 1,
        // "Night Echo" in memory 0 and "B side" in memory 1.
        processor.switchAbMemory();
        // Set after scramble so that these known numbers win over the random ones; several tests
        // look for 8.25 by value.
        set (processor, "intensity", 8.25f);
        set (processor, "bypass", 1.0f);
        processor.setPresetName ("B side");
        processor.preferences.aged = true;
        processor.preferences.expanded = true;
        processor.preferences.flipScroll = true;
        processor.preferences.uiScale = 1.35f;
    }

    juce::String singleLine (const juce::XmlElement& xml)
    {
        // The XML declaration stays at the front. Tests that need the bare root element cut it off
        // by searching for "?>".
        return xml.toString (juce::XmlElement::TextFormat().singleLine());
    }

    bool isWithinRange (KeloTapeEchoProcessor& processor, int index)
    {
        auto& p = parameter (processor, kIds[index]);
        const auto v = processor.rawValues[(size_t) index]->load();
        const auto& range = p.getNormalisableRange();
        // The raw value is in the parameter's own units, not in 0 to 1, so it is compared with the
        // range ends directly. A NaN would fail the comparisons too; isfinite also covers
        // infinities.
        return std::isfinite (v) && v >= range.start && v <= range.end;
    }
} // namespace

TEST_F (HostState, SavedStateRestoresTheWholeInstance)
{
    KeloTapeEchoProcessor original;
    makeUnusual (original, 11);
    const auto blob = stateOf (original);

    // A new instance still has its start-up values, so a match below has to come from the blob.
    KeloTapeEchoProcessor restored;
    restore (restored, blob);

    // Exact comparison, stricter than expectSameValues: a float written as text must read back as
    // the same float, or repeated saves would slowly move a parameter.
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_EQ (restored.rawValues[(size_t) i]->load(), original.rawValues[(size_t) i]->load()) << kIds[i];
    EXPECT_EQ (value (restored, "bypass"), 1.0f);
    EXPECT_EQ (restored.getPresetName(), "B side");
    EXPECT_EQ (restored.getSlot(), 1);
    EXPECT_EQ (restored.getSlotName (0), "Night Echo");
    EXPECT_EQ (restored.getSlotName (1), "B side");
    // Memory 0 is inactive at the time of saving, so its values reach the new instance through its
    // own element and not through the live parameters.
    expectSameValues (original.getSlotValues (0), restored.getSlotValues (0));
    expectSameValues (original.getSlotValues (1), restored.getSlotValues (1));
    EXPECT_TRUE (restored.preferences.aged.load());
    EXPECT_TRUE (restored.preferences.expanded.load());
    EXPECT_TRUE (restored.preferences.flipScroll.load());
    EXPECT_FLOAT_EQ (restored.preferences.uiScale.load(), 1.35f);

    // Saving again gives the same document: nothing drifts through a round trip.
    EXPECT_EQ (singleLine (*unwrap (stateOf (restored))), singleLine (*unwrap (blob)));
}

TEST_F (HostState, BlobIsTheFrameworkXmlWrapper)
{
    KeloTapeEchoProcessor processor;
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());

    // Stops the test before the fixed offsets below are read. The frame costs nine bytes: four of
    // magic, four of length and one closing zero.
    ASSERT_GT (blob.getSize(), 9u);
    // These four bytes are 0x21324356 in little-endian order, lowest byte first.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts the text alone. A text of 500 bytes makes a blob of 509, and the field
    // holds 500.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // Skips the eight header bytes and leaves out the closing zero, hence size minus 9 again.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
}

TEST_F (HostState, DocumentListsAttributesAndChildrenInOrder)
{
    KeloTapeEchoProcessor processor;
    makeUnusual (processor, 12);
    const auto xml = unwrap (stateOf (processor));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KeloTapeEchoState");

    // The order is part of the expectation, not just the set of names: each attribute is compared
    // by its index, so adding or moving one in the writer fails here.
    const juce::StringArray attributes { "version", "presetName", "slot", "aged", "expanded", "flipScroll", "uiScale" };
    ASSERT_EQ (xml->getNumAttributes(), attributes.size());
    for (int i = 0; i < attributes.size(); ++i)
        EXPECT_EQ (xml->getAttributeName (i), attributes[i]);
    EXPECT_EQ (xml->getStringAttribute ("version"), "1");
    EXPECT_EQ (xml->getStringAttribute ("slot"), "1");
    EXPECT_EQ (xml->getStringAttribute ("aged"), "1");
    // The zoom is a float that is widened for writing, so the text holds roughly 1.35000002, not
    // 1.35. Comparing with the double 1.35 would fail, which is why the expected value is cast
    // from a float.
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("uiScale"), (double) 1.35f);

    ASSERT_EQ (xml->getNumChildElements(), 3);
    const auto* parameters = xml->getChildElement (0);
    EXPECT_EQ (parameters->getTagName(), "KeloTapeEcho");
    EXPECT_EQ (parameters->getNumChildElements(), kNumParameters);
    // Parameters are looked up by id, so their order inside the tree is left open, unlike that of
    // the attributes and the memories.
    for (int i = 0; i < kNumParameters; ++i)
        EXPECT_NE (parameters->getChildByAttribute ("id", kIds[i]), nullptr) << kIds[i];
    EXPECT_EQ (parameters->getChildByAttribute ("id", "bypass")->getDoubleAttribute ("value"), 1.0);

    const char* slotTags[2] { "SLOT_A", "SLOT_B" };
    const char* slotNames[2] { "Night Echo", "B side" };
    for (int s = 0; s < 2; ++s)
    {
        // Child 0 is the parameter tree, so the memories sit at 1 and 2.
        const auto* wrapper = xml->getChildElement (s + 1);
        EXPECT_EQ (wrapper->getTagName(), slotTags[s]);
        // The wrapper carries nothing itself. Name and values both belong to the VALUES element
        // inside it.
        EXPECT_EQ (wrapper->getNumAttributes(), 0);
        ASSERT_EQ (wrapper->getNumChildElements(), 1);
        const auto* memory = wrapper->getChildElement (0);
        EXPECT_EQ (memory->getTagName(), "VALUES");
        // One attribute for each snapshot parameter plus slotName, which comes last. The assertion
        // also guards the index reads that follow.
        ASSERT_EQ (memory->getNumAttributes(), kNumSnapshotParameters + 1);
        for (int i = 0; i < kNumSnapshotParameters; ++i)
            EXPECT_EQ (memory->getAttributeName (i), kIds[i]);
        EXPECT_EQ (memory->getAttributeName (kNumSnapshotParameters), "slotName");
        EXPECT_EQ (memory->getStringAttribute ("slotName"), slotNames[s]);
    }
}

TEST_F (HostState, SavingWithMemoryBActiveRefreshesOnlyMemoryB)
{
    KeloTapeEchoProcessor processor;
    set (processor, "intensity", 2.0f);
    processor.setPresetName ("Alpha");
    processor.switchAbMemory();
    set (processor, "intensity", 7.0f);
    processor.setPresetName ("Beta");
    // Taken before the save, so that the comparison below can show that the inactive memory was
    // left alone.
    const auto memoryA = processor.getSlotValues (0);

    // The returned blob is dropped on purpose. What matters is the side effect: saving first
    // stores the live values and the current name in the active memory.
    stateOf (processor);

    EXPECT_EQ (processor.getSlotName (1), "Beta");
    EXPECT_EQ ((float) processor.getSlotValues (1)["intensity"], 7.0f);
    expectSameValues (processor.captureValues(), processor.getSlotValues (1));
    EXPECT_EQ (processor.getSlotName (0), "Alpha");
    expectSameValues (memoryA, processor.getSlotValues (0));
    // Checked against a literal as well, because a ValueTree is a handle to shared data and
    // comparing it with memoryA alone could compare a tree with itself.
    EXPECT_EQ ((float) processor.getSlotValues (0)["intensity"], 2.0f);
}

TEST_F (HostState, MissingOrEmptyMemoriesAreRebuiltFromTheRestoredValues)
{
    KeloTapeEchoProcessor source;
    makeUnusual (source, 13);
    const auto document = unwrap (stateOf (source));

    // The two cases reach the same fallback by different ways: one document lacks the wrapper, the
    // other has a wrapper with no child.
    for (const auto* damaged : { "SLOT_B missing", "SLOT_A empty" })
    {
        SCOPED_TRACE (damaged);
        // A deep copy for each case, so the damage of the first doesn't carry over into the
        // second.
        juce::XmlElement xml (*document);
        if (juce::String (damaged) == "SLOT_B missing")
            xml.removeChildElement (xml.getChildByName ("SLOT_B"), true);
        else
            xml.getChildByName ("SLOT_A")->deleteAllChildElements();
        // Index of the memory that has to be rebuilt. With SLOT_B removed the lookup gives null
        // and the result is 1; with SLOT_A emptied SLOT_B is still there and the result is 0.
        const int rebuilt = xml.getChildByName ("SLOT_B") == nullptr ? 1 : 0;

        KeloTapeEchoProcessor restored;
        restore (restored, wrap (singleLine (xml)));

        // The rebuilt memory takes the restored live name, which is "B side" in both cases, even
        // where memory 0 was called "Night Echo" before.
        EXPECT_EQ (restored.getSlotName (rebuilt), "B side");
        expectSameValues (restored.captureValues(), restored.getSlotValues (rebuilt));
        EXPECT_EQ ((float) restored.getSlotValues (rebuilt)["intensity"], 8.25f);
        // The undamaged memory must keep its own name: memory 0 is "Night Echo" when B was
        // rebuilt, and memory 1 is "B side" when A was.
        EXPECT_EQ (restored.getSlotName (1 - rebuilt), rebuilt == 1 ? "Night Echo" : "B side");
    }
}

TEST_F (HostState, SlotAndPreferencesAreReadFromPlainNumbers)
{
    struct Case
    {
        const char* slot;
        int expectedSlot;
        const char* uiScale;
        float expectedScale;
    };
    // The slot is cut to a whole number and limited to 0 or 1: "7" and "2" give 1, "-1" gives 0,
    // "1.9" gives 1. The zoom is not limited to a sensible range, so -3.25 comes through as it is;
    // a number too large for a float, such as 1.0e300, becomes the largest finite float instead of
    // infinity.
    const Case cases[] {
        { "7", 1, "5", 5.0f },       { "-1", 0, "0.6", 0.6f },       { "1", 1, "2.5", 2.5f },
        { "0", 0, "1.5e-2", 0.015f }, { "2", 1, "-3.25", -3.25f }, { "1.9", 1, "1.0e300", 3.40282347e38f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.slot);
        KeloTapeEchoProcessor processor;
        // A root without children is enough here, as the attributes are read independently of the
        // parameter tree and the memories.
        restore (processor, wrap (juce::String ("<KeloTapeEchoState version=\"1\" presetName=\"X\" slot=\"") + c.slot
                                  + "\" aged=\"1\" expanded=\"0\" flipScroll=\"1\" uiScale=\"" + c.uiScale + "\"/>"));
        EXPECT_EQ (processor.getSlot(), c.expectedSlot);
        EXPECT_FLOAT_EQ (processor.preferences.uiScale.load(), c.expectedScale);
        EXPECT_TRUE (processor.preferences.aged.load());
        EXPECT_FALSE (processor.preferences.expanded.load());
        EXPECT_TRUE (processor.preferences.flipScroll.load());
    }
}

TEST_F (HostState, BareDocumentRestoresDefaultsAndKeepsTheParameters)
{
    KeloTapeEchoProcessor processor;
    makeUnusual (processor, 14);
    // The values before the restore, which must still be live afterwards because the document
    // brings no parameter tree.
    const auto live = processor.captureValues();
    const auto bypass = value (processor, "bypass");

    restore (processor, wrap ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <KeloTapeEchoState/>"));

    expectSameValues (live, processor.captureValues());
    EXPECT_EQ (value (processor, "bypass"), bypass);
    // Absent attributes go back to their defaults rather than keeping what the instance had: name,
    // slot, flags and zoom are all reset, although the parameters stay.
    EXPECT_EQ (processor.getPresetName(), "Default Setting");
    EXPECT_EQ (processor.getSlot(), 0);
    EXPECT_FALSE (processor.preferences.aged.load());
    EXPECT_FALSE (processor.preferences.expanded.load());
    EXPECT_FALSE (processor.preferences.flipScroll.load());
    EXPECT_EQ (processor.preferences.uiScale.load(), 1.0f);
    // With neither memory in the document, both are filled from the live values and take the
    // default name, so the earlier "Night Echo" is gone.
    for (int s = 0; s < 2; ++s)
    {
        EXPECT_EQ (processor.getSlotName (s), "Default Setting");
        expectSameValues (live, processor.getSlotValues (s));
    }
}

TEST_F (HostState, RestoreTakesLiveValuesFromTheParameterTreeNotFromTheMemories)
{
    KeloTapeEchoProcessor source;
    set (source, "intensity", 3.0f);
    source.switchAbMemory();
    set (source, "intensity", 9.0f);
    auto document = unwrap (stateOf (source));
    // Makes the document contradict itself: the parameter tree says 9 for intensity, while the
    // memory that is active says 1.
    document->getChildByName ("SLOT_B")->getChildElement (0)->setAttribute ("intensity", 1.0);

    KeloTapeEchoProcessor restored;
    restore (restored, wrap (singleLine (*document)));

    // Loading the active memory into the parameters would give 1 here. The parameter tree wins,
    // and the memory still keeps its own 1.
    EXPECT_EQ (value (restored, "intensity"), 9.0f);
    EXPECT_EQ ((float) restored.getSlotValues (1)["intensity"], 1.0f);
    EXPECT_EQ ((float) restored.getSlotValues (0)["intensity"], 3.0f);
}

TEST_F (HostState, ParameterValuesAreReadFromTheirText)
{
    KeloTapeEchoProcessor source;
    auto document = unwrap (stateOf (source));
    auto* parameters = document->getChildByName ("KeloTapeEcho");
    // Exponent form has to be understood: "1.0e1" must arrive as 10, not as 1.
    parameters->getChildByAttribute ("id", "mode")->setAttribute ("value", "1.0e1");
    parameters->getChildByAttribute ("id", "bass")->setAttribute ("value", "7.5");
    parameters->getChildByAttribute ("id", "master")->setAttribute ("value", "-3");

    KeloTapeEchoProcessor restored;
    restore (restored, wrap (singleLine (*document)));

    EXPECT_EQ (value (restored, "mode"), 10.0f);
    EXPECT_EQ (value (restored, "bass"), 7.5f);
    // -3 is a plain number, so the document is accepted, and the value is then limited to the
    // lower end of the range. Out of range and not a number are treated differently: the latter
    // refuses the whole document.
    EXPECT_EQ (value (restored, "master"), 0.0f);
}

// Wherever a reader converts text to a number, anything but a plain decimal number marks the
// document as broken: the framework's conversions would read "1.5x" as 1.5, "nan" as NaN and
// overflow on long exponents.
TEST_F (HostState, NonNumbersWhereNumbersBelongRefuseTheWholeDocument)
{
    KeloTapeEchoProcessor donor;
    // The donor's seed differs from the processor's, so its scrambled values would give away a
    // restore that got through.
    makeUnusual (donor, 18);
    const auto document = unwrap (stateOf (donor));

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> damage;
    };
    // Hides the helper of the same name inside this test. This one returns the XML entry, not the
    // processor's parameter.
    auto parameter = [] (juce::XmlElement& xml, const char* id)
    { return xml.getChildByName ("KeloTapeEcho")->getChildByAttribute ("id", id); };
    auto memoryB = [] (juce::XmlElement& xml) { return xml.getChildByName ("SLOT_B")->getChildElement (0); };
    // Covers the three places where text turns into numbers: attributes of the root, values in the
    // parameter tree and values in a memory. Each case breaks a single value and leaves the rest
    // of the document intact, so that value alone must cause the refusal.
    const Case cases[] {
        { "slot as a word", [] (auto& xml) { xml.setAttribute ("slot", "abc"); } },
        { "slot with a tail", [] (auto& xml) { xml.setAttribute ("slot", "1x"); } },
        { "preference spelt out", [] (auto& xml) { xml.setAttribute ("aged", "true"); } },
        { "empty preference", [] (auto& xml) { xml.setAttribute ("flipScroll", ""); } },
        { "zoom as a word", [] (auto& xml) { xml.setAttribute ("uiScale", "big"); } },
        { "zoom not a number", [] (auto& xml) { xml.setAttribute ("uiScale", "nan"); } },
        { "zoom past any number", [] (auto& xml) { xml.setAttribute ("uiScale", "1e9999999999"); } },
        { "parameter as a word", [&] (auto& xml) { parameter (xml, "mode")->setAttribute ("value", "abc"); } },
        { "parameter not a number", [&] (auto& xml) { parameter (xml, "master")->setAttribute ("value", "nan"); } },
        { "parameter infinite", [&] (auto& xml) { parameter (xml, "bass")->setAttribute ("value", "-inf"); } },
        { "parameter with spaces", [&] (auto& xml) { parameter (xml, "bass")->setAttribute ("value", " 5"); } },
        { "memory value as a word", [&] (auto& xml) { memoryB (xml)->setAttribute ("intensity", "abc"); } },
        { "memory value past any number", [&] (auto& xml) { memoryB (xml)->setAttribute ("wf", "1e9999999999"); } },
    };

    // One instance serves the whole list. Since no case may change it, the text taken once before
    // the loop holds for each round.
    KeloTapeEchoProcessor processor;
    makeUnusual (processor, 19);
    const auto before = describe (processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::XmlElement damaged (*document);
        c.damage (damaged);
        restore (processor, wrap (singleLine (damaged)));
        EXPECT_EQ (describe (processor), before);
    }
}

// Names hold what a user can type; the document written escapes it and reads back the same.
TEST_F (HostState, NamesWithMarkupAndAnyCharactersRoundTrip)
{
    // Mixes the characters that XML must escape with UTF-8 sequences of two, three and four bytes,
    // and with "]]>" and "--", which mean something elsewhere in XML but not in an attribute.
    const auto awkward = juce::String::fromUTF8 ("B \"side\" & <d\xc3\xa9j\xc3\xa0 vu> 'x' \xe2\x82\xac\xf0\x9f\x8e\xb8 ]]> --");
    KeloTapeEchoProcessor source;
    source.setPresetName (awkward);
    source.switchAbMemory();
    // Tab, CR and LF are the hard part: an XML reader may turn raw ones in an attribute into
    // spaces, so they survive reliably when written as character references.
    source.setPresetName ("\ttab\r\nline");

    KeloTapeEchoProcessor restored;
    restore (restored, stateOf (source));

    EXPECT_EQ (restored.getPresetName(), "\ttab\r\nline");
    EXPECT_EQ (restored.getSlotName (0), awkward);
    EXPECT_EQ (restored.getSlotName (1), "\ttab\r\nline");
    EXPECT_EQ (restored.getSlot(), 1);
}

TEST_F (HostState, BrokenBlobsChangeNothing)
{
    KeloTapeEchoProcessor donor;
    const auto validText = singleLine (*unwrap (stateOf (donor)));
    const auto validBlob = wrap (validText);

    struct Case
    {
        const char* what;
        juce::MemoryBlock blob;
    };
    // Works on a copy and overwrites the first four bytes. swapIfBigEndian keeps them in
    // little-endian order on any machine.
    auto withMagic = [&] (juce::uint32 magic)
    {
        auto blob = validBlob;
        *static_cast<juce::uint32*> (blob.getData()) = juce::ByteOrder::swapIfBigEndian (magic);
        return blob;
    };
    // The cases go from the frame inwards: size, magic, length field, then the text. 0xffffff00
    // read as a signed 32-bit length is -256. The end tag of the root is 20 characters long, so
    // cutting off 20 leaves the root unclosed, and a huge length must not make up for that. In the
    // last case the declaration is removed first, as it may not stand inside an element.
    std::vector<Case> cases {
        { "empty", {} },
        { "shorter than nine bytes", juce::MemoryBlock (validBlob.getData(), 8) },
        { "plain XML without the wrapper", juce::MemoryBlock (validText.toRawUTF8(), validText.getNumBytesAsUTF8()) },
        { "wrong magic", withMagic (0x21324357) },
        { "zero length", wrap (validText, 0) },
        { "negative length", wrap (validText, 0xffffff00) },
        { "truncated XML", wrap (validText.substring (0, validText.length() / 2)) },
        { "huge length over truncated XML", wrap (validText.substring (0, validText.length() - 20), 0x7fffffff) },
        { "length shorter than the text", wrap (validText, (juce::int64) validText.getNumBytesAsUTF8() / 3) },
        { "not XML", wrap ("this is not a state") },
        { "foreign root", wrap ("<OtherPluginState version=\"1\" presetName=\"X\" slot=\"1\" aged=\"1\"/>") },
        { "foreign root holding our tree", wrap ("<Other>" + validText.fromFirstOccurrenceOf ("?>", false, false) + "</Other>") },
    };

    KeloTapeEchoProcessor processor;
    makeUnusual (processor, 15);
    int refreshes = 0;
    // Counts refreshes, because a refused blob must not make an editor redraw either.
    processor.setStateChangedCallback ([&] { ++refreshes; });
    const auto before = describe (processor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restore (processor, c.blob);
        EXPECT_EQ (describe (processor), before);
    }
    // A null pointer together with a positive size: the pointer has to be tested before the size
    // is believed.
    processor.setStateInformation (nullptr, 100);
    EXPECT_EQ (describe (processor), before);

    // A refresh would arrive through the message queue, so without pumping the count would be 0 in
    // any case.
    pumpMessages (20);
    EXPECT_EQ (refreshes, 0);
    // The callback refers to refreshes, which is declared after the processor and so destroyed
    // before it.
    processor.setStateChangedCallback (nullptr);
}

// Text that hung the framework's parser, made it read past its input or overflow, or changed
// meaning through a save and a restore: each is refused before the parser sees it.
TEST_F (HostState, TextThatBreaksTheParserIsRefusedBeforeParsing)
{
    KeloTapeEchoProcessor donor;
    const auto validText = singleLine (*unwrap (stateOf (donor)));
    // Held as raw bytes from here on. Some cases contain 0xFF or malformed UTF-8, which a
    // juce::String isn't meant to carry, so they go through wrapBytes.
    const auto valid = std::string (validText.toRawUTF8());
    auto replaced = [&] (const std::string& from, const std::string& to)
    {
        auto text = valid;
        // Takes the first match. For "Default Setting" that is the presetName of the root, which
        // comes before the memories. The expectation names a pattern that isn't found, before
        // replace throws.
        const auto at = text.find (from);
        EXPECT_NE (at, std::string::npos) << from;
        return text.replace (at, from.size(), to);
    };
    const auto bass = valid.substr (valid.find ("<PARAM id=\"bass\""));
    // The entry from its opening bracket up to and including the first "/>", hence the 2 added for
    // those two characters.
    const auto bassEntry = bass.substr (0, bass.find ("/>") + 2);
    const auto tail = std::string ("</KeloTapeEchoState>");

    struct Case
    {
        const char* what;
        std::string text;
    };
    // C0 B2 and C0 A0 are two-byte spellings of "2" and a space, which UTF-8 allows in one byte
    // only, and ED A0 80 encodes the surrogate U+D800. The duplicate attributes are well-formed
    // piece by piece, but leave open which of the two values counts.
    const Case cases[] {
        { "processing instruction inside an element", "<a><?x?>b</a>" },
        { "processing instruction inside the state", replaced ("<SLOT_A>", "<SLOT_A><?x?>b") },
        { "unterminated character reference", "<a>&#x" },
        { "unterminated reference in a name", replaced ("presetName=\"Default Setting\"", "presetName=\"&#x") },
        { "0xFF after a tag", "<o>\xFF" },
        { "0xFF inside a name", replaced ("Default Setting\"", "Default \xFF\"") },
        { "zoom past any number", replaced ("uiScale=\"1.0\"", "uiScale=\"1e9999999999\"") },
        { "duplicate parameter value", replaced (bassEntry, "<PARAM id=\"bass\" value=\"1.0\" value=\"9.0\"/>") },
        { "duplicate preset name", replaced ("presetName=", "presetName=\"A\" presetName=") },
        { "overlong UTF-8 element name", replaced (tail, "<\xC0\xB2x/>" + tail) },
        { "overlong UTF-8 in a name", replaced ("Default Setting\"", "Default\xC0\xA0Setting\"") },
        { "encoded surrogate in a name", replaced ("Default Setting\"", "Default \xED\xA0\x80\"") },
        { "DTD", "<!DOCTYPE KeloTapeEchoState [<!ENTITY e \"x\">]>" + valid.substr (valid.find ("?>") + 2) },
        { "CDATA", replaced (tail, "<![CDATA[x]]>" + tail) },
        { "text content", replaced (tail, "text" + tail) },
        { "unknown entity", replaced ("Default Setting\"", "&e;\"") },
        { "mismatched end tag", replaced (tail, "</KeloTapeEchoStat>") },
        { "larger than a state can be", replaced ("Default Setting\"", std::string (70000, 'n') + "\"") },
    };

    KeloTapeEchoProcessor processor;
    makeUnusual (processor, 20);
    const auto before = describe (processor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        restore (processor, wrapBytes (c.text));
        EXPECT_EQ (describe (processor), before);
    }
}

TEST_F (HostState, LengthFieldBeyondTheDataReadsOnlyTheDataThere)
{
    KeloTapeEchoProcessor source;
    makeUnusual (source, 16);
    const auto text = singleLine (*unwrap (stateOf (source)));

    KeloTapeEchoProcessor restored;
    // The field claims far more than there is, but the text itself is complete, so the read is
    // limited to the bytes present and the restore succeeds.
    restore (restored, wrap (text, 0x7fffffff));

    EXPECT_EQ (restored.getPresetName(), "B side");
    EXPECT_EQ (value (restored, "intensity"), 8.25f);
}

TEST_F (HostState, RandomlyDamagedBlobsNeverBreakTheInstance)
{
    KeloTapeEchoProcessor source;
    makeUnusual (source, 17);
    const auto valid = stateOf (source);

    KeloTapeEchoProcessor processor;
    // A fixed seed makes the same 3000 blobs on each run, so the round number in a failure is
    // enough to find the blob again.
    juce::Random random (20240611);
    for (int round = 0; round < 3000; ++round)
    {
        auto blob = valid;
        auto* bytes = static_cast<juce::uint8*> (blob.getData());
        switch (random.nextInt (4))
        {
            case 0:
                // One to four bytes anywhere, header and closing zero included.
                for (int n = 1 + random.nextInt (4); --n >= 0;)
                    bytes[random.nextInt ((int) blob.getSize())] = (juce::uint8) random.nextInt (256);
                break;
            case 1:
                // The new size lies between 0 and one byte less than before, so the blob always
                // loses something and may end up empty. The pointer taken above isn't used after
                // this.
                blob.setSize ((size_t) random.nextInt ((int) blob.getSize()));
                break;
            // Replaces the length field with any 32-bit pattern, negative ones included.
            case 2:
                *reinterpret_cast<juce::uint32*> (bytes + 4) = (juce::uint32) random.nextInt();
                break;
            default:
                // One to eight markup characters in the text alone: the index runs from 8 to size
                // minus 2, which spares the header and the closing zero. The literal has 12
                // characters, so nextInt (12) never picks its terminator.
                for (int n = 1 + random.nextInt (8); --n >= 0;)
                    bytes[8 + random.nextInt ((int) blob.getSize() - 9)] = (juce::uint8) "<>\"=/ ?!&;0x"[random.nextInt (12)];
                break;
        }

        restore (processor, blob);

        // Some damaged blobs are still valid documents, so the state may change from round to
        // round. The test therefore asks for legal values, not for unchanged ones.
        ASSERT_TRUE (processor.getSlot() == 0 || processor.getSlot() == 1);
        for (int i = 0; i < kNumParameters; ++i)
        {
            ASSERT_TRUE (isWithinRange (processor, i)) << kIds[i] << " after round " << round;
        }
        // Rounds 0, 100 and so on up to 2900 also check that the instance can still be saved as
        // readable XML.
        if (round % 100 == 0)
        {
            ASSERT_NE (unwrap (stateOf (processor)), nullptr);
        }
    }
}

TEST_F (HostState, RestoreClearsTheUndoHistory)
{
    KeloTapeEchoProcessor source;
    const auto blob = stateOf (source);

    KeloTapeEchoProcessor processor;
    processor.undoManager.beginNewTransaction ("Knob");
    set (processor, "intensity", 9.0f);
    // copyState writes pending parameter values into the tree, and that is what records the change
    // with the undo manager. Without it canUndo might not be true yet.
    processor.apvts.copyState();
    ASSERT_TRUE (processor.undoManager.canUndo());

    restore (processor, blob);
    pumpMessages (600);   // long enough for the parameter tree's own flush

    // Checked after the wait, because a late flush of the restored values could otherwise put a
    // new undoable step into the history just cleared.
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (value (processor, "intensity"), 4.0f);
}

//==============================================================================
TEST_F (HostStateThreads, OpenEditorIsRefreshedLaterOnTheMessageThread)
{
    KeloTapeEchoProcessor source;
    const auto blob = stateOf (source);

    KeloTapeEchoProcessor processor;
    // Atomic so that the check stays valid even if the callback ran on the host thread, which is
    // the very thing being ruled out.
    std::atomic<int> refreshes { 0 };
    std::atomic<bool> onMessageThread { false };
    processor.setStateChangedCallback ([&]
                                       {
                                           onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
                                           ++refreshes;
                                       });

    std::thread host ([&] { restore (processor, blob); });
    host.join();
    restore (processor, blob);
    // Nothing may have run yet, not even for the second restore, which was made on the message
    // thread itself.
    EXPECT_EQ (refreshes.load(), 0);

    pumpMessages (50);
    // One refresh for each restore; the two are not merged into one.
    EXPECT_EQ (refreshes.load(), 2);
    EXPECT_TRUE (onMessageThread.load());
    processor.setStateChangedCallback (nullptr);
}

TEST_F (HostState, RefreshPostedForAGoneProcessorOrEditorDoesNothing)
{
    KeloTapeEchoProcessor source;
    const auto blob = stateOf (source);
    int refreshes = 0;

    auto doomed = std::make_unique<KeloTapeEchoProcessor>();
    doomed->setStateChangedCallback ([&] { ++refreshes; });
    restore (*doomed, blob);
    // Destroys the processor while its refresh is still waiting in the queue, so the message must
    // not reach into it when delivered.
    doomed.reset();

    KeloTapeEchoProcessor closedEditor;
    closedEditor.setStateChangedCallback ([&] { ++refreshes; });
    restore (closedEditor, blob);
    // The editor goes after the restore was posted, so the callback has to be looked up on
    // delivery and not captured when posting.
    closedEditor.setStateChangedCallback (nullptr);

    pumpMessages (50);
    EXPECT_EQ (refreshes, 0);
}

TEST_F (HostStateThreads, HostSavingDuringSwitchesAndPresetSavesGetsWholeDocuments)
{
    KeloTapeEchoProcessor processor;
    // Two memories that differ in every snapshot parameter.
    auto fill = [&] (float position)
    {
        for (int i = 0; i < kNumSnapshotParameters; ++i)
        {
            auto& p = parameter (processor, kIds[i]);
            // The trip through the parameter's own units moves the position to a value the
            // parameter can really take, such as a whole step. The captured patterns are then
            // values that a switch reproduces.
            p.setValueNotifyingHost (p.convertTo0to1 (p.convertFrom0to1 (position)));
        }
    };
    fill (0.2f);
    processor.setPresetName ("Alpha with a name long enough to be torn");
    const auto patternA = processor.captureValues();
    processor.switchAbMemory();
    fill (0.8f);
    processor.setPresetName ("Beta");
    const auto patternB = processor.captureValues();
    // Back to memory 0, which also stores the second pattern in memory 1. Names and patterns are
    // fixed from here on, so the loops below can compare with them.
    processor.switchAbMemory();
    const juce::String names[2] { processor.getSlotName (0), processor.getSlotName (1) };
    const juce::ValueTree patterns[2] { patternA, patternB };

    std::atomic<bool> stop { false };
    std::atomic<int> saved { 0 };
    std::vector<juce::MemoryBlock> blobs;
    // Matches the limit in the thread's loop, so the vector neither moves its elements while
    // saving nor grows without bound.
    blobs.reserve (4000);
    std::thread host ([&]
                      {
                          while (! stop.load() && blobs.size() < 4000)
                          {
                              blobs.push_back (stateOf (processor));
                              ++saved;
                          }
                      });
    // Waits for the first finished save, so the switches below don't start before the host thread
    // is running.
    while (saved.load() == 0)
        std::this_thread::yield();

    for (int round = 0; round < 60; ++round)
    {
        processor.switchAbMemory();
        // Saves under the current name, so the names to compare with stay the same through all the
        // rounds.
        EXPECT_TRUE (processor.saveUserPreset (processor.getPresetName()));
    }
    stop = true;
    // The vector has no lock, so it may be read here only once the writing thread has ended.
    host.join();

    ASSERT_FALSE (blobs.empty());
    for (const auto& blob : blobs)
    {
        const auto xml = unwrap (blob);
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getTagName(), "KeloTapeEchoState");
        const auto active = xml->getIntAttribute ("slot");
        ASSERT_TRUE (active == 0 || active == 1);
        // Slot and name must come from the same moment. A save that caught a switch halfway would
        // pair the slot of one memory with the name of the other.
        ASSERT_EQ (xml->getStringAttribute ("presetName"), names[active]);

        for (int s = 0; s < 2; ++s)
        {
            const auto* wrapper = xml->getChildByName (s == 0 ? "SLOT_A" : "SLOT_B");
            ASSERT_NE (wrapper, nullptr);
            ASSERT_EQ (wrapper->getNumChildElements(), 1);
            const auto memory = juce::ValueTree::fromXml (*wrapper->getChildElement (0));
            ASSERT_EQ (memory.getNumProperties(), kNumSnapshotParameters + 1);
            ASSERT_EQ (memory["slotName"].toString(), names[s]);
            // Values are compared for the inactive memory. For the active one, which a save
            // refills from the live parameters, the name and the number of properties are checked.
            if (s != active)
                expectSameValues (patterns[s], memory);
        }
    }
}
