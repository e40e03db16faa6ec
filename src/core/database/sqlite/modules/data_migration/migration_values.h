#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Value readers, the canonical JSON text and the fixed column lists that the data transfer store's
// runs, export, merge and file steps share.
namespace shelvora {
class Clock;
}

namespace shelvora::data_migration {

using Json = nlohmann::ordered_json;

// A value's text parsed as a whole decimal integer; 0 when absent or not an integer ("12.5", "abc").
long long migrationInt(const Json& value);
// Whether the text is a decimal integer that fits a 64-bit number ("-" allowed, no blanks).
bool isMigrationIntegerText(const std::string& text);
// A value's trimmed text; nothing when absent, null or blank.
std::optional<std::string> migrationNullable(const Json& value);
// A stored text decoded as JSON; the fallback when absent, blank or not JSON.
Json migrationJsonMapOrList(const Json& value, const Json& fallback);
// The same, but only a JSON object counts; anything else gives an empty object.
Json migrationJsonMap(const Json& value);
// The text form of map[key] (numbers as JSON writes them), empty when absent or null.
std::string migrationText(const Json& map, std::string_view key);

// The one text that chunk checksums are taken over, in both directions: compact JSON, members in
// their order, UTF-8 written as it is. Encoding what a peer decoded gives the text it hashed.
// Throws nlohmann's type_error for a value JSON cannot carry (invalid UTF-8).
std::string canonicalJsonText(const Json& value);
// Lower-case hexadecimal SHA-256 of the canonical text of the records.
std::string recordsChecksum(const Json& records);
// Lower-case hexadecimal SHA-256 of the text's UTF-8 bytes (source keys are stored only so).
std::string migrationHash(std::string_view text);
// Whether two hexadecimal digests are equal, ignoring letter case.
bool sameChecksum(std::string_view a, std::string_view b);

// Columns whose name looks like a secret (password, tokens, keys): never sent, never written.
bool isSecretLikeColumn(std::string_view column);
void removeSecretLikeColumns(Json& record);

// Columns that hold a local account number, translated to the account's UUID and back, by export
// and merge alike.
const std::vector<std::string>& actorColumns();
bool isActorColumn(std::string_view column);

// The tables whose rows name a transferable file, with the file and key columns, by table name.
struct TransferredFileColumn {
    const char* table;
    const char* fileColumn;
    const char* keyColumn;
};
const std::vector<TransferredFileColumn>& transferredFileColumns();
const TransferredFileColumn* transferredFileColumn(std::string_view table);

// The stores' timestamp form of the clock's now.
std::string migrationNow(const Clock& clock);

// Throws StateError naming the table and the record's key when a value of the exported record is
// one JSON cannot carry (a BLOB, text that is not UTF-8); the value itself is never altered.
void requireTransferable(const Json& record, std::string_view table, std::string_view key);

}  // namespace shelvora::data_migration
