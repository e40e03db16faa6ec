#include "core/database/sqlite/modules/print_labels/print_label_values.h"

#include <charconv>
#include <set>

#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/clock.h"
#include "core/utils/id_micros.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora::print_labels {

namespace {

bool isTrueText(const std::string& text) {
    const std::string lower = toLowerAscii(text);
    return lower == "true";
}

Json decodeOr(const Json& value, const char* empty) {
    if (value.is_object() || value.is_array()) return value;
    const std::string text = value.is_null() ? std::string(empty) : value.is_string() ? value.get<std::string>() : value.dump();
    return Json::parse(text, nullptr, false);
}

}  // namespace

std::int64_t nextIdMicros(const SqliteDatabase& database) { return shelvora::nextIdMicros(database.clock().now()); }

std::string newId(const SqliteDatabase& database, std::string_view prefix) {
    return std::string(prefix) + std::to_string(nextIdMicros(database));
}

std::string nowStamp(const SqliteDatabase& database) { return formatUtcIsoTimeMillis(database.clock().now()); }

int flagToInt(const Json& value) {
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_number()) return value.get<double>() != 0 ? 1 : 0;
    if (value.is_string()) return isTrueText(value.get<std::string>()) ? 1 : 0;
    if (value.is_null()) return 0;
    return isTrueText(value.dump()) ? 1 : 0;
}

bool intToFlag(const Json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (value.is_null()) return false;
    const std::string text = toLowerAscii(value.is_string() ? value.get<std::string>() : value.dump());
    return text == "1" || text == "true";
}

Json decodeJsonMap(const Json& value) {
    Json decoded = decodeOr(value, "{}");
    return decoded.is_object() ? decoded : Json::object();
}

Json decodeJsonList(const Json& value) {
    Json decoded = decodeOr(value, "[]");
    return decoded.is_array() ? decoded : Json::array();
}

std::int64_t wholeNumber(const Json& value) {
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (!value.is_string()) return 0;
    const std::string text = trim(value.get<std::string>());
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return number;
}

std::string textOr(const Json& map, std::string_view key, std::string_view fallback) {
    if (!map.is_object()) return std::string(fallback);
    const auto it = map.find(key);
    if (it == map.end() || it->is_null()) return std::string(fallback);
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string textOf(const Json* value, std::string_view fallback) {
    if (!value || value->is_null()) return std::string(fallback);
    return value->is_string() ? value->get<std::string>() : value->dump();
}

const Json* payloadMember(const Json& payload, std::string_view snakeKey, std::string_view camelKey) {
    if (!payload.is_object()) return nullptr;
    for (const auto key : {snakeKey, camelKey}) {
        const auto it = payload.find(key);
        if (it != payload.end() && !it->is_null()) return &*it;
    }
    return nullptr;
}

std::vector<std::string> cleanIds(const Json* ids) {
    std::vector<std::string> cleaned;
    if (!ids || !ids->is_array()) return cleaned;
    std::set<std::string> seen;
    for (const auto& id : *ids) {
        if (id.is_null()) continue;
        std::string text = trim(id.is_string() ? id.get<std::string>() : id.dump());
        if (text.empty() || !seen.insert(text).second) continue;
        cleaned.push_back(std::move(text));
    }
    return cleaned;
}

}  // namespace shelvora::print_labels
