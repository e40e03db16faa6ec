#include "core/database/sqlite/modules/legacy_migration/legacy_store_values.h"

#include "core/utils/text.h"

namespace shelvora::legacy_store {

sqlite::Value boundValue(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return nullptr;
        case Json::value_t::string:
            return value.get<std::string>();
        case Json::value_t::boolean:
            return value.get<bool>();
        case Json::value_t::number_integer:
            return static_cast<long long>(value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return static_cast<long long>(value.get<std::uint64_t>());
        case Json::value_t::number_float:
            return value.get<double>();
        default:
            return value.dump();
    }
}

std::string trimmedText(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return trim(value.get<std::string>());
    return trim(value.dump());
}

std::string fieldText(const Json& map, std::string_view key) {
    if (!map.is_object()) return {};
    const auto found = map.find(std::string(key));
    return found == map.end() ? std::string() : trimmedText(*found);
}

std::set<std::string> tableColumns(sqlite::Connection& db, const std::string& table) {
    const auto names = db.columnNames(table);
    return {names.begin(), names.end()};
}

long long countOf(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params) {
    const auto row = db.queryOne(sql, params);
    if (!row || row->empty()) return 0;
    const auto& value = row->begin().value();
    return value.is_number() ? value.get<long long>() : 0;
}

Json decodeRun(const sqlite::Row& row) {
    Json run = row;
    for (const char* key : {"source_counts", "migrated_counts", "report"}) {
        const std::string column = std::string(key) + "_json";
        const auto found = row.find(column);
        if (found == row.end() || !found->is_string() || trim(found->get<std::string>()).empty()) continue;
        Json parsed = Json::parse(found->get<std::string>(), nullptr, false);
        if (!parsed.is_discarded()) run[key] = std::move(parsed);
    }
    return run;
}

std::string insertSql(std::string_view verb, const std::string& table, const Json& row) {
    std::string columns;
    std::string marks;
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!columns.empty()) {
            columns += ", ";
            marks += ", ";
        }
        columns += sqlite::quoteIdentifier(it.key());
        marks += "?";
    }
    return std::string(verb) + " INTO " + sqlite::quoteIdentifier(table) + " (" + columns + ") VALUES (" + marks + ")";
}

sqlite::Params rowParams(const Json& row) {
    sqlite::Params params;
    params.reserve(row.size());
    for (const auto& value : row) params.push_back(boundValue(value));
    return params;
}

}  // namespace shelvora::legacy_store
