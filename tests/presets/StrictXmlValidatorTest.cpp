/*
 * Gives documents to isStrictlyValidXml and compares its verdict with the expected one, then
 * checks the parts around it: the number grammar, the rules for real documents and the cutting of
 * text out of a state blob. Most tests are tables run through expectVerdicts with the small limits
 * in kRules, so that a short text can reach a limit. A callback in the rules decides which
 * attributes must hold plain numbers; the first tests use a simple one that goes by attribute
 * name, and a later test probes the one in documentRules.
 */
#include "presets/CheckedXmlReading.h"
#include "presets/StrictXmlValidator.h"

#include <gtest/gtest.h>

#include <string>

using keloecho::isPlainNumber;
using keloecho::isStrictlyValidXml;

namespace
{
    // Ignores its first two arguments, so these three names count as numeric in any element here.
    // documentRules is stricter about where an attribute stands.
    bool numeric (std::string_view, std::string_view, std::string_view name)
    {
        return name == "value" || name == "wf" || name == "uiScale";
    }

    // Size, nesting depth and attributes in one element, in that order. The limits are inclusive:
    // the tables accept 4 levels and 8 attributes and refuse 5 and 9.
    const keloecho::XmlRules kRules { 4096, 4, 8, numeric };

    // The text is a std::string and not a pointer, so that a case can contain a zero byte.
    struct Case
    {
        const char* what;
        std::string text;
        bool accepted;
    };

    // Uses EXPECT, so a wrong verdict doesn't hide the ones after it, and prints the text because
    // the description alone may not show the cause.
    void expectVerdicts (const std::vector<Case>& cases)
    {
        for (const auto& c : cases)
            EXPECT_EQ (isStrictlyValidXml (c.text, kRules), c.accepted) << c.what << ": " << c.text;
    }

    // Builds depth elements inside one another, the root counted: nested (2) gives
    // "<e><e></e></e>".
    std::string nested (int depth)
    {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    }
} // namespace

// The inputs that hung the framework's parser, made it read past its input, overflowed its
// number conversion or changed meaning through a save and restore.
TEST (StrictXmlValidator, RejectsEveryKnownBreakingInput)
{
    // The length 11 keeps the zero byte and the 0xFF in the text; built from the bare literal, the
    // string would stop after nine characters. C0 B2 and C0 BC are two-byte spellings of "2" and
    // "<", so a lenient decoder would find characters there that a check of the bytes misses.
    expectVerdicts ({
        { "processing instruction inside an element", "<a><?x?>b</a>", false },
        { "processing instruction among children", "<a><?x?><b/></a>", false },
        { "unterminated hex reference at the end", "<a>&#x", false },
        { "unterminated hex reference then NUL and 0xFF", std::string ("<p n=\"&#x\0\xFF", 11), false },
        { "0xFF after a start tag", "<o>\xFF", false },
        { "exponent past any number", "<VALUES wf=\"1e9999999999\"/>", false },
        { "exponent past any number in the state", "<S uiScale=\"1e9999999999\"/>", false },
        { "duplicate attribute", "<PARAM id=\"bass\" value=\"1\" value=\"9\"/>", false },
        { "overlong UTF-8 in an element name", "<\xC0\xB2x/>", false },
        { "overlong UTF-8 in an attribute value", "<a b=\"\xC0\xBC\"/>", false },
    });
}

TEST (StrictXmlValidator, AcceptsWhatTheFrameworkWritesAndPlainHandEdits)
{
    // Guards against rules that are too tight. White space may stand between elements although
    // other text may not, and "<!---->" is a complete, empty comment. The last character of the
    // UTF-8 case is U+10FFFD, close to the top of the range.
    expectVerdicts ({
        { "bare root", "<a/>", true },
        { "declaration, CR LF and indentation",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a version=\"1\">\r\n  <b wf=\"-0.25\"/>\r\n</a>\r\n", true },
        { "declaration in single quotes, lower-case encoding, standalone",
          "<?xml version='1.0' encoding='utf-8' standalone='yes' ?><a/>", true },
        { "comments before, inside and after", "<!-- x --><a><!-- y - z --><b/></a><!---->\n", true },
        { "predefined entities and character references",
          "<a b=\"&amp;&lt;&gt;&quot;&apos;&#233;&#x1F600;&#9;&#13;\" c='\"'/>", true },
        { "UTF-8 of two, three and four bytes", "<a b=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBD\"/>", true },
        { "spaces around equals and before the end", "<a b = \"1\"\t/>", true },
        { "end tag with trailing space", "<a><b></b ></a>", true },
        { "names with digits, dots, dashes and underscores", "<SLOT_A x.y-z_1=\"\"/>", true },
        { "as deep as allowed", nested (4), true },
        { "as many attributes as allowed", "<a a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\"/>", true },
    });
}

TEST (StrictXmlValidator, RejectsMarkupOutsideTheSubset)
{
    // Much of this is legal XML that the subset leaves out: DTDs, CDATA, processing instructions,
    // text content, colons and non-ASCII letters in names. Others step just past a limit: a name
    // of 65 characters, 5 levels, 9 attributes, and 4096 characters of value which the markup
    // around them brings to 4105 bytes.
    expectVerdicts ({
        { "empty", "", false },
        { "white space only", "  \n", false },
        { "DTD", "<!DOCTYPE a [<!ENTITY e \"<b/>\">]><a/>", false },
        { "CDATA", "<a><![CDATA[x]]></a>", false },
        { "processing instruction before the root", "<?php x?><a/>", false },
        { "processing instruction after the root", "<a/><?x?>", false },
        { "declaration not at the start", " <?xml version=\"1.0\"?><a/>", false },
        { "declaration without a version", "<?xml encoding=\"UTF-8\"?><a/>", false },
        { "declaration of another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", false },
        { "declaration out of order", "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>", false },
        { "unterminated declaration", "<?xml version=\"1.0\"", false },
        { "text content", "<a>hello</a>", false },
        { "reference in content", "<a>&amp;</a>", false },
        { "mismatched end tag", "<a></b>", false },
        { "unclosed root", "<a><b/>", false },
        { "two roots", "<a/><b/>", false },
        { "text after the root", "<a/>x", false },
        { "space after the opening bracket", "< a/>", false },
        { "attribute without a value", "<a b/>", false },
        { "unquoted value", "<a b=1/>", false },
        { "unterminated value", "<a b=\"1/>", false },
        { "less-than in a value", "<a b=\"<\"/>", false },
        { "attributes without space between", "<a b=\"1\"c=\"2\"/>", false },
        { "name starting with a digit", "<1a/>", false },
        { "name with a colon", "<a base64:b=\"\"/>", false },
        { "non-ASCII name", "<\xC3\xA9/>", false },
        { "name longer than 64", "<" + std::string (65, 'n') + "/>", false },
        { "deeper than allowed", nested (5), false },
        { "more attributes than allowed", "<a a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\"/>", false },
        { "larger than allowed", "<a b=\"" + std::string (4096, 'x') + "\"/>", false },
        { "double dash inside a comment", "<!-- a -- b --><a/>", false },
        { "comment ending in a dash", "<!-- a ---><a/>", false },
        { "unterminated comment", "<a/><!-- x", false },
    });
}

TEST (StrictXmlValidator, RejectsIncompleteOrUnknownReferences)
{
    // Digits are counted as well as the value: eight decimal digits are refused even though they
    // spell 65, an ordinary letter. Seven are enough for 1114111, which is U+10FFFF and is
    // accepted, while x110000 is one past it. 65534 is U+FFFE, which XML doesn't allow as a
    // character.
    expectVerdicts ({
        { "unknown entity", "<a b=\"&nbsp;\"/>", false },
        { "upper-case entity", "<a b=\"&AMP;\"/>", false },
        { "entity without semicolon", "<a b=\"&amp\"/>", false },
        { "bare ampersand", "<a b=\"&\"/>", false },
        { "reference without digits", "<a b=\"&#;\"/>", false },
        { "hex reference without digits", "<a b=\"&#x;\"/>", false },
        { "reference to NUL", "<a b=\"&#0;\"/>", false },
        { "reference to a control character", "<a b=\"&#x1;\"/>", false },
        { "reference to a surrogate", "<a b=\"&#xD800;\"/>", false },
        { "reference to U+FFFE", "<a b=\"&#65534;\"/>", false },
        { "reference past U+10FFFF", "<a b=\"&#x110000;\"/>", false },
        { "decimal reference of eight digits", "<a b=\"&#00000065;\"/>", false },
        { "hex reference of seven digits", "<a b=\"&#x0000041;\"/>", false },
        { "largest character", "<a b=\"&#1114111;\"/>", true },
    });
}

TEST (StrictXmlValidator, RejectsMalformedUtf8AndNonXmlCharacters)
{
    // The three overlong forms all spell the slash, 0x2F, which fits in one byte. F4 90 80 80
    // would be U+110000, one past the last character. In the case cut by a quote, E2 announces
    // three bytes and the quote stands where the third belongs; it must not be swallowed as part
    // of the character. A byte-order mark is refused although it is well-formed UTF-8.
    expectVerdicts ({
        { "NUL", std::string ("<a b=\"\0\"/>", 9), false },
        { "raw control character", "<a b=\"\x01\"/>", false },
        { "lone continuation byte", "<a b=\"\x80\"/>", false },
        { "lead byte 0xFE", "<a b=\"\xFE\"/>", false },
        { "overlong two-byte slash", "<a b=\"\xC0\xAF\"/>", false },
        { "overlong three-byte form", "<a b=\"\xE0\x80\xAF\"/>", false },
        { "overlong four-byte form", "<a b=\"\xF0\x80\x80\xAF\"/>", false },
        { "encoded surrogate", "<a b=\"\xED\xA0\x80\"/>", false },
        { "past U+10FFFF", "<a b=\"\xF4\x90\x80\x80\"/>", false },
        { "U+FFFF", "<a b=\"\xEF\xBF\xBF\"/>", false },
        { "truncated sequence at the end", "<a/>\xE2\x82", false },
        { "sequence cut by a quote", "<a b=\"\xE2\x82\"/>", false },
        { "byte-order mark", "\xEF\xBB\xBF<a/>", false },
    });
}

TEST (StrictXmlValidator, NumericAttributesHoldPlainNumbersOnly)
{
    struct NumberCase
    {
        const char* text;
        bool plain;
    };
    // Digits are needed on both sides of a dot and after an exponent sign. A plus is accepted in
    // the exponent, as in "1E+5", but not in front of the number. Length counts too: nine whole
    // digits pass and ten don't, which also refuses -2147483648 although it fits an int.
    const NumberCase cases[] {
        { "0", true },
        { "-0.25", true },
        { "364.0", true },
        { "1.0e7", true },
        { "1.234567890123457e-7", true },
        { "-0.00001234567890123457", true },
        { "3.402823466385289e38", true },
        { "1E+5", true },
        { "123456789", true },
        { "", false },
        { "abc", false },
        { "1.5x", false },
        { "nan", false },
        { "-inf", false },
        { " 1", false },
        { "1 ", false },
        { "+1", false },
        { ".5", false },
        { "5.", false },
        { "1e", false },
        { "1e1234", false },
        { "1e9999999999", false },
        { "1234567890", false },   // would overflow the framework's integer reading when negated
        { "-2147483648", false },
        { "0.000000000000000000001", false },
        { "--1", false },
        { "1.2.3", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (isPlainNumber (c.text), c.plain) << c.text;
        // Puts the same text into a numeric and a plain attribute. None of the texts contains
        // markup, so a refusal must come from the number rule for value and not from name.
        const auto document = std::string ("<a value=\"") + c.text + "\" name=\"" + c.text + "\"/>";
        EXPECT_EQ (isStrictlyValidXml (document, kRules), c.plain) << document;
    }
    EXPECT_FALSE (isPlainNumber (std::string (keloecho::kMaxNumberLength + 1, '1')));
    EXPECT_TRUE (isStrictlyValidXml ("<a name=\"1e9999999999\"/>", kRules)) << "only numeric attributes are numbers";
}

// Where the state and preset readers convert to numbers, and where they read text.
TEST (StrictXmlValidator, DocumentRulesAskForNumbersWhereTheReadersConvert)
{
    const auto& rules = keloecho::format::documentRules();
    struct NumberPlace
    {
        const char* what;
        std::string document;   // with X where the value goes
        bool numeric;
    };
    // Where an attribute stands decides as much as its name. master is a number in VALUES under
    // any root, yet plain text in GROUP; a child of SLOT_B is numeric even when its tag is OTHER;
    // slotName stays text beside numeric neighbours.
    const NumberPlace places[] {
        { "state attribute", "<KeloTapeEchoState slot=\"X\"/>", true },
        { "state preference", "<KeloTapeEchoState aged=\"X\"/>", true },
        { "state zoom", "<KeloTapeEchoState uiScale=\"X\"/>", true },
        { "state version", "<KeloTapeEchoState version=\"X\"/>", true },
        { "preset name", "<KeloTapeEchoState presetName=\"X\"/>", false },
        { "unknown state attribute", "<KeloTapeEchoState note=\"X\"/>", false },
        { "parameter value", "<S><KeloTapeEcho><PARAM id=\"bass\" value=\"X\"/></KeloTapeEcho></S>", true },
        { "parameter id", "<S><KeloTapeEcho><PARAM id=\"X\" value=\"1\"/></KeloTapeEcho></S>", false },
        { "memory value", "<S><SLOT_A><VALUES bass=\"X\"/></SLOT_A></S>", true },
        { "memory of another type", "<S><SLOT_B><OTHER bass=\"X\"/></SLOT_B></S>", true },
        { "memory name", "<S><SLOT_A><VALUES slotName=\"X\"/></SLOT_A></S>", false },
        { "preset value", "<KeloTapeEchoPreset version=\"1\"><VALUES wf=\"X\"/></KeloTapeEchoPreset>", true },
        { "preset value under a foreign root", "<Other><VALUES master=\"X\"/></Other>", true },
        { "attribute of a foreign element", "<Other><GROUP master=\"X\"/></Other>", false },
    };

    for (const auto& place : places)
    {
        SCOPED_TRACE (place.what);
        // Replaces the first capital X, so the documents above must not contain one before the
        // place being tested.
        auto with = [&] (const std::string& value)
        {
            auto text = place.document;
            text.replace (text.find ('X'), 1, value);
            return text;
        };
        // A plain number must pass everywhere, since it is acceptable as text too. This shows that
        // the document is valid apart from the value, so a refusal below is due to the number
        // rule.
        EXPECT_TRUE (isStrictlyValidXml (with ("-1.5e-3"), rules));
        EXPECT_EQ (isStrictlyValidXml (with ("abc"), rules), ! place.numeric);
        EXPECT_EQ (isStrictlyValidXml (with ("1e9999999999"), rules), ! place.numeric);
    }
}

TEST (StrictXmlValidator, StateBlobTextIsWhatTheFrameworkWrapperFrames)
{
    using keloecho::format::stateBlobText;
    // Length and text are set independently, so a case can make them disagree. No closing zero is
    // added; cases that need one put it into the text.
    auto blob = [] (juce::int32 length, std::string_view text)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt (length);
        out.write (text.data(), text.size());
        return out.getMemoryBlock();
    };
    // The view points into the block, so it is copied into a string that can outlive it.
    auto textOf = [] (const juce::MemoryBlock& b) { return std::string (stateBlobText (b.getData(), (int) b.getSize())); };

    EXPECT_EQ (textOf (blob (4, std::string ("<a/>\0", 5))), "<a/>");
    // A length below the size of the text wins and cuts the text, leaving broken XML for the
    // validator to refuse.
    EXPECT_EQ (textOf (blob (2, "<a/>")), "<a");
    EXPECT_EQ (textOf (blob (0x7fffffff, std::string ("<a/>\0", 5))), "<a/>") << "a length past the data reads what is there";
    EXPECT_EQ (textOf (blob (9, std::string ("<a/>\0<b/>", 9))), "<a/>") << "text ends at the first zero byte";
    EXPECT_EQ (textOf (blob (0, "<a/>")), "");
    // A negative length gives an empty text; it must not be taken for a huge unsigned one.
    EXPECT_EQ (textOf (blob (-5, "<a/>")), "");
    // Eight header bytes and nothing else: one byte short of the smallest frame, so the length
    // field isn't used.
    EXPECT_EQ (textOf (blob (1, "")), "") << "shorter than nine bytes";

    auto wrongMagic = blob (4, "<a/>");
    // Changes the lowest byte of the magic from 0x56 to 0x57; the rest of the frame stays intact.
    static_cast<char*> (wrongMagic.getData())[0] = 0x57;
    EXPECT_EQ (textOf (wrongMagic), "");
    // The size claims 100 bytes, but a null pointer must give an empty text without being read.
    EXPECT_EQ (stateBlobText (nullptr, 100), "");
}
