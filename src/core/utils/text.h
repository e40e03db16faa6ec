#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// Small text helpers shared across the code base (ASCII white space and letter case).
std::string trim(std::string_view text);
// The same trim as a view into `text`.
std::string_view trimView(std::string_view text);
bool isAsciiSpace(char c);
// White space of every script (Unicode White_Space, and the byte order mark), for UTF-8 text:
// the view without it at both ends; an ill-formed sequence ends the trim.
std::string_view trimUnicodeSpace(std::string_view text);
bool isUnicodeSpace(char32_t c);
std::string toLowerAscii(std::string_view text);
std::string toUpperAscii(std::string_view text);
// Letter case of every script (ICU root locale), for UTF-8 text.
std::string toLowerUnicode(std::string_view text);
std::string toUpperUnicode(std::string_view text);
bool isBlank(std::string_view text);
// UTF-8 bytes as text, every malformed sequence replaced by U+FFFD.
std::string decodeUtf8Lossy(std::string_view bytes);
std::vector<std::string> split(std::string_view text, char separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);
// The values trimmed, without empty ones and repeats; the first occurrence keeps its place.
std::vector<std::string> distinctTrimmed(const std::vector<std::string>& values);
bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);

}  // namespace shelvora
