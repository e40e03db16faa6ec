#include "core/utils/xml_text_escape.h"

#include <cstdint>

#include <unicode/utf8.h>

namespace shelvora {

namespace {

bool isXmlDocumentCharacter(UChar32 c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

std::string escapeXmlText(std::string_view text, XmlUnfitCharacters unfit) {
    std::string escaped;
    escaped.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&apos;"; break;
            default: {
                // A well-formed U+FFFD in the text is kept; only malformed bytes are unfit.
                const bool malformed = c == 0xFFFD && (i - start != 3 || bytes[start] != 0xEF);
                if (malformed || !isXmlDocumentCharacter(c)) {
                    if (unfit == XmlUnfitCharacters::Replace) escaped += "\xEF\xBF\xBD";
                } else {
                    escaped.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
                }
            }
        }
    }
    return escaped;
}

}  // namespace shelvora
