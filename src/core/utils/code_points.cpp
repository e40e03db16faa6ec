#include "core/utils/code_points.h"

#include <unicode/utf8.h>

namespace shelvora {

std::string keepCodePoints(std::string_view text, const std::function<bool(int32_t)>& keep) {
    std::string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (keep(c < 0 ? -1 : c)) result.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return result;
}

}  // namespace shelvora
