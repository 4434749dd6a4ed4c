#pragma once

#include <cstddef>
#include <string_view>

namespace keloecho
{
// What a document from a host or a file must look like before the framework's XML parser
// may see it: that parser can hang, read past its input or overflow on malformed text.
// The state and preset documents are small and fully known, so the accepted language is a
// strict subset of XML 1.0:
//  - well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF) of XML
//    characters only, and at most maxBytes of it;
//  - an optional XML declaration (UTF-8 only) at the very start, then comments and white space
//    around one root element; no processing instruction, DTD or CDATA section anywhere;
//  - elements with ASCII names, nested at most maxDepth deep, closed by matching end tags,
//    holding only elements, comments and white space (the documents carry no text);
//  - unique attribute names per element, at most maxAttributes of them; every reference
//    complete and either one of the five predefined entities or a valid character;
//  - the values of numeric attributes as plain decimal numbers of bounded length.
struct XmlRules
{
    std::size_t maxBytes = 64 * 1024;
    int maxDepth = 8;
    int maxAttributes = 64;
    // Whether the reader converts an attribute to a number, given its element and the
    // element's parent (empty for the root); no attribute is when null.
    bool (*isNumericAttribute) (std::string_view element, std::string_view parent, std::string_view attribute) = nullptr;
};

// The longest number text a numeric attribute may hold.
inline constexpr std::size_t kMaxNumberLength = 32;

bool isStrictlyValidXml (std::string_view text, const XmlRules& rules);

// A number as the framework writes them: an optional minus, 1 to 9 integer digits, an optional
// fraction of 1 to 20 digits and an optional exponent of 1 to 3 digits ("-0.25", "1.5e-7").
bool isPlainNumber (std::string_view text) noexcept;
} // namespace keloecho
