#include "core/database/legacy_migration/legacy_source_readers.h"

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <unordered_map>
#include <charconv>
#include <chrono>
#include <stdexcept>

#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/members/membership_fee.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/errors.h"
#include "core/utils/checked_time.h"
#include "core/utils/iso_time.h"
#include "core/utils/zone_time.h"
#include "core/utils/sha256_stream.h"
#include "core/utils/text.h"
#include "core/database/legacy_migration/legacy_json_writer.h"

namespace shelvora::legacy_migration {

namespace {

constexpr const char* kOversizedKey = "__legacy_oversized_cell__";
// What a too-large cell is read as: a blob no legacy program writes by chance.
constexpr const char* kOversizedMarkerSql = "x'00FF53484C564F5253495A4544434C'";
const std::string kOversizedMarkerBytes("\x00\xFFSHLVORSIZEDCL", 15);

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

std::string collapseSpaces(std::string_view text) {
    std::string out;
    bool pendingSpace = false;
    std::size_t i = 0;
    while (i < text.size()) {
        // Treat any ASCII space and the common Unicode spaces (via trimUnicodeSpace on one char).
        const unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (i + length > text.size()) length = 1;
        const std::string_view piece = text.substr(i, length);
        if (trimUnicodeSpace(piece).empty()) {
            pendingSpace = true;
        } else {
            if (pendingSpace && !out.empty()) out.push_back(' ');
            pendingSpace = false;
            out.append(piece);
        }
        i += length;
    }
    return out;
}

std::string keepChars(std::string_view text, const std::function<bool(char)>& keep) {
    std::string out;
    for (const char c : text) {
        if (keep(c)) out.push_back(c);
    }
    return out;
}

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

std::string numberText(const Json& value) { return value.dump(); }

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    Sha256Stream stream;
    stream.update(bytes);
    return stream.hexDigest();
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    out.push_back('"');
    return out;
}

std::string legacyText(const Json& value, std::string_view fallback) {
    std::string text;
    if (value.is_null() || isOversizedLegacyCell(value)) {
        return std::string(fallback);
    } else if (value.is_string()) {
        text = std::string(trimUnicodeSpace(trim(value.get_ref<const std::string&>())));
    } else if (value.is_boolean()) {
        text = value.get<bool>() ? "true" : "false";
    } else if (value.is_number()) {
        text = numberText(value);
    } else if (value.is_binary()) {
        const auto& bytes = value.get_binary();
        text = std::string(trimUnicodeSpace(trim(decodeUtf8Lossy(std::string_view(
            reinterpret_cast<const char*>(bytes.data()), bytes.size())))));
    } else {
        text = trim(legacyJsonText(value));
    }
    if (text.empty() || toLowerAscii(text) == "null") return std::string(fallback);
    return text;
}

std::optional<std::string> legacyNullableText(const Json& value) {
    auto text = legacyText(value);
    if (text.empty()) return std::nullopt;
    return text;
}

std::string legacyLookupKey(const Json& value) { return collapseSpaces(toLowerUnicode(legacyText(value))); }

std::optional<std::int64_t> parseLegacyInteger(std::string_view text) {
    const std::string trimmed = trim(text);
    std::string_view digits = trimmed;
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::int64_t result = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return result;
}

std::int64_t legacyInt(const Json& value) {
    const auto kept = keepChars(legacyText(value), [](char c) { return isAsciiDigit(c) || c == '-'; });
    return parseLegacyInteger(kept).value_or(0);
}

std::string legacyDigits(const Json& value) {
    return keepChars(legacyText(value), [](char c) { return isAsciiDigit(c) || c == '+'; });
}

double legacyDecimal(const Json& value) {
    const auto kept = keepChars(legacyText(value), [](char c) { return isAsciiDigit(c) || c == '.' || c == '-'; });
    if (kept.empty()) return 0;
    double result = 0;
    const auto [end, error] = std::from_chars(kept.data(), kept.data() + kept.size(), result);
    if (error != std::errc() || end != kept.data() + kept.size()) return 0;
    return result;
}

Json legacyJsonMap(const Json& value) {
    if (value.is_object()) {
        if (isOversizedLegacyCell(value)) return Json::object();
        return value;
    }
    if (!value.is_string()) return Json::object();
    const auto& text = value.get_ref<const std::string&>();
    // A settings map is small; a huge text is not one.
    if (isBlank(text) || text.size() > 4 * 1024 * 1024) return Json::object();
    Json parsed = Json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return Json::object();
    return parsed;
}

Json legacyMapRows(const Json& value) {
    Json rows = Json::array();
    if (!value.is_array()) return rows;
    for (const auto& element : value) {
        if (element.is_object() && !isOversizedLegacyCell(element)) rows.push_back(element);
    }
    return rows;
}

bool isSensitiveLegacyColumn(std::string_view column) {
    const std::string name = toLowerAscii(column);
    for (const char* word : {"pass", "token", "secret", "license", "image", "photo"}) {
        if (name.find(word) != std::string::npos) return true;
    }
    // "private", any one character or none, "key".
    for (auto at = name.find("private"); at != std::string::npos; at = name.find("private", at + 1)) {
        const auto rest = std::string_view(name).substr(at + 7);
        if (rest.substr(0, 3) == "key") return true;
        if (rest.size() >= 4 && rest[0] != '\n' && rest.substr(1, 3) == "key") return true;
    }
    return false;
}

namespace {

// Every row of a table asks about the same few column names: each name's answer is kept (a
// bounded number of names, so a hostile file with endless columns cannot grow it).
bool isSensitiveLegacyColumnKept(const std::string& column) {
    thread_local std::unordered_map<std::string, bool> answers;
    if (const auto found = answers.find(column); found != answers.end()) return found->second;
    const bool sensitive = isSensitiveLegacyColumn(column);
    if (answers.size() >= 1024) answers.clear();
    answers.emplace(column, sensitive);
    return sensitive;
}

}  // namespace

Json legacySafeRaw(const Json& row) {
    Json safe = Json::object();
    if (!row.is_object()) return safe;
    // The row's names are distinct already: each is appended, not searched for among those before.
    auto& columns = safe.get_ref<Json::object_t&>();
    columns.reserve(row.size());
    for (const auto& [column, value] : row.items()) {
        if (!isSensitiveLegacyColumnKept(column)) columns.Container::emplace_back(column, value);
    }
    return safe;
}

void appendLegacySafeRaw(std::string& out, const Json& row) {
    out.push_back('{');
    if (row.is_object()) {
        bool first = true;
        for (const auto& [column, value] : row.get_ref<const Json::object_t&>()) {
            if (isSensitiveLegacyColumnKept(column)) continue;
            if (!first) out.push_back(',');
            first = false;
            appendLegacyJsonString(out, column);
            out.push_back(':');
            appendLegacyJson(out, value);
        }
    }
    out.push_back('}');
}

bool isOversizedLegacyCell(const Json& value) { return value.is_object() && value.contains(kOversizedKey); }

Json oversizedLegacyCell(std::int64_t bytes) { return Json{{kOversizedKey, bytes}}; }

std::optional<std::string> legacyValidDate(std::string_view year, std::string_view month, std::string_view day) {
    const auto y = parseLegacyInteger(year);
    const auto m = parseLegacyInteger(month);
    const auto d = parseLegacyInteger(day);
    if (!y || !m || !d || *y < 0 || *y > 9999 || *m < 1 || *m > 12 || *d < 1 || *d > 31) return std::nullopt;
    // Placeholders such as 0000-01-01 and 9999-12-31 are no dates a library kept.
    const CalendarDate date{static_cast<int>(*y), static_cast<int>(*m), static_cast<int>(*d)};
    if (!checked_time::checkedDay(date)) return std::nullopt;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year, date.month, date.day);
    return std::string(buffer);
}

std::optional<std::string> legacyDate(const Json& value) {
    const std::string text = legacyText(value);
    if (text.empty()) return std::nullopt;
    const auto digitsAt = [&](std::size_t at, std::size_t minimum, std::size_t maximum) {
        std::size_t count = 0;
        while (at + count < text.size() && count < maximum && isAsciiDigit(text[at + count])) ++count;
        return count >= minimum ? count : 0;
    };
    const auto separatorAt = [&](std::size_t at, bool allowDot) {
        return at < text.size() && (text[at] == '-' || text[at] == '/' || (allowDot && text[at] == '.'));
    };
    // Year first: four digits, "-" or "/", one or two digits, "-" or "/", one or two digits.
    if (digitsAt(0, 4, 4) == 4 && separatorAt(4, false)) {
        const std::size_t monthLength = digitsAt(5, 1, 2);
        if (monthLength > 0 && separatorAt(5 + monthLength, false)) {
            const std::size_t dayAt = 6 + monthLength;
            const std::size_t dayLength = digitsAt(dayAt, 1, 2);
            if (dayLength > 0) {
                return legacyValidDate(std::string_view(text).substr(0, 4),
                                       std::string_view(text).substr(5, monthLength),
                                       std::string_view(text).substr(dayAt, dayLength));
            }
        }
    }
    // Year last, always day first.
    const std::size_t dayLength = digitsAt(0, 1, 2);
    if (dayLength == 0 || !separatorAt(dayLength, true)) return std::nullopt;
    const std::size_t monthAt = dayLength + 1;
    const std::size_t monthLength = digitsAt(monthAt, 1, 2);
    if (monthLength == 0 || !separatorAt(monthAt + monthLength, true)) return std::nullopt;
    const std::size_t yearAt = monthAt + monthLength + 1;
    if (digitsAt(yearAt, 4, 4) != 4) return std::nullopt;
    return legacyValidDate(std::string_view(text).substr(yearAt, 4), std::string_view(text).substr(monthAt, monthLength),
                           std::string_view(text).substr(0, dayLength));
}

std::optional<long long> legacyMinorUnits(const Json& value) {
    const std::string text = legacyText(value);
    std::size_t at = 0;
    while (at < text.size() && !isAsciiDigit(text[at])) ++at;
    if (at == text.size()) return std::nullopt;
    std::size_t start = at;
    // ".75" is three quarters, not 75; the period of an abbreviation ("Rs.500") is not a decimal point.
    const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    const bool leadingPoint =
        at > 0 && text[at - 1] == '.' && (at < 2 || (!isAsciiDigit(text[at - 2]) && !isLetter(text[at - 2])));
    if (leadingPoint) --start;
    const bool negative = start > 0 && text[start - 1] == '-';
    std::string number = leadingPoint ? "0." : "";
    bool seenPoint = leadingPoint;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (isAsciiDigit(c)) {
            number.push_back(c);
        } else if (c == ',' && !seenPoint && at + 1 < text.size() && isAsciiDigit(text[at + 1])) {
            continue;  // thousands separator
        } else if (c == '.' && !seenPoint && at + 1 < text.size() && isAsciiDigit(text[at + 1])) {
            number.push_back('.');
            seenPoint = true;
        } else {
            break;
        }
    }
    try {
        const long long minor = members::feeMinorUnits({Json(number)});
        return negative ? -minor : minor;
    } catch (const StateError&) {
        return std::nullopt;
    }
}

std::string legacyCurrency(const Json& value, std::string_view organizationCurrency) {
    const std::string code = toUpperAscii(legacyText(value));
    const bool letters = code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    return letters ? code : std::string(organizationCurrency);
}

namespace {

// Milliseconds since the epoch at which a legacy day starts in the zone (an unknown zone is UTC),
// or with `endOfDay` at which the next day starts; nothing outside the stored dates' window.
std::optional<std::int64_t> legacyDayBoundary(const Json& value, std::string_view zoneId, bool endOfDay) {
    const auto date = legacyDate(value);
    if (!date) return std::nullopt;
    const auto day = checked_time::parseIsoDay(*date);
    const auto start = day ? checked_time::checkedDay(*day) : std::nullopt;
    if (!start) return std::nullopt;
    // A run converts every date in one zone: it is loaded once per thread, not cloned per date.
    thread_local std::string zoneOf;
    thread_local std::unique_ptr<icu::TimeZone> zone;
    if (!zone || zoneOf != zoneId) {
        zone = zone_time::createZone(zoneId);
        if (!zone) zone = zone_time::createZone("UTC");
        zoneOf = zoneId;
    }
    const auto wallClock = std::chrono::time_point_cast<std::chrono::microseconds>(
        endOfDay ? *start + std::chrono::days(1) : *start);
    const auto instant = zone ? zone_time::instantOfWallClock(*zone, wallClock) : wallClock;
    return std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count();
}

// The instant of a boundary: the day was checked against the window, so the zone's offset moves it
// at most a day past the window's edge (1700-01-01 starts in 1699 in Dhaka), well inside the clock.
std::chrono::system_clock::time_point instantOfBoundary(std::int64_t milliseconds) {
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::milliseconds(milliseconds)));
}

}  // namespace

std::optional<std::string> legacyDayTime(const Json& value, std::string_view zoneId, bool endOfDay) {
    const auto boundary = legacyDayBoundary(value, zoneId, endOfDay);
    if (!boundary) return std::nullopt;
    return collection::circulationTimeText(instantOfBoundary(endOfDay ? *boundary - 1 : *boundary));
}

std::optional<std::string> legacyDayStartStamp(const Json& value, std::string_view zoneId) {
    const auto boundary = legacyDayBoundary(value, zoneId, false);
    if (!boundary) return std::nullopt;
    return formatUtcIsoTimeMillis(instantOfBoundary(*boundary));
}

std::optional<std::int64_t> legacyDayStartMilliseconds(const Json& value, std::string_view zoneId) {
    return legacyDayBoundary(value, zoneId, false);
}

Json legacyDateDetails(std::string_view column, const Json& value) {
    return Json{{"column", std::string(column)}, {"value", legacyCutUtf8(legacyText(value), 64)}};
}

std::string legacyCode(const Json& value, std::string_view fallback) {
    const std::string upper = toUpperUnicode(legacyText(value));
    std::string code;
    bool inRun = false;
    for (const char c : upper) {
        if ((c >= 'A' && c <= 'Z') || isAsciiDigit(c)) {
            code.push_back(c);
            inRun = false;
        } else if (!inRun) {
            code.push_back('_');
            inRun = true;
        }
    }
    if (!code.empty() && code.front() == '_') code.erase(0, 1);
    if (!code.empty() && code.back() == '_') code.pop_back();
    if (code.empty()) return cutUtf8(std::string(fallback), 40);
    return cutUtf8(code, 40);
}

std::string legacyCutUtf8(std::string text, std::size_t limit) { return cutUtf8(std::move(text), limit); }

std::string legacyRowKey(const Json& row) {
    static std::atomic<std::int64_t> counter{0};
    if (row.is_object()) {
        for (const char* column : {kLegacyRowIdColumn, "id"}) {
            const auto found = row.find(column);
            if (found != row.end()) {
                auto text = legacyText(*found);
                if (!text.empty()) return text;
            }
        }
        if (!row.empty()) {
            auto text = legacyText(row.begin().value());
            if (!text.empty()) return text;
        }
    }
    return "row-" + std::to_string(++counter);
}

std::string legacyId(std::string_view sourceFingerprint, std::string_view ns, std::string_view key) {
    // Every row of a run takes several ids: one digest context per thread is set up once and
    // reused, rather than a fresh context and digest lookup per id.
    struct Hasher {
        EVP_MD* digest = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        ~Hasher() {
            EVP_MD_CTX_free(context);
            EVP_MD_free(digest);
        }
    };
    thread_local const Hasher hasher;
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const auto feed = [&](std::string_view part) {
        return EVP_DigestUpdate(hasher.context, part.data(), part.size()) == 1;
    };
    if (!hasher.digest || !hasher.context || EVP_DigestInit_ex2(hasher.context, hasher.digest, nullptr) != 1 ||
        !feed(sourceFingerprint) || !feed("|") || !feed(ns) || !feed("|") || !feed(key) ||
        EVP_DigestFinal_ex(hasher.context, bytes, &length) != 1 || length < 14) {
        throw std::runtime_error("SHA-256 is not available.");
    }
    // "lm_" and the first 28 hexadecimal digits of the digest.
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id = "lm_";
    id.resize(3 + 28);
    for (int i = 0; i < 14; ++i) {
        id[3 + 2 * i] = kHex[bytes[i] >> 4];
        id[4 + 2 * i] = kHex[bytes[i] & 0x0F];
    }
    return id;
}

Json legacyMappingRow(const LegacyMigrationSession& session, const std::string& sourceTable,
                      const std::string& sourceKey, const std::string& targetTable, const std::string& targetId,
                      const Json& metadata, const std::string& status) {
    Json row = legacyObjectWithRoom(7);
    row["id"] = legacyId(session.sourceFingerprint, "mapping-" + sourceTable + "-" + targetTable, sourceKey);
    row["source_table"] = sourceTable;
    row["source_key"] = sourceKey;
    row["target_table"] = targetTable;
    row["target_id"] = targetId;
    row["outcome"] = status;
    row["metadata_json"] = legacyJsonText(metadata);
    return row;
}

Json legacySourceRecordRow(const LegacyMigrationSession& session, const std::string& table, const Json& row) {
    const std::string key = legacyRowKey(row);
    Json record = legacyObjectWithRoom(4);
    record["id"] = legacyId(session.sourceFingerprint, "source-record-" + table, key);
    record["source_table"] = table;
    record["source_key"] = key;
    std::string recordText;
    appendLegacySafeRaw(recordText, row);
    record["record_json"] = std::move(recordText);
    return record;
}

Json legacyMessageRow(const LegacyMigrationSession& session, const std::string& code, const std::string& message,
                      const Json& details, const std::optional<std::string>& sourceKey,
                      const std::optional<std::string>& sourceTable) {
    Json row = legacyObjectWithRoom(7);
    row["id"] = legacyId(session.sourceFingerprint, "message-" + code,
                         sourceTable.value_or("") + ":" + sourceKey.value_or(""));
    row["severity"] = "warning";
    row["code"] = code;
    row["source_table"] = sourceTable ? Json(*sourceTable) : Json(nullptr);
    row["source_key"] = sourceKey ? Json(*sourceKey) : Json(nullptr);
    row["message"] = message;
    row["details_json"] = details.is_object() ? legacyJsonText(details) : "{}";
    return row;
}

// --- Paged reading ------------------------------------------------------------------------------

Json legacyCellJson(const sqlite::Statement& statement, int column, std::int64_t* replaced) {
    const auto value = statement.columnValue(column);
    const auto& storage = value.storage();
    if (const auto* text = std::get_if<std::string>(&storage)) {
        auto decoded = decodeUtf8Lossy(*text);
        if (replaced != nullptr && decoded != *text) ++*replaced;
        return Json(std::move(decoded));
    }
    if (const auto* blob = std::get_if<sqlite::Blob>(&storage)) {
        if (blob->bytes == kOversizedMarkerBytes) return oversizedLegacyCell(-1);
        return Json::binary(Json::binary_t::container_type(blob->bytes.begin(), blob->bytes.end()));
    }
    if (const auto* number = std::get_if<std::int64_t>(&storage)) return Json(*number);
    if (const auto* real = std::get_if<double>(&storage)) return Json(*real);
    return Json(nullptr);
}

LegacyPagedReader::LegacyPagedReader(sqlite::Connection& connection, const LegacyMigrationSession& session,
                                     std::string table, int pageSize, std::int64_t maxCellBytes,
                                     std::map<std::string, std::int64_t>* replacedTally)
    : _connection(connection), _table(std::move(table)), _pageSize(pageSize < 1 ? 1 : pageSize),
      _maxCellBytes(maxCellBytes), _replacedTally(replacedTally) {
    if (!session.hasTable(_table)) {
        _finished = true;
        return;
    }
    const auto found = session.columns.find(_table);
    if (found != session.columns.end()) _columns = found->second;
    // The rowid under a name no column of the table takes.
    std::string rowid;
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        if (!session.hasColumn(_table, candidate)) {
            rowid = candidate;
            break;
        }
    }
    if (rowid.empty()) {
        throw std::runtime_error("The legacy table \"" + _table + "\" cannot be read in row order.");
    }
    std::string select = "SELECT " + rowid + " AS " + quoteIdentifier(kLegacyRowIdColumn);
    for (const auto& column : _columns) {
        const auto name = quoteIdentifier(column);
        select += ", CASE WHEN octet_length(" + name + ") > ?3 THEN " + kOversizedMarkerSql + " ELSE " + name +
                  " END AS " + name;
    }
    _sql = select + " FROM " + quoteIdentifier(_table) + " WHERE " + rowid + " > ?1 ORDER BY " + rowid +
           " LIMIT ?2";
    try {
        // Prepared once: a table read one row a page would otherwise be compiled once a row.
        _statement = std::make_unique<sqlite::Statement>(_connection, _sql);
    } catch (const sqlite::SqliteError&) {
        throw std::runtime_error("The legacy table \"" + _table + "\" cannot be read in row order.");
    }
}

LegacyPagedReader::~LegacyPagedReader() {
    if (!_replacedTally || _replacedTextCells == 0) return;
    auto& held = (*_replacedTally)[_table];
    held = std::max(held, _replacedTextCells);
}

bool LegacyPagedReader::readPage() {
    _page.clear();
    _position = 0;
    auto& statement = *_statement;
    statement.bind({_lastRowId, _pageSize, _maxCellBytes});
    const int columns = statement.columnCount();
    // A table's column names are distinct; unless one of them is the rowid's own name, each cell
    // is appended rather than looked up among the cells before it.
    const bool distinct = std::find(_columns.begin(), _columns.end(), kLegacyRowIdColumn) == _columns.end();
    while (statement.step()) {
        Json row = Json::object();
        auto& cells = row.get_ref<Json::object_t&>();
        cells.reserve(static_cast<std::size_t>(columns));
        cells.Container::emplace_back(kLegacyRowIdColumn, statement.columnInt(0));
        for (int index = 1; index < columns; ++index) {
            Json cell = legacyCellJson(statement, index, &_replacedTextCells);
            if (isOversizedLegacyCell(cell)) ++_oversizedCells;
            const std::string& name = _columns[static_cast<std::size_t>(index - 1)];
            if (distinct) {
                cells.Container::emplace_back(name, std::move(cell));
            } else {
                row[name] = std::move(cell);
            }
        }
        _page.push_back(std::move(row));
    }
    statement.reset();
    if (_page.empty()) return false;
    const std::int64_t last = _page.back()[kLegacyRowIdColumn].get<std::int64_t>();
    // Rowids ascend; a page that would not move on would be read again forever.
    if (last <= _lastRowId) {
        throw std::runtime_error("The legacy table \"" + _table + "\" could not be read page by page.");
    }
    _lastRowId = last;
    return true;
}

LegacyRowByIdReader::LegacyRowByIdReader(sqlite::Connection& connection, const LegacyMigrationSession& session,
                                         const std::string& table, std::int64_t maxCellBytes)
    : _maxCellBytes(maxCellBytes) {
    if (!session.hasTable(table)) return;
    const auto found = session.columns.find(table);
    if (found != session.columns.end()) _columns = found->second;
    std::string rowid;
    for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
        if (!session.hasColumn(table, candidate)) {
            rowid = candidate;
            break;
        }
    }
    if (rowid.empty()) return;
    std::string select = "SELECT " + rowid + " AS " + quoteIdentifier(kLegacyRowIdColumn);
    for (const auto& column : _columns) {
        const auto name = quoteIdentifier(column);
        select += ", CASE WHEN octet_length(" + name + ") > ?2 THEN " + kOversizedMarkerSql + " ELSE " + name +
                  " END AS " + name;
    }
    select += " FROM " + quoteIdentifier(table) + " WHERE " + rowid + " = ?1 LIMIT 1";
    try {
        _statement = std::make_unique<sqlite::Statement>(connection, select);
    } catch (const sqlite::SqliteError&) {
        _statement.reset();  // a table without rowid has no row to find by it
    }
}

LegacyRowByIdReader::~LegacyRowByIdReader() = default;

std::optional<Json> LegacyRowByIdReader::read(std::int64_t rowId) {
    if (!_statement) return std::nullopt;
    _statement->reset();
    _statement->bind({rowId, _maxCellBytes});
    if (!_statement->step()) return std::nullopt;
    Json row = Json::object();
    row[kLegacyRowIdColumn] = _statement->columnInt(0);
    const int columns = _statement->columnCount();
    for (int index = 1; index < columns; ++index) {
        row[_columns[static_cast<std::size_t>(index - 1)]] = legacyCellJson(*_statement, index);
    }
    _statement->reset();
    return row;
}

std::optional<Json> LegacyPagedReader::next() {
    if (_finished) return std::nullopt;
    if (_position >= _page.size() && !readPage()) {
        _finished = true;
        _page.clear();
        return std::nullopt;
    }
    return std::move(_page[_position++]);
}

// --- Distinct values ------------------------------------------------------------------------------

LegacyDistinctValues::LegacyDistinctValues(sqlite::Connection& connection, const LegacyMigrationSession& session,
                                           const std::string& table, const std::vector<std::string>& candidateColumns,
                                           std::string fallback)
    : _fallback(std::move(fallback)) {
    if (!session.hasTable(table)) return;
    for (const auto& column : candidateColumns) {
        if (!session.hasColumn(table, column)) continue;
        _statement = std::make_unique<sqlite::Statement>(
            connection, "SELECT DISTINCT " + quoteIdentifier(column) + " AS value FROM " + quoteIdentifier(table));
        return;
    }
}

LegacyDistinctValues::~LegacyDistinctValues() = default;

std::optional<std::string> LegacyDistinctValues::next() {
    if (!_statement || !_statement->step()) {
        _statement.reset();
        return std::nullopt;
    }
    return legacyText(legacyCellJson(*_statement, 0), _fallback);
}

// --- Field definitions -------------------------------------------------------------------------

std::vector<LegacyFieldDefinition> parseLegacyCaption(std::string_view caption, int maxOrder) {
    std::vector<LegacyFieldDefinition> definitions;
    std::vector<std::string> taken;
    for (const auto& rawPiece : split(caption, '$')) {
        const std::string_view piece = trimUnicodeSpace(rawPiece);
        std::size_t at = 0;
        while (at < piece.size() && isAsciiDigit(piece[at])) ++at;
        if (at == 0) continue;
        const auto order = parseLegacyInteger(piece.substr(0, at)).value_or(0);
        std::string_view rest = trimUnicodeSpace(piece.substr(at));
        if (rest.empty() || (rest.front() != '_' && rest.front() != ':' && rest.front() != '-')) continue;
        const std::string label = legacyText(Json(std::string(trimUnicodeSpace(rest.substr(1)))));
        if (order <= 0 || order > maxOrder || label.empty()) continue;
        const std::string base =
            "legacy_" + toLowerAscii(legacyCode(Json(label), "additional_" + std::to_string(order)));
        std::string key = base;
        for (int suffix = 2; std::find(taken.begin(), taken.end(), key) != taken.end(); ++suffix) {
            key = base + "_" + std::to_string(suffix);
        }
        taken.push_back(key);
        definitions.push_back({static_cast<int>(order), key, label});
    }
    std::stable_sort(definitions.begin(), definitions.end(),
                     [](const auto& a, const auto& b) { return a.order < b.order; });
    return definitions;
}

LegacyFieldDefinitions readLegacyFieldDefinitions(sqlite::Connection& connection,
                                                  const LegacyMigrationSession& session, const std::string& table,
                                                  const std::vector<std::string>& categoryColumns, int maxOrder) {
    LegacyFieldDefinitions result;
    if (!session.hasTable(table)) return result;
    std::string categoryColumn;
    for (const auto& column : categoryColumns) {
        if (session.hasColumn(table, column)) {
            categoryColumn = column;
            break;
        }
    }
    std::string captionColumn;
    for (const char* column : {"capInfo", "captionInfo"}) {
        if (session.hasColumn(table, column)) {
            captionColumn = column;
            break;
        }
    }
    if (categoryColumn.empty() || captionColumn.empty()) return result;
    std::unordered_map<std::string, std::size_t> positions;
    LegacyPagedReader rows(connection, session, table, 100);
    while (auto row = rows.next()) {
        const std::string category = legacyLookupKey((*row)[categoryColumn]);
        if (category.empty()) continue;
        const std::string caption = legacyText((*row)[captionColumn]);
        if (caption.empty()) continue;
        auto definitions = parseLegacyCaption(caption, maxOrder);
        if (definitions.empty()) continue;
        // A later row of the same category replaces an earlier one.
        const auto existing = positions.find(category);
        if (existing != positions.end()) {
            result[existing->second].second = std::move(definitions);
        } else {
            positions.emplace(category, result.size());
            result.emplace_back(category, std::move(definitions));
        }
    }
    return result;
}

}  // namespace shelvora::legacy_migration
