#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/legacy_migration/legacy_migration_models.h"

namespace shelvora::sqlite {
class Connection;
class Statement;
}  // namespace shelvora::sqlite

// The readers every step that reads the previous program's tables shares: the analysis, the
// converters, the transformation and the remap source reading. They read legacy values (which
// may be anything: blanks written as "null", numbers as text, broken UTF-8, huge cells) without
// ever throwing on a bad value, and page through legacy tables by rowid on the read-only
// connection to the working copy. None of them writes.
namespace shelvora::legacy_migration {

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256Hex(std::string_view bytes);

// A table or column name between double quotes, inner double quotes doubled.
std::string quoteIdentifier(std::string_view name);

// --- Values ---------------------------------------------------------------------------------------

// The trimmed string form of a value; null, blank and "null" in any letter case give the fallback.
// A cell too large to read (see LegacyPagedReader) gives the fallback too.
std::string legacyText(const Json& value, std::string_view fallback = "");
std::optional<std::string> legacyNullableText(const Json& value);
// The text lower-cased, white-space runs made one blank, trimmed: names compared as the same
// by a librarian compare equal.
std::string legacyLookupKey(const Json& value);
// The digits and "-" of the text as an integer; 0 when that does not parse or overflows.
std::int64_t legacyInt(const Json& value);
// The digits and "+" of the text.
std::string legacyDigits(const Json& value);
// The digits, "." and "-" of the text (thousands commas removed) as a number; 0 when unreadable.
double legacyDecimal(const Json& value);
// A trimmed text that is an optional sign and digits only, as an integer; nothing otherwise
// (overflow included).
std::optional<std::int64_t> parseLegacyInteger(std::string_view text);
// A map's string-keyed copy, or the JSON object a non-blank text holds; else an empty map.
Json legacyJsonMap(const Json& value);
// The map elements of a list; else an empty list.
Json legacyMapRows(const Json& value);
// The row without the columns that may hold secrets or pictures.
Json legacySafeRaw(const Json& row);
// Appends the compact JSON text of legacySafeRaw(row) without copying the row first.
void appendLegacySafeRaw(std::string& out, const Json& row);
bool isSensitiveLegacyColumn(std::string_view column);

// Whether the value stands for a cell that was too large to read.
bool isOversizedLegacyCell(const Json& value);
Json oversizedLegacyCell(std::int64_t bytes);

// The first decimal number in the text ("Rs. 1,250.50", "500 taka", ".75") in minor units, read
// exactly in decimal and rounded half away from zero; nothing when the text holds no number or one
// of more than 15 integer digits.
std::optional<long long> legacyMinorUnits(const Json& value);

// The legacy currency code in upper case when it is three letters, else the organization's.
std::string legacyCurrency(const Json& value, std::string_view organizationCurrency);

// --- Dates and codes --------------------------------------------------------------------------------

// "YYYY-MM-DD" of a legacy date written year first (2019-12-31, 2019/1/5) or with the year last,
// always read day first (31/12/2019, 31.12.2019); whatever follows is ignored. Nothing for any
// other text, a day that does not exist or one outside the stored dates' window (no reliable date).
std::optional<std::string> legacyDate(const Json& value);
std::optional<std::string> legacyValidDate(std::string_view year, std::string_view month, std::string_view day);
// The circulation store's time of a legacy day (legacyDate) on the wall clock of the zone: the start
// of the day, or with `endOfDay` its last millisecond (a loan due that day is due today all day and
// overdue only after it). An unknown zone is UTC. Nothing when the value is no legacy date.
std::optional<std::string> legacyDayTime(const Json& value, std::string_view zoneId, bool endOfDay);
// Milliseconds since the epoch at which the legacy day starts in the zone (a member's registration).
std::optional<std::int64_t> legacyDayStartMilliseconds(const Json& value, std::string_view zoneId);
// The UTC ISO stamp at which the legacy day starts in the zone (a bare day among stamps).
std::optional<std::string> legacyDayStartStamp(const Json& value, std::string_view zoneId);
// A message's details naming the column and the legacy value that gave no reliable date.
Json legacyDateDetails(std::string_view column, const Json& value);

// A short upper-case code: runs of anything but A-Z and 0-9 made "_", one leading and trailing
// "_" removed, at most 40 characters; the fallback unchanged when nothing is left.
std::string legacyCode(const Json& value, std::string_view fallback);
// At most `limit` bytes of the text, never splitting a UTF-8 sequence.
std::string legacyCutUtf8(std::string text, std::size_t limit);

// --- Rows, ids and bundle rows ------------------------------------------------------------------------

inline constexpr const char* kLegacyRowIdColumn = "__legacy_rowid__";

// The row's key: its rowid, else its "id", else its first column, else a number unique to this
// process run.
std::string legacyRowKey(const Json& row);

// "lm_" and 28 hexadecimal characters of SHA-256 over fingerprint, namespace and key.
std::string legacyId(std::string_view sourceFingerprint, std::string_view ns, std::string_view key);

Json legacyMappingRow(const LegacyMigrationSession& session, const std::string& sourceTable,
                      const std::string& sourceKey, const std::string& targetTable, const std::string& targetId,
                      const Json& metadata = Json::object(), const std::string& status = "migrated");
Json legacySourceRecordRow(const LegacyMigrationSession& session, const std::string& table, const Json& row);
Json legacyMessageRow(const LegacyMigrationSession& session, const std::string& code, const std::string& message,
                      const Json& details = Json::object(), const std::optional<std::string>& sourceKey = std::nullopt,
                      const std::optional<std::string>& sourceTable = std::nullopt);

// --- Reading legacy tables --------------------------------------------------------------------------

// The rows of one legacy table in rowid order, one page in memory at a time, each with its rowid
// under kLegacyRowIdColumn. Pages are rowid ranges (never offsets), so a page costs one range scan.
// A cell longer than `maxCellBytes` is not read: it comes back as the oversized marker. Text that
// is not valid UTF-8 comes back with U+FFFD in place of each bad sequence and is counted.
// A table the session does not list is empty. A table without rowid, or one whose rowids do not
// advance, fails with a clear sentence (std::runtime_error) rather than reading forever.
class LegacyPagedReader {
public:
    static constexpr std::int64_t kDefaultMaxCellBytes = 80ll * 1024 * 1024;

    // With a tally, the reader leaves there, under its table, the most replaced cells any one read
    // of that table met (a table read twice counts its cells once).
    LegacyPagedReader(sqlite::Connection& connection, const LegacyMigrationSession& session, std::string table,
                      int pageSize, std::int64_t maxCellBytes = kDefaultMaxCellBytes,
                      std::map<std::string, std::int64_t>* replacedTally = nullptr);
    ~LegacyPagedReader();
    LegacyPagedReader(const LegacyPagedReader&) = delete;
    LegacyPagedReader& operator=(const LegacyPagedReader&) = delete;

    // The next row, or nothing at the end.
    std::optional<Json> next();
    // Text cells that held invalid UTF-8 so far.
    std::int64_t replacedTextCells() const { return _replacedTextCells; }
    // Cells left unread for their size so far.
    std::int64_t oversizedCells() const { return _oversizedCells; }
    const std::string& table() const { return _table; }

private:
    bool readPage();

    sqlite::Connection& _connection;
    std::string _table;
    std::vector<std::string> _columns;
    std::string _sql;
    std::unique_ptr<sqlite::Statement> _statement;
    int _pageSize;
    std::int64_t _maxCellBytes;
    std::int64_t _lastRowId = 0;
    bool _finished = false;
    std::vector<Json> _page;
    std::size_t _position = 0;
    std::int64_t _replacedTextCells = 0;
    std::int64_t _oversizedCells = 0;
    std::map<std::string, std::int64_t>* _replacedTally = nullptr;
};

// One row of a legacy table found by its rowid (with the rowid under kLegacyRowIdColumn), read the
// way LegacyPagedReader reads rows; the statement stays prepared for the next lookup. A table the
// session does not list, or one without rowid, finds nothing.
class LegacyRowByIdReader {
public:
    LegacyRowByIdReader(sqlite::Connection& connection, const LegacyMigrationSession& session, const std::string& table,
                        std::int64_t maxCellBytes = LegacyPagedReader::kDefaultMaxCellBytes);
    ~LegacyRowByIdReader();
    LegacyRowByIdReader(const LegacyRowByIdReader&) = delete;
    LegacyRowByIdReader& operator=(const LegacyRowByIdReader&) = delete;

    std::optional<Json> read(std::int64_t rowId);

private:
    std::vector<std::string> _columns;
    std::unique_ptr<sqlite::Statement> _statement;
    std::int64_t _maxCellBytes;
};

// A cell value as JSON, with invalid UTF-8 replaced (counted in `replaced`).
Json legacyCellJson(const sqlite::Statement& statement, int column, std::int64_t* replaced = nullptr);

// The distinct values of the first candidate column the table has, as texts (the fallback for a
// blank value), read one at a time; empty when the table has none of the columns.
class LegacyDistinctValues {
public:
    LegacyDistinctValues(sqlite::Connection& connection, const LegacyMigrationSession& session,
                         const std::string& table, const std::vector<std::string>& candidateColumns,
                         std::string fallback);
    ~LegacyDistinctValues();
    LegacyDistinctValues(const LegacyDistinctValues&) = delete;
    LegacyDistinctValues& operator=(const LegacyDistinctValues&) = delete;

    std::optional<std::string> next();

private:
    std::unique_ptr<sqlite::Statement> _statement;
    std::string _fallback;
};

// One additional field of a legacy category: the column "addInfo<order>" holds its value.
struct LegacyFieldDefinition {
    int order = 0;
    std::string key;    // "legacy_" and a code of the label, unique within its category
    std::string label;
};

// The field definitions of each category (by lookup key, in first-seen order), sorted by order.
using LegacyFieldDefinitions = std::vector<std::pair<std::string, std::vector<LegacyFieldDefinition>>>;

// The definitions held in a category table's caption column ("1:Publisher$2-Place"): pieces that do
// not read as "<order><separator><label>", or whose order is outside 1..maxOrder, are skipped.
LegacyFieldDefinitions readLegacyFieldDefinitions(sqlite::Connection& connection,
                                                  const LegacyMigrationSession& session, const std::string& table,
                                                  const std::vector<std::string>& categoryColumns, int maxOrder);
// The definitions of one caption text (exposed for the converters' own checks).
std::vector<LegacyFieldDefinition> parseLegacyCaption(std::string_view caption, int maxOrder);

}  // namespace shelvora::legacy_migration
