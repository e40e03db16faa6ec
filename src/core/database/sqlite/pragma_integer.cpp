#include "core/database/sqlite/pragma_integer.h"

#include <charconv>
#include <string>
#include <variant>

namespace shelvora::sqlite {

std::int64_t pragmaInteger(Connection& db, std::string_view pragma) {
    const auto value = db.queryValue("PRAGMA " + std::string(pragma));
    if (!value) return 0;
    if (const auto* number = std::get_if<std::int64_t>(&value->storage())) return *number;
    if (const auto* text = std::get_if<std::string>(&value->storage())) {
        std::int64_t number = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
        if (error == std::errc() && end == text->data() + text->size()) return number;
    }
    return 0;
}

}  // namespace shelvora::sqlite
