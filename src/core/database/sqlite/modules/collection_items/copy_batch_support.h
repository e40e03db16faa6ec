#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_values.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/utils/text.h"

// Small pieces shared by the copy batch actions and the item batch deletion.
namespace shelvora::collection::batch {

// Trimmed, non-blank, first occurrence kept.
inline std::vector<std::string> distinctTexts(const std::vector<std::string>& values) {
    std::vector<std::string> result;
    std::set<std::string> seen;
    for (const auto& value : values) {
        auto text = trim(value);
        if (text.empty() || !seen.insert(text).second) continue;
        result.push_back(std::move(text));
    }
    return result;
}

// A list bound as one JSON array value, read in SQL with json_each(?): any number of ids stays
// one bound value and the SQL text stays fixed.
inline sqlite::Value boundList(const std::vector<std::string>& values) { return Json(values).dump(); }

// The trimmed text of row[key], "" when missing or blank.
inline std::string text(const Json& row, const char* key) {
    return nullableText(row, key).value_or(std::string());
}

// The distinct non-blank values of one key over rows, in first-seen order.
inline std::vector<std::string> distinctValues(const std::vector<Json>& rows, const char* key) {
    std::vector<std::string> values;
    for (const auto& row : rows) values.push_back(text(row, key));
    return distinctTexts(values);
}

// The one value when there is exactly one, else none.
inline std::optional<std::string> single(const std::vector<std::string>& values) {
    if (values.size() == 1) return values.front();
    return std::nullopt;
}

}  // namespace shelvora::collection::batch
