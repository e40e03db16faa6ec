#include "core/database/sqlite/sqlite_text_functions.h"

#include <sqlcipher/sqlite3.h>

#include <string_view>

namespace shelvora::sqlite {

namespace {

std::string_view textArgument(sqlite3_value* value) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The length is read after the text: a number or blob is converted by the call above.
    return text == nullptr ? std::string_view() : std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

void textContains(sqlite3_context* context, int, sqlite3_value** arguments) {
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const std::string_view part = textArgument(arguments[1]);
    const std::string_view text = textArgument(arguments[0]);
    sqlite3_result_int(context, text.find(part) != std::string_view::npos ? 1 : 0);
}

}  // namespace

void registerTextFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "text_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               textContains, nullptr, nullptr, nullptr);
}

}  // namespace shelvora::sqlite
