#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"

// Plain readers of the member store's loosely typed values: submitted field values, JSON columns
// read leniently, display forms and digits. No database work happens here.
namespace shelvora::members {

using Json = nlohmann::ordered_json;

// The display form of a field value: a list joined with ", ", true/false as "Yes"/"No", phone
// parts as "<dialing code> <phone>" (empty without a phone), null as "", anything else its text,
// trimmed.
std::string display(const Json& value);

// A value read as phone parts: an object as it is; text that decodes as a JSON object gives that
// object; anything else {"phone": its text} (null stays null).
Json phoneInput(const Json& value);

// An options list: a list's elements as text, or a JSON list in text; empty texts dropped;
// anything else is no options.
std::vector<std::string> optionList(const Json& value);

// A JSON column read leniently: an object as it is; text that decodes as a JSON object gives that
// object; anything else an empty object.
Json jsonObject(const Json& value);

// "YYYY-MM-DD" naming a day that exists.
bool isInternalDate(std::string_view text);

// The ASCII digits of the text; nothing when none remain or there is no text.
std::optional<std::string> digits(const std::optional<std::string>& text);

// The object entries of a submitted list, copied; anything but a list gives none.
Json fieldValueList(const Json& value);
// The key of one submitted entry: "field_key", else "fieldKey"; "" when neither is text.
std::string fieldKeyOf(const Json& entry);
// The submitted values by field key; a repeated key keeps its last value.
Json valuesByKey(const Json& fieldValues);

// map[key] as text (a number as JSON writes it); nothing when missing or null.
std::optional<std::string> textAt(const Json& map, std::string_view key);
// The same, trimmed; "" when missing.
std::string trimmedAt(const Json& map, std::string_view key);

// The row with its null entries left out (so the table's column defaults apply on insert).
Json withoutNulls(const Json& row);
// Inserts one row whose keys are column names chosen by the member store's own code.
void insertMemberStoreRow(sqlite::Connection& db, std::string_view table, const Json& row,
                          std::string_view verb = "INSERT");
// Sets the given columns of the row with this id.
void updateMemberStoreRow(sqlite::Connection& db, std::string_view table, std::string_view id, const Json& changes);
// The entries of `changes` that would store something other than what the row `stored` holds in
// that column (same type and value as bound). The engine rewrites the index entries and runs the
// "UPDATE OF" triggers of every column an UPDATE names, changed or not.
Json changedMemberColumns(const Json& stored, const Json& changes);

// The comparison form of a unique field value (member_field_values.unique_value): trimmed, lower
// case in every script.
std::string uniqueFieldValue(std::string_view shown);

// A whole number read from the value's decimal text (optional sign, digits, surrounding blanks);
// nothing for anything else (a fraction, a number written with a point, words, null).
std::optional<long long> wholeNumberText(const Json& value);

// "?, ?, ?" for n parameters.
std::string placeholders(std::size_t n);

}  // namespace shelvora::members
