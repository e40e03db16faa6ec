#include "core/database/sqlite/modules/collection_items/accession_register_analysis.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <limits>
#include <map>
#include <unordered_map>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

constexpr int kHistoryLimit = 200;
constexpr int kDuplicateRowLimit = 20;

Json textOrNull(const Json& value) {
    if (value.is_null()) return nullptr;
    return value.is_string() ? value : Json(scalarText(value));
}

std::string textOf(const Json& value) { return value.is_string() ? value.get<std::string>() : scalarText(value); }

// An ISO-8601 time as an instant in microseconds; a time without zone is read as UTC, as the
// store writes them. None for text that does not begin with a date.
std::optional<long long> instantOf(const Json& value) {
    const std::string text = trim(textOf(value));
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d", &year, &month, &day) != 3) return std::nullopt;
    std::size_t at = 10;
    long long micros = 0;
    if (text.size() > at && (text[at] == 'T' || text[at] == ' ')) {
        std::sscanf(text.c_str() + at + 1, "%2d:%2d:%2d", &hour, &minute, &second);
        at += 9;
        if (at < text.size() && text[at] == '.') {
            long long scale = 100000;
            for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
                micros += (text[at] - '0') * scale;
                scale /= 10;
            }
        }
    }
    long long offsetSeconds = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int zoneHours = 0, zoneMinutes = 0;
        std::sscanf(text.c_str() + at + 1, "%2d:%2d", &zoneHours, &zoneMinutes);
        offsetSeconds = (zoneHours * 3600LL + zoneMinutes * 60LL) * (text[at] == '-' ? -1 : 1);
    }
    using namespace std::chrono;
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return std::nullopt;
    const long long seconds = sys_days{date}.time_since_epoch().count() * 86400LL + hour * 3600LL + minute * 60LL +
                              second - offsetSeconds;
    return seconds * 1000000LL + micros;
}

bool isLetterOrDigit(unsigned char c) { return std::isalnum(c) || c >= 0x80; }

std::string prefixBase(const std::string& prefix) {
    std::string base = trim(prefix);
    while (!base.empty() && !isLetterOrDigit(static_cast<unsigned char>(base.back()))) base.pop_back();
    return base;
}

bool endsWithSeparator(const std::string& text) {
    return !text.empty() && !isLetterOrDigit(static_cast<unsigned char>(text.back()));
}

std::string padded(std::int64_t number, int width) {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

std::optional<std::int64_t> wholeNumber(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const auto value = trim(*text);
    if (value.empty()) return std::nullopt;
    try {
        std::size_t used = 0;
        const auto number = std::stoll(value, &used);
        if (used == value.size()) return number;
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace

std::optional<AccessionSeriesValue> parseAccessionSeriesValue(const std::string& raw) {
    const std::string text = trim(raw);
    std::size_t start = text.size();
    while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
    if (start == text.size()) return std::nullopt;
    AccessionSeriesValue value;
    value.prefix = text.substr(0, start);
    value.digits = static_cast<int>(text.size() - start);
    std::int64_t number = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        const int digit = text[i] - '0';
        if (number > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
            number = 0;
            break;
        }
        number = number * 10 + digit;
    }
    value.number = number;
    return value;
}

AccessionRegisterAnalysis::AccessionRegisterAnalysis(SqliteDatabase& database, CollectionSchema& schema,
                                                     AccessionRegister& accessionRegister)
    : _database(database), _schema(schema), _register(accessionRegister) {}

Json AccessionRegisterAnalysis::getAccessionRegisterTimeline(const std::string& rawTenantId, const std::string& rawCopyId) {
    const std::string tenantId = trim(rawTenantId);
    const std::string reference = trim(rawCopyId);
    Json empty{{"copy", nullptr}, {"items", Json::array()}};
    if (tenantId.empty() || reference.empty()) return empty;
    _schema.ensureTables();
    return _database.withConnection([&](sqlite::Connection& db) {
        // The copy by id or uuid: two indexed probes; its library must be one the actor may use. The
        // organization is only checked (unary +), or the engine would walk its copies instead.
        const auto found = db.queryOne(
            "SELECT " + AccessionRegister::rowColumns() +
                " FROM copies cp INNER JOIN library_catalogs lc ON lc.id = cp.library_catalog_id INNER JOIN catalogs "
                "c ON c.id = lc.catalog_id LEFT JOIN libraries l ON l.id = cp.library_id WHERE cp.rowid IN (SELECT "
                "rowid FROM copies WHERE id = ?2 UNION SELECT rowid FROM copies WHERE copy_uuid = ?2) AND "
                "+cp.tenant_id = ?1 AND cp.deleted_at IS NULL AND lc.deleted_at IS NULL LIMIT 1",
            {tenantId, reference});
        if (!found) return empty;
        _database.requireCurrentActorLibraryAccess({textOf((*found)["library_id"])});
        const Json copy = serializeAccessionRegisterRow(*found);
        const std::string copyId = copy["copyId"].is_null() ? reference : textOf(copy["copyId"]);
        const std::string copyUuid = copy["copyUuid"].is_null() ? reference : textOf(copy["copyUuid"]);

        Json items = Json::array();
        items.push_back(Json{{"type", "copy"},
                             {"label", "Copy Added"},
                             {"eventType", "copy_created"},
                             {"occurredAt", copy["createdAt"]},
                             {"source", "collection"},
                             {"to", Json{{"accessionNumber", copy["accessionNumber"]}}}});
        // Matched by id or by uuid, each through its own index. The organization is only checked
        // (unary +): without statistics the engine would otherwise walk every event or loan of the
        // organization through its index by organization and library, testing each against the copy.
        const std::string byCopy = " WHERE +tenant_id = ?1 AND rowid IN (SELECT rowid FROM %T WHERE copy_id = ?2 "
                                   "UNION SELECT rowid FROM %T WHERE copy_uuid = ?3) ";
        const auto matched = [&](const std::string& table) {
            std::string sql = byCopy;
            for (std::size_t at; (at = sql.find("%T")) != std::string::npos;) sql.replace(at, 2, table);
            return sql;
        };
        for (const auto& event :
             db.query("SELECT * FROM copy_events" + matched("copy_events") +
                          "ORDER BY performed_at DESC, created_at DESC LIMIT ?4",
                      {tenantId, copyId, copyUuid, kHistoryLimit})) {
            Json entry{{"type", "copy_event"},
                       {"label", headline(textOf(event["event_type"]))},
                       {"eventType", textOrNull(event["event_type"])},
                       {"eventSubtype", textOrNull(event["event_subtype"])},
                       {"actor", textOrNull(event["performed_by"])},
                       {"occurredAt", event["performed_at"].is_null() ? textOrNull(event["created_at"])
                                                                      : textOrNull(event["performed_at"])},
                       {"source", textOrNull(event["source"])},
                       {"from", mapFromJson(event["from_value_json"])},
                       {"to", mapFromJson(event["to_value_json"])},
                       {"metadata", mapFromJson(event["metadata_json"])}};
            items.push_back(std::move(entry));
        }
        for (const auto& loan : db.query("SELECT * FROM circulation_transactions" + matched("circulation_transactions") +
                                             "ORDER BY opened_at DESC, created_at DESC LIMIT ?4",
                                         {tenantId, copyId, copyUuid, kHistoryLimit})) {
            const std::string type = textOf(loan["transaction_type"]);
            items.push_back(Json{{"type", "circulation"},
                                 {"label", headline(type)},
                                 {"eventType", textOrNull(loan["transaction_type"])},
                                 {"eventSubtype", textOrNull(loan["status"])},
                                 {"actor", textOrNull(loan["created_by"])},
                                 {"occurredAt", loan["opened_at"].is_null() ? textOrNull(loan["created_at"])
                                                                            : textOrNull(loan["opened_at"])},
                                 {"source", "circulation"},
                                 {"metadata", mapFromJson(loan["metadata_json"])}});
            if (!trim(textOf(loan["closed_at"])).empty()) {
                items.push_back(Json{{"type", "circulation"},
                                     {"label", "Closed " + headline(type)},
                                     {"eventType", "closed_" + type},
                                     {"eventSubtype", textOrNull(loan["status"])},
                                     {"actor", textOrNull(loan["updated_by"])},
                                     {"occurredAt", textOrNull(loan["closed_at"])},
                                     {"source", "circulation"},
                                     {"metadata", mapFromJson(loan["metadata_json"])}});
            }
        }
        // Newest first by instant, whatever zone each time was written in; undated entries last.
        std::stable_sort(items.begin(), items.end(), [](const Json& a, const Json& b) {
            const auto x = instantOf(a["occurredAt"]);
            const auto y = instantOf(b["occurredAt"]);
            if (x && y) return *x > *y;
            return x.has_value() && !y.has_value();
        });
        return Json{{"copy", copy}, {"items", std::move(items)}};
    });
}

Json AccessionRegisterAnalysis::getAccessionRegisterDuplicates(const std::string& rawTenantId,
                                                               const std::string& rawLibraryId, int limit) {
    const std::string tenantId = trim(rawTenantId);
    if (tenantId.empty()) return Json{{"items", Json::array()}, {"total", 0}};
    const std::string libraryId = trim(rawLibraryId);
    if (!libraryId.empty()) _database.requireCurrentActorLibraryAccess({libraryId});
    _schema.ensureTables();

    std::string scope = "cp.tenant_id = ? AND cp.deleted_at IS NULL AND lc.deleted_at IS NULL";
    sqlite::Params args{tenantId};
    if (!libraryId.empty()) {
        scope += " AND cp.library_id = ?";
        args.emplace_back(libraryId);
    } else if (const auto libraries = _database.currentActorLibraryIds()) {
        // A restricted actor sees the groups of its own libraries only.
        if (libraries->empty()) return Json{{"items", Json::array()}, {"total", 0}};
        scope += " AND cp.library_id IN (";
        for (std::size_t i = 0; i < libraries->size(); ++i) {
            scope += i == 0 ? "?" : ", ?";
            args.emplace_back((*libraries)[i]);
        }
        scope += ")";
    }
    const std::string from =
        " FROM copies cp INNER JOIN library_catalogs lc ON lc.id = cp.library_catalog_id WHERE " + scope +
        " AND TRIM(COALESCE(cp.accession_number, '')) <> ''";

    return _database.withConnection([&](sqlite::Connection& db) {
        sqlite::Params groupArgs = args;
        groupArgs.emplace_back(std::clamp(limit, 1, 500));
        const auto groups = db.query(
            "SELECT cp.library_id, UPPER(TRIM(cp.accession_number)) AS number, COUNT(*) AS count" + from +
                " GROUP BY cp.library_id, UPPER(TRIM(cp.accession_number)) HAVING COUNT(*) > 1 "
                "ORDER BY count DESC, cp.library_id, number LIMIT ?",
            groupArgs);
        Json items = Json::array();
        if (groups.empty()) return Json{{"items", items}, {"total", 0}};

        // The register rows of every group's copies in one read, by normalised number.
        std::string keys;
        sqlite::Params rowArgs{tenantId};
        for (const auto& group : groups) {
            keys += keys.empty() ? "(?, ?)" : ", (?, ?)";
            rowArgs.emplace_back(textOf(group["library_id"]));
            rowArgs.emplace_back(textOf(group["number"]));
        }
        std::map<std::pair<std::string, std::string>, Json> rowsByGroup;
        for (const auto& row : db.query(
                 "SELECT " + AccessionRegister::rowColumns() +
                     " FROM copies cp INNER JOIN library_catalogs lc ON lc.id = cp.library_catalog_id INNER JOIN "
                     "catalogs c ON c.id = lc.catalog_id LEFT JOIN libraries l ON l.id = cp.library_id WHERE "
                     "cp.tenant_id = ? AND cp.deleted_at IS NULL AND lc.deleted_at IS NULL AND (COALESCE(cp.library_id, "
                     "''), UPPER(TRIM(cp.accession_number))) IN (VALUES " +
                     keys + ") ORDER BY cp.accession_number COLLATE NOCASE, cp.id",
                 rowArgs)) {
            auto& list = rowsByGroup[{textOf(row["library_id"]), toUpperAscii(trim(textOf(row["accession_number"])))}];
            if (!list.is_array()) list = Json::array();
            if (list.size() < static_cast<std::size_t>(kDuplicateRowLimit)) list.push_back(serializeAccessionRegisterRow(row));
        }
        for (const auto& group : groups) {
            const auto key = std::make_pair(textOf(group["library_id"]), textOf(group["number"]));
            const auto rows = rowsByGroup.find(key);
            items.push_back(Json{{"accessionNumber", key.second},
                                 {"libraryId", key.first},
                                 {"count", group["count"]},
                                 {"rows", rows == rowsByGroup.end() ? Json::array() : rows->second}});
        }
        const auto total = items.size();
        return Json{{"items", std::move(items)}, {"total", total}};
    });
}

Json AccessionRegisterAnalysis::getAccessionRegisterGaps(const AccessionGapsRequest& request) {
    const std::string tenantId = trim(request.tenantId);
    const std::string libraryId = trim(request.libraryId);
    if (tenantId.empty() || libraryId.empty()) return Json{{"items", Json::array()}, {"series", Json::object()}};
    _database.requireCurrentActorLibraryAccess({libraryId});
    _schema.ensureTables();
    const std::string givenPrefix = request.prefix ? trim(*request.prefix) : std::string();
    const int limit = std::clamp(request.limit, 1, 1000);

    // The whole series of the library, so that no number of the range is left unread.
    // Read through the live copies' covering accession index; the rowid orders equal numbers.
    std::string sql =
        "SELECT rowid, accession_number FROM copies WHERE tenant_id = ? AND library_id = ? AND deleted_at IS NULL "
        "AND COALESCE(accession_number, '') <> ''";
    sqlite::Params args{tenantId, libraryId};
    if (!givenPrefix.empty()) {
        sql += " AND accession_number LIKE ? ESCAPE '\\'";
        args.emplace_back(sqlite::escapeLike(givenPrefix) + "%");
    }
    struct ReadSeriesValue {
        AccessionSeriesValue value;
        std::string text;
        std::int64_t rowid;
    };
    std::vector<ReadSeriesValue> values;
    _database.withConnection([&](sqlite::Connection& db) {
        sqlite::Statement statement(db, sql);
        statement.bind(args);
        while (statement.step()) {
            const std::int64_t rowid = statement.columnInt(0);
            std::string text = statement.columnText(1);
            auto value = parseAccessionSeriesValue(text);
            if (!value) continue;
            if (!givenPrefix.empty() && toLowerAscii(value->prefix) != toLowerAscii(givenPrefix) &&
                toLowerAscii(prefixBase(value->prefix)) != toLowerAscii(prefixBase(givenPrefix))) {
                continue;
            }
            values.push_back(ReadSeriesValue{std::move(*value), trim(text), rowid});
        }
    });

    // The series' prefix: the most used one (one ending in a separator first, then by letters).
    std::string prefix = givenPrefix;
    if (!(!givenPrefix.empty() && endsWithSeparator(givenPrefix)) && !values.empty()) {
        std::vector<std::pair<std::string, int>> counts;
        {
            std::unordered_map<std::string, int> byPrefix;
            for (const auto& read : values) ++byPrefix[read.value.prefix];
            counts.assign(byPrefix.begin(), byPrefix.end());
        }
        std::sort(counts.begin(), counts.end());
        const auto better = [](const std::pair<std::string, int>& a, const std::pair<std::string, int>& b) {
            if (a.second != b.second) return a.second > b.second;
            if (endsWithSeparator(a.first) != endsWithSeparator(b.first)) return endsWithSeparator(a.first);
            return toLowerAscii(a.first) < toLowerAscii(b.first);
        };
        prefix = std::min_element(counts.begin(), counts.end(), better)->first;
    }

    // The series' numbers in order, each with the text of its last copy read.
    const std::string loweredPrefix = toLowerAscii(prefix);
    std::vector<std::pair<std::int64_t, const ReadSeriesValue*>> numbered;
    numbered.reserve(values.size());
    int width = static_cast<int>(std::max(trim(request.start.value_or("")).size(), trim(request.end.value_or("")).size()));
    for (const auto& read : values) {
        const auto& value = read.value;
        if (givenPrefix.empty() && value.prefix != prefix && toLowerAscii(value.prefix) != loweredPrefix) continue;
        numbered.emplace_back(value.number, &read);
        width = std::max(width, value.digits);
    }
    std::sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->rowid < b.second->rowid;
    });
    // Of equal numbers the copy stored last stands.
    std::vector<std::pair<std::int64_t, const std::string*>> existing;
    existing.reserve(numbered.size());
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        if (i + 1 < numbered.size() && numbered[i + 1].first == numbered[i].first) continue;
        existing.emplace_back(numbered[i].first, &numbered[i].second->text);
    }

    std::int64_t start = wholeNumber(request.start).value_or(existing.empty() ? 1 : existing.front().first);
    std::int64_t end = wholeNumber(request.end).value_or(existing.empty() ? start : existing.back().first);
    if (start > end) std::swap(start, end);

    Json items = Json::array();
    auto next = std::lower_bound(existing.begin(), existing.end(), start,
                                 [](const auto& entry, std::int64_t number) { return entry.first < number; });
    const auto textAt = [&](auto at) { return at == existing.end() ? Json(nullptr) : Json(*at->second); };
    for (std::int64_t number = start;; ++number) {
        if (next != existing.end() && next->first == number) {
            ++next;
        } else {
            items.push_back(Json{{"number", number},
                                 {"accessionNumber", prefix + padded(number, std::max(width, 1))},
                                 {"previous", next == existing.begin() ? Json(nullptr) : textAt(std::prev(next))},
                                 {"next", textAt(next)}});
            if (static_cast<int>(items.size()) >= limit) break;
        }
        // Stops at the end itself, so the walk never steps past the largest 64-bit number.
        if (number == end) break;
    }
    const auto missing = items.size();
    return Json{{"items", std::move(items)},
                {"series", Json{{"prefix", prefix},
                                {"start", start},
                                {"end", end},
                                {"digits", width},
                                {"existingCount", existing.size()},
                                {"missingCount", missing},
                                {"truncated", static_cast<int>(missing) >= limit}}}};
}

}  // namespace shelvora::collection
