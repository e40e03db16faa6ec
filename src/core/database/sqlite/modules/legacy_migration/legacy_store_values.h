#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// Value helpers the legacy publication, clearing and validation share.
namespace shelvora::legacy_store {

using Json = nlohmann::ordered_json;

// A bundle value as a bound parameter: text, integers, reals and null as they are, booleans as
// 1 and 0, lists and maps as compact JSON.
sqlite::Value boundValue(const Json& value);
// The value's text form, trimmed (numbers as JSON writes them); empty for null and absent.
std::string trimmedText(const Json& value);
// map[key] as trimmed text; empty when absent.
std::string fieldText(const Json& map, std::string_view key);

// The table's column names, from PRAGMA table_info.
std::set<std::string> tableColumns(sqlite::Connection& db, const std::string& table);
// The single value of a count query; 0 when it is missing or not a number.
long long countOf(sqlite::Connection& db, const std::string& sql, const sqlite::Params& params = {});

// The run row as a map plus "source_counts", "migrated_counts" and "report" parsed from their
// "_json" columns (left out when empty or not JSON).
Json decodeRun(const sqlite::Row& row);

// "INSERT INTO t (a, b) VALUES (?, ?)" for the row's keys, quoted; `verb` is "INSERT" or
// "INSERT OR IGNORE".
std::string insertSql(std::string_view verb, const std::string& table, const Json& row);
sqlite::Params rowParams(const Json& row);

}  // namespace shelvora::legacy_store
