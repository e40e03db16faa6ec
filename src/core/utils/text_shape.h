#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Linear checks of the shapes stored and typed texts take (digits, ISO dates, e-mail addresses,
// keys). They never recurse per character, so a pasted 32,767-character cell costs one pass.
namespace shelvora::text_shape {

bool isAsciiDigit(char c);
bool isAsciiAlnum(char c);
// Decimal digits only, between `minCount` and `maxCount` of them.
bool isDigits(std::string_view text, std::size_t minCount = 1, std::size_t maxCount = std::string_view::npos);
// A sign or none, then 1 to `maxDigits` digits.
bool isSignedDigits(std::string_view text, std::size_t maxDigits);
// "YYYY-MM-DD" (digits and dashes in place; the date itself is not checked).
bool isIsoDateShape(std::string_view text);
// "#" and six hexadecimal digits of either case.
bool isHexColor(std::string_view text);
// Letters, digits and underscores, at least one.
bool isWordKey(std::string_view text);
// A column or key name: an ASCII letter, then letters, digits and underscores, at most
// `maxLength` in all.
bool isAsciiName(std::string_view text, std::size_t maxLength);
// "HH:MM" on a 24-hour clock, 00:00 to 23:59.
bool isClockTime(std::string_view text);
// Exactly `count` hexadecimal digits of either case.
bool isHexDigits(std::string_view text, std::size_t count);
// local@domain.tld: exactly one "@", something before it, a dot inside the domain, no white space,
// no control character and none of `forbidden`.
bool isEmailShape(std::string_view text, std::string_view forbidden = {});
// Every run of at least `minRun` characters from `blanks` replaced by one space.
std::string collapseBlanks(std::string_view text, std::string_view blanks = " \t\n\r\f\v", std::size_t minRun = 1);
// Whether `needle` (ASCII) occurs in `text` ignoring ASCII letter case.
bool containsAsciiNoCase(std::string_view text, std::string_view needle);

// The lower-case extension a file name or address names: the whole text when it is one
// (".pdf", "pdf"), else the first ".ext" ending the text or followed by "?"; 1 to 12 letters or
// digits. Empty when there is none.
std::string fileExtensionOf(std::string_view text);

// A value as a message may echo it: at most `maxCharacters` characters (never cut inside a
// UTF-8 sequence), "..." marking a cut, so a megabyte of input never comes back to its sender.
std::string echoedValue(std::string_view value, std::size_t maxCharacters = 80);

// Length caps every service checks before any other work on a text it takes.
inline constexpr std::size_t kMaxNameLength = 255;       // names, identifiers, keys, numbers
inline constexpr std::size_t kMaxEmailLength = 320;
inline constexpr std::size_t kMaxAddressLength = 2048;    // web addresses
inline constexpr std::size_t kMaxLongTextLength = 20000;  // notes, descriptions, template bodies

// Whether `text` has more than `maxCharacters` characters (UTF-8 code points).
bool longerThan(std::string_view text, std::size_t maxCharacters);

}  // namespace shelvora::text_shape
