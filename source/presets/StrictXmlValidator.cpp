/*
 * Accepts a text only if it keeps to a small, strict subset of XML: elements, quoted attributes
 * and comments, with no text content, CDATA or DTD. isStrictlyValidXml checks size and UTF-8
 * first, and StructureCheck relies on that when it reads the markup byte by byte. Its methods
 * share one position that moves forward through the text, and a broken rule ends the whole check,
 * so nothing has to back up. Names and values are views into the text and are not copied.
 */
#include "StrictXmlValidator.h"

#include <array>
#include <cstdint>

namespace keloecho
{
namespace
{
    constexpr int kDepthLimit = 32;
    constexpr std::size_t kMaxNameLength = 64;

    bool isXmlCharacter (std::uint32_t c) noexcept
    {
        // Leaves out NUL and most other control characters, surrogates, U+FFFE and U+FFFF. peek()
        // depends on the missing NUL: its '\0' can then only mean the end of the text.
        return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
               || (c >= 0x10000 && c <= 0x10FFFF);
    }

    bool isContinuation (unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

    // Every byte sequence must be the shortest UTF-8 form of an XML character.
    bool isWellFormedUtf8 (std::string_view text) noexcept
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (text.data());
        const std::size_t size = text.size();

        for (std::size_t i = 0; i < size;)
        {
            const unsigned char lead = bytes[i];
            std::uint32_t c = 0;
            std::size_t length = 1;
            // Only the second byte ever has a narrower range than 0x80 to 0xBF. After 0xE0 it
            // starts at 0xA0, because E0 80 80 would spell U+0000 in three bytes instead of one.
            unsigned char secondMin = 0x80, secondMax = 0xBF;

            if (lead < 0x80)
                c = lead;
            else if (lead >= 0xC2 && lead <= 0xDF)
                length = 2, c = lead & 0x1Fu;
            else if (lead >= 0xE0 && lead <= 0xEF)
            {
                length = 3, c = lead & 0x0Fu;
                if (lead == 0xE0)
                    secondMin = 0xA0;   // overlong below
                else if (lead == 0xED)
                    secondMax = 0x9F;   // surrogates above
            }
            else if (lead >= 0xF0 && lead <= 0xF4)
            {
                length = 4, c = lead & 0x07u;
                if (lead == 0xF0)
                    secondMin = 0x90;   // overlong below
                else if (lead == 0xF4)
                    secondMax = 0x8F;   // past U+10FFFF above
            }
            else
                return false;

            // i is below size here, so the subtraction cannot wrap, and a sequence cut off by the
            // end of the text is refused before its bytes are read.
            if (length > size - i)
                return false;
            for (std::size_t k = 1; k < length; ++k)
            {
                const unsigned char next = bytes[i + k];
                if (! isContinuation (next) || (k == 1 && (next < secondMin || next > secondMax)))
                    return false;
                // Each following byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends
                // as 0x20AC, the euro sign.
                c = (c << 6) | (next & 0x3Fu);
            }

            if (! isXmlCharacter (c))
                return false;
            i += length;
        }
        return true;
    }

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }
    bool isHexDigit (char c) noexcept { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    bool isLetter (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    // Names are ASCII only, which is narrower than XML itself: letters of other scripts and the
    // namespace colon are refused.
    bool isNameStart (char c) noexcept { return isLetter (c) || c == '_'; }
    bool isNameCharacter (char c) noexcept { return isNameStart (c) || isDigit (c) || c == '-' || c == '.'; }
    bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
            if (lower (a[i]) != lower (b[i]))
                return false;
        }
        return true;
    }

    // The structure, on text already known to be well-formed UTF-8: all markup is ASCII,
    // so it is read byte by byte.
    class StructureCheck
    {
    public:
        StructureCheck (std::string_view textToCheck, const XmlRules& rulesToApply)
            : text (textToCheck), rules (rulesToApply)
        {
        }

        bool isValidDocument()
        {
            // A declaration counts only at the very first byte. After leading white space it would
            // reach startTag, where '?' cannot start a name.
            if (startsWith ("<?xml") && ! declaration())
                return false;
            if (! miscellany() || ! element() || ! miscellany())
                return false;
            // Catches leftovers such as a second root element, at which miscellany() stops without
            // failing.
            return position == text.size();
        }

    private:
        std::string_view text;
        const XmlRules& rules;
        // Must never pass text.size(): substr would throw there, and inside these noexcept methods
        // that would end the program. Code that moves it forward has first matched or found the
        // characters it steps over.
        std::size_t position = 0;

        bool atEnd() const noexcept { return position >= text.size(); }
        char peek (std::size_t ahead = 0) const noexcept
        {
            return position + ahead < text.size() ? text[position + ahead] : '\0';
        }
        bool startsWith (std::string_view prefix) const noexcept
        {
            return text.substr (position, prefix.size()) == prefix;
        }
        bool skip (std::string_view prefix) noexcept
        {
            if (! startsWith (prefix))
                return false;
            position += prefix.size();
            return true;
        }

        bool skipSpace() noexcept
        {
            const auto start = position;
            while (! atEnd() && isSpace (peek()))
                ++position;
            return position > start;
        }

        std::string_view name() noexcept
        {
            const auto start = position;
            // An empty result means failure, for a bad first character as well as for a name
            // longer than kMaxNameLength. Callers test for it or compare it with a name that is
            // not empty.
            if (! isNameStart (peek()))
                return {};
            while (! atEnd() && isNameCharacter (peek()))
                ++position;
            if (position - start > kMaxNameLength)
                return {};
            return text.substr (start, position - start);
        }

        // White space and comments, before and after the root element.
        bool miscellany()
        {
            for (;;)
            {
                skipSpace();
                if (! startsWith ("<!--"))
                    return true;
                if (! comment())
                    return false;
            }
        }

        // "--" may only close the comment.
        bool comment()
        {
            // The caller has matched the four opening characters. Searching from behind them keeps
            // their own dashes from closing the comment, and the first "--" found must be followed
            // by '>', so an ending with three dashes is refused.
            position += 4;
            const auto dashes = text.find ("--", position);
            if (dashes == std::string_view::npos || dashes + 2 >= text.size() || text[dashes + 2] != '>')
                return false;
            position = dashes + 3;
            return true;
        }

        bool equalsSign()
        {
            skipSpace();
            if (! skip ("="))
                return false;
            skipSpace();
            return true;
        }

        // A quoted value without markup; value is the text between the quotes.
        bool quotedValue (std::string_view& value)
        {
            const char quote = peek();
            if (quote != '"' && quote != '\'')
                return false;
            ++position;
            const auto start = position;
            for (;;)
            {
                if (atEnd())
                    return false;
                const char c = peek();
                if (c == quote)
                    break;
                if (c == '<')
                    return false;
                if (c == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                    ++position;
            }
            // Entities stay undecoded in the view, so a number spelled with character references
            // fails isPlainNumber.
            value = text.substr (start, position - start);
            ++position;
            return true;
        }

        // name = "value", in either quotes.
        bool attribute (std::string_view& attributeName, std::string_view& value)
        {
            attributeName = name();
            return ! attributeName.empty() && equalsSign() && quotedValue (value);
        }

        bool reference()
        {
            for (const std::string_view entity : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
                if (skip (entity))
                    return true;

            if (! skip ("&#"))
                return false;
            const bool hex = skip ("x");
            // The limits keep code well within 32 bits: six hex digits reach 0xFFFFFF and seven
            // decimal ones 9999999, both enough for the last code point, 0x10FFFF.
            const std::size_t maxDigits = hex ? 6 : 7;
            std::uint32_t code = 0;
            std::size_t digits = 0;
            while (! atEnd() && (hex ? isHexDigit (peek()) : isDigit (peek())))
            {
                if (++digits > maxDigits)
                    return false;
                const char c = peek();
                // Setting bit 0x20 turns an upper case letter into its lower case form, so 'F' and
                // 'f' both give 15.
                const std::uint32_t digit = isDigit (c) ? (std::uint32_t) (c - '0')
                                                        : (std::uint32_t) ((c | 0x20) - 'a' + 10);
                code = code * (hex ? 16u : 10u) + digit;
                ++position;
            }
            // The UTF-8 check saw only the ASCII spelling of the reference, so the character it
            // stands for is tested here; code 0 is refused.
            return digits > 0 && skip (";") && isXmlCharacter (code);
        }

        bool declaration()
        {
            // The caller has matched the five characters stepped over. The white space required
            // below then refuses a longer target name that merely begins with them.
            position += 5;
            bool sawVersion = false, sawEncoding = false, sawStandalone = false;
            for (;;)
            {
                const bool spaced = skipSpace();
                if (skip ("?>"))
                    return sawVersion;
                if (! spaced)
                    return false;

                std::string_view pseudoAttribute, value;
                if (! attribute (pseudoAttribute, value))
                    return false;

                // The flags enforce the order version, encoding, standalone, and since each branch
                // needs its own flag unset, no entry can appear twice.
                if (pseudoAttribute == "version" && ! sawVersion && ! sawEncoding && ! sawStandalone)
                {
                    if (value.size() < 3 || value.substr (0, 2) != "1.")
                        return false;
                    for (auto c : value.substr (2))
                        if (! isDigit (c))
                            return false;
                    sawVersion = true;
                }
                else if (pseudoAttribute == "encoding" && sawVersion && ! sawEncoding && ! sawStandalone)
                {
                    // The bytes have already been checked as UTF-8, so a declaration of another
                    // encoding would contradict them. Case is ignored, so "utf-8" passes too.
                    if (! equalsIgnoringAsciiCase (value, "UTF-8"))
                        return false;
                    sawEncoding = true;
                }
                else if (pseudoAttribute == "standalone" && sawVersion && ! sawStandalone)
                {
                    if (value != "yes" && value != "no")
                        return false;
                    sawStandalone = true;
                }
                else
                    return false;
            }
        }

        // A start tag with its attributes; sets isEmpty for "/>".
        bool startTag (std::string_view parent, std::string_view& tagName, bool& isEmpty)
        {
            if (! skip ("<"))
                return false;
            tagName = name();
            if (tagName.empty())
                return false;

            // Holds the attribute names met so far in this tag. maxAttributes is capped at its
            // size, so the write further down stays inside it.
            std::array<std::string_view, 64> seen {};
            const auto maxAttributes = (std::size_t) rules.maxAttributes < seen.size() ? (std::size_t) rules.maxAttributes
                                                                                        : seen.size();
            std::size_t numAttributes = 0;
            for (;;)
            {
                const bool spaced = skipSpace();
                isEmpty = skip ("/>");
                if (isEmpty || skip (">"))
                    return true;
                // White space is required before an attribute but not before the end of the tag,
                // so b="1"c="2" is refused.
                if (! spaced)
                    return false;

                std::string_view attributeName, value;
                if (! attribute (attributeName, value))
                    return false;

                for (std::size_t i = 0; i < numAttributes; ++i)
                    if (seen[i] == attributeName)
                        return false;
                if (numAttributes == maxAttributes)
                    return false;
                seen[numAttributes++] = attributeName;

                // A null callback means that no attribute has to be numeric. For the root element
                // the parent passed in is empty.
                if (rules.isNumericAttribute != nullptr && rules.isNumericAttribute (tagName, parent, attributeName)
                    && ! isPlainNumber (value))
                    return false;
            }
        }

        // The root element and everything inside it, without recursion.
        bool element()
        {
            // A fixed stack of the names still open, innermost last, against which end tags are
            // matched. It takes the place of recursion, so nesting in the input cannot use up the
            // call stack.
            std::array<std::string_view, kDepthLimit> open {};
            const auto maxDepth = rules.maxDepth < kDepthLimit ? rules.maxDepth : kDepthLimit;
            int depth = 0;

            for (;;)
            {
                std::string_view tagName;
                bool isEmpty = false;
                const auto parent = depth > 0 ? open[(std::size_t) (depth - 1)] : std::string_view();
                if (! startTag (parent, tagName, isEmpty))
                    return false;

                if (! isEmpty)
                {
                    // Only an element that stays open uses a level. With a limit of 2, a
                    // self-closing tag inside two open elements passes, but one with a separate
                    // end tag is refused.
                    if (depth == maxDepth)
                        return false;
                    open[(std::size_t) depth++] = tagName;
                }

                // Content up to the next start tag, or the end of the root.
                for (;;)
                {
                    if (depth == 0)
                        return true;

                    skipSpace();
                    if (startsWith ("<!--"))
                    {
                        if (! comment())
                            return false;
                    }
                    else if (skip ("</"))
                    {
                        // depth is at least 1 here, since 0 has returned above, so the index is
                        // valid. An unreadable name comes back empty and matches no open element.
                        if (name() != open[(std::size_t) (depth - 1)])
                            return false;
                        skipSpace();
                        if (! skip (">"))
                            return false;
                        --depth;
                    }
                    else if (peek() == '<' && isNameStart (peek (1)))
                        break;
                    else
                        return false;   // text, a processing instruction, a DTD or CDATA
                }
            }
        }
    };
} // namespace

// Accepts an optional minus and 1 to 9 digits, then optionally a point with 1 to 20 digits and an
// exponent with 1 to 3. So "-0.5e-3" passes, while ".5", "5.", "+1", "nan" and "inf" do not.
bool isPlainNumber (std::string_view text) noexcept
{
    if (text.empty() || text.size() > kMaxNumberLength)
        return false;

    std::size_t i = 0;
    // Consumes the whole run of digits and then judges its length, so ten digits before the point
    // fail instead of leaving one behind for the next step.
    auto digits = [&] (std::size_t maxCount)
    {
        const auto start = i;
        while (i < text.size() && isDigit (text[i]))
            ++i;
        return i > start && i - start <= maxCount;
    };

    if (text[i] == '-')
        ++i;
    if (! digits (9))
        return false;
    if (i < text.size() && text[i] == '.')
    {
        ++i;
        if (! digits (20))
            return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (! digits (3))
            return false;
    }
    return i == text.size();
}

bool isStrictlyValidXml (std::string_view text, const XmlRules& rules)
{
    // The size test comes before the scan, so an oversized text is refused without being read, and
    // UTF-8 must be settled before StructureCheck, which assumes it.
    if (text.empty() || text.size() > rules.maxBytes || ! isWellFormedUtf8 (text))
        return false;
    return StructureCheck (text, rules).isValidDocument();
}
} // namespace keloecho
