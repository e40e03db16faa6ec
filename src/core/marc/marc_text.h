#pragma once

#include <string>
#include <string_view>

namespace shelvora {

// Byte and text helpers of the MARC reader (ICU's UTF-8 macros underneath).
void appendUtf8(std::string& out, char32_t codePoint);
// Well-formed UTF-8 only: no overlong forms, surrogates or code points above U+10FFFF.
bool isStrictUtf8(std::string_view bytes);
// Bytes read as ISO 8859-1 characters, written as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

}  // namespace shelvora
