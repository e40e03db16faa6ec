#include "core/database/sqlite/modules/collection_items/periodical_register.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/collection_items/periodical_register_issues.h"
#include "core/database/sqlite/modules/collection_items/periodical_register_keys.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/text.h"
#include "core/utils/search_text.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

constexpr int kPeriodicalRegisterPageLimit = 100;
constexpr const char* kPeriodicalRegisterPermission = "periodical_register.view";

// One metadata member of the register's copies (alias m, received copies only, so valid JSON);
// keys come from this file only.
std::string registerMeta(const char* key) { return std::string("json_extract(m, '$.") + key + "')"; }
std::string registerMetaOrNull(const char* key) { return "NULLIF(" + registerMeta(key) + ", '')"; }

// The material type's columns, or NULL where the organization's type table (or the column) does
// not exist: a missing table counts as no row.
struct MaterialTypeColumns {
    std::string join;
    std::string recordFlow = "NULL";
    std::string nature = "NULL";
    std::string copyFields = "NULL";
};

MaterialTypeColumns materialTypeColumns(sqlite::Connection& db) {
    MaterialTypeColumns columns;
    if (!db.tableExists("collection_material_types")) return columns;
    const auto names = db.columnNames("collection_material_types");
    const auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
    if (!has("tenant_id") || !has("material_key")) return columns;
    columns.join =
        " LEFT JOIN collection_material_types mt ON mt.tenant_id = lc.tenant_id AND mt.material_key = "
        "lc.material_type_key";
    if (has("record_flow")) columns.recordFlow = "mt.record_flow";
    if (has("nature")) columns.nature = "mt.nature";
    if (has("copy_fields_json")) columns.copyFields = "mt.copy_fields_json";
    return columns;
}

// A periodical: record flow "periodical", or nature "serial" (any letter case), where the four
// serial keys without a stored nature count as "Serial".
std::string periodicalCondition(const MaterialTypeColumns& type) {
    return "(LOWER(COALESCE(" + type.recordFlow + ", '')) = 'periodical' OR LOWER(COALESCE(NULLIF(TRIM(" +
           type.nature +
           "), ''), CASE WHEN lc.material_type_key IN ('journal', 'magazine', 'newspaper', 'periodical') THEN "
           "'Serial' END, '')) = 'serial')";
}

// What a register pass reads of each copy: the stored keys (periodical_register_keys.h) while they
// and their triggers exist, else the same values from the metadata itself.
struct RegisterCopyKeys {
    std::string received;  // a condition
    std::string issueKey;  // NULL without one
    std::string receivedAt;
    std::string issueDate;
    std::string publicationDate;
};

RegisterCopyKeys registerCopyKeys(bool storedKeys) {
    if (storedKeys) {
        return {"cp.periodical_received = 1", "cp.periodical_issue_key", "cp.periodical_received_at",
                "cp.periodical_issue_date", "cp.periodical_publication_date"};
    }
    const auto member = [](const char* key) {
        return std::string("NULLIF(json_extract(cp.copy_metadata_json, '$.") + key + "'), '')";
    };
    return {"CASE WHEN json_valid(cp.copy_metadata_json) THEN LOWER(COALESCE(json_extract(cp.copy_metadata_json, "
            "'$.periodicalArrivalState'), '')) <> 'no_arrival' AND (LOWER(COALESCE(json_extract("
            "cp.copy_metadata_json, '$.periodicalStatus'), '')) = 'received' OR COALESCE(json_extract("
            "cp.copy_metadata_json, '$.receivedAt'), '') <> '') ELSE 0 END",
            "COALESCE(" + member("issueGroupKey") + ", " + member("periodicalIssueKey") + ")", member("receivedAt"),
            "COALESCE(" + member("issueDate") + ", " + member("coverDate") + ")",
            "COALESCE(" + member("publicationDate") + ", " + member("publishedDate") + ")"};
}

// The columns a search field compares, by where they live: a holding's title and subtitle and a
// library's name are tested once per holding or library, only the copy's own columns per copy.
struct RegisterSearchColumns {
    std::vector<std::string> holding;  // over the holdings pass (title, subtitle)
    std::vector<std::string> library;  // over libraries (name)
    std::vector<std::string> copy;     // over copies cp
};

// The issue members a search compares (volume number, issue number, issue date as stored), read
// from their stored columns while they exist, else from the metadata (the same values).
std::vector<std::string> registerIssueSearchColumns(bool storedKeys) {
    if (storedKeys) {
        return {"cp.periodical_volume_number", "cp.periodical_issue_number", "cp.periodical_issue_date_member"};
    }
    const auto meta = [](const char* key) {
        return std::string("json_extract(cp.copy_metadata_json, '$.") + key + "')";
    };
    return {meta("volumeNumber"), meta("issueNumber"), meta("issueDate")};
}

// Any field other than the four named ones searches all of their columns, and no other part of a
// copy's metadata.
RegisterSearchColumns registerSearchColumns(const std::string& field, bool storedKeys) {
    if (field == "title") return {{"title", "subtitle"}, {}, {}};
    if (field == "issue") return {{}, {}, registerIssueSearchColumns(storedKeys)};
    if (field == "accession") return {{}, {}, {"cp.accession_number"}};
    if (field == "library") return {{}, {"name"}, {}};
    std::vector<std::string> copy{"cp.accession_number"};
    for (auto& column : registerIssueSearchColumns(storedKeys)) copy.push_back(std::move(column));
    return {{"title", "subtitle"}, {"name"}, std::move(copy)};
}

// The search's test of each column, joined by OR, and its arguments (one pattern per column):
// the lower-cased value equals the lower-cased text (exact), or is LIKE the pattern made of the
// escaped lower-cased text (starts, contains).
struct RegisterSearchTest {
    std::string sql;
    sqlite::Params args;
};

RegisterSearchTest registerSearchTest(const std::vector<std::string>& columns, const std::string& lowered,
                                      const std::string& match) {
    RegisterSearchTest test;
    std::vector<std::string> tests;
    for (const auto& column : columns) {
        if (match == "exact") {
            tests.push_back("LOWER(COALESCE(" + column + ", '')) = ?");
            test.args.emplace_back(lowered);
        } else {
            // LIKE itself ignores the letter case that LOWER folds, so each value is compared as
            // stored rather than lowered into a copy first.
            tests.push_back("COALESCE(" + column + ", '') LIKE ? ESCAPE '\\'");
            const std::string literal = sqlite::escapeLike(lowered);
            test.args.emplace_back(match == "starts" ? literal + "%" : "%" + literal + "%");
        }
    }
    test.sql = "(" + join(tests, " OR ") + ")";
    return test;
}

std::string registerOrder(const std::string& key, bool ascending) {
    const std::string direction = ascending ? " ASC" : " DESC";
    std::string order;
    if (key == "title") order = "title COLLATE NOCASE" + direction + ", arrival_date DESC";
    else if (key == "issueDate") order = "issue_date" + direction + ", arrival_date DESC";
    else if (key == "publicationDate") order = "publication_date" + direction + ", arrival_date DESC";
    else if (key == "library") order = "library_name COLLATE NOCASE" + direction + ", title ASC";
    else if (key == "copyCount") order = "copy_count" + direction + ", title ASC";
    else order = "arrival_date" + direction + ", title ASC";
    // Issues that tie on every key keep one order from page to page (one holding's issue of one
    // key may be listed in several libraries).
    return order + ", library_catalog_id ASC, issue_key ASC, library_id ASC";
}

// The trimmed, non-empty, distinct texts of a JSON list text, in order.
Json registerTextList(const Json& listText) {
    Json texts = Json::array();
    if (!listText.is_string()) return texts;
    const Json list = Json::parse(listText.get<std::string>(), nullptr, false);
    if (!list.is_array()) return texts;
    std::set<std::string> seen;
    for (const auto& value : list) {
        const std::string text = trim(scalarText(value));
        if (!text.empty() && seen.insert(text).second) texts.push_back(text);
    }
    return texts;
}

std::optional<double> priceValue(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string text = trim(value.get<std::string>());
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
    return number;
}

// One column of an issue's grouping key as the grouping compares it: values of different types
// are different issues (the number 5 and the text "5"), while an integer and a real of one value
// are the same issue.
std::string registerGroupKeyPart(const Json& value) {
    if (value.is_number()) {
        const double number = value.get<double>();
        if (value.is_number_integer()) return "n" + value.dump();
        if (std::trunc(number) == number && std::abs(number) < 9.0e15) {
            return "n" + std::to_string(static_cast<std::int64_t>(number));
        }
        return "n" + value.dump();
    }
    if (value.is_string()) return "t" + value.get<std::string>();
    return "o" + value.dump();
}

// A key column read back from the first pass, bound with the type it was read with.
sqlite::Value registerKeyParam(const Json& value) {
    if (value.is_number_integer()) return sqlite::Value(value.get<std::int64_t>());
    if (value.is_number()) return sqlite::Value(value.get<double>());
    if (value.is_string()) return sqlite::Value(value.get<std::string>());
    return sqlite::Value();
}

// A stored arrival stamp as the organization's day ("YYYY-MM-DD"), so the table, the details and
// the export show the day the library received it.
Json registerArrivalDay(const Json& stamp, const std::string& zoneId) {
    if (!stamp.is_string() || stamp.get<std::string>().empty()) return stamp;
    return collection::organizationDateOfStamp(zoneId, stamp.get<std::string>());
}

Json registerRow(const sqlite::Row& row, const std::string& zoneId) {
    const std::string catalogId = scalarText(member(row, "library_catalog_id"));
    const std::string issueKey = scalarText(member(row, "issue_key"));
    const bool accessionEnabled = periodicalAccessionEnabled(mapFromJson(member(row, "copy_fields_json")));
    const Json& count = member(row, "copy_count");
    const Json prices = member(row, "prices").is_string()
                            ? Json::parse(row["prices"].get<std::string>(), nullptr, false)
                            : Json::array();

    Json item = Json::object();
    item["id"] = catalogId + "::" + issueKey;
    item["issueGroupKey"] = issueKey;
    item["copyId"] = member(row, "first_copy_id");
    item["copyIds"] = registerTextList(member(row, "copy_ids"));
    item["copyCount"] = count.is_number_integer() ? count.get<std::int64_t>() : 0;
    item["accessionEnabled"] = accessionEnabled;
    item["accessionNumber"] = accessionEnabled ? member(row, "accession_number") : Json(nullptr);
    item["accessionNumbers"] = accessionEnabled ? registerTextList(member(row, "accession_numbers")) : Json::array();
    item["libraryId"] = member(row, "library_id");
    item["libraryName"] = member(row, "library_name");
    item["libraryCatalogId"] = member(row, "library_catalog_id");
    item["catalogId"] = member(row, "catalog_id");
    item["title"] = member(row, "title");
    item["materialType"] = member(row, "material_type_key");
    item["volumeNumber"] = member(row, "volume_number");
    item["issueNumber"] = member(row, "issue_number");
    item["issueDate"] = member(row, "issue_date");
    item["publicationDate"] = member(row, "publication_date");
    item["arrivalDate"] = registerArrivalDay(member(row, "arrival_date"), zoneId);
    item["acquisitionSource"] = member(row, "acquisition_source");
    item["vendor"] = member(row, "vendor");
    item["pricePerCopy"] = greatestPeriodicalPrice(prices);
    item["status"] = "received";
    return item;
}

}  // namespace

bool periodicalAccessionEnabled(const Json& copyFields) {
    if (!copyFields.is_object()) return true;
    for (const char* list : {"standard", "custom"}) {
        const Json& fields = member(copyFields, list);
        if (!fields.is_array()) continue;
        for (const auto& field : fields) {
            if (!field.is_object() || scalarText(member(field, "key")) != "accessionNumber") continue;
            const Json& visible = member(field, "visible");
            return !(visible.is_boolean() && !visible.get<bool>());
        }
    }
    return true;
}

Json greatestPeriodicalPrice(const Json& values) {
    if (!values.is_array()) return nullptr;
    Json best = nullptr;
    std::optional<double> bestNumber;
    Json bestText = nullptr;
    for (const auto& value : values) {
        if (value.is_null()) continue;
        if (const auto number = priceValue(value)) {
            if (!bestNumber || *number > *bestNumber) bestNumber = number, best = value;
        } else if (value.is_string() && (bestText.is_null() || value.get<std::string>() > bestText.get<std::string>())) {
            bestText = value;
        }
    }
    return bestNumber ? best : bestText;
}

PeriodicalRegister::PeriodicalRegister(SqliteDatabase& database, CollectionSchema& schema)
    : _database(database), _schema(schema) {}

Json PeriodicalRegister::getPeriodicalRegisterRows(const PeriodicalRegisterRequest& request) {
    if (!_database.currentActorHolds(kPeriodicalRegisterPermission)) throw refusalError(RefusalCode::periodical_register_forbidden);
    const int limit = std::clamp(request.limit, 1, kPeriodicalRegisterPageLimit);
    const int offset = std::max(request.offset, 0);
    const Json emptyPage{{"items", Json::array()}, {"total", 0}, {"matched", 0}, {"limit", limit}, {"offset", 0}};
    const std::string tenantId = trim(request.tenantId);
    if (tenantId.empty()) return emptyPage;
    const std::string libraryId = trim(request.libraryId);
    if (!libraryId.empty()) _database.requireCurrentActorLibraryAccess({libraryId});
    std::optional<std::vector<std::string>> actorLibraries;
    if (libraryId.empty()) {
        actorLibraries = _database.currentActorLibraryIds();
        if (actorLibraries && actorLibraries->empty()) return emptyPage;
    }
    _schema.ensureTables();

    return _database.withConnection([&](sqlite::Connection& db) {
        const MaterialTypeColumns type = materialTypeColumns(db);
        const bool storedKeys = periodicalRegisterKeysExist(db);
        const RegisterCopyKeys keys = registerCopyKeys(storedKeys);
        // The organization's periodical holdings are chosen first (with their title and copy field
        // set, read once per holding), so only their copies are read, through the copies' holding
        // index, never every copy of the organization.
        const auto holdingsWhere = [&](const std::string& also) {
            return "WITH holdings AS MATERIALIZED (SELECT lc.id, lc.catalog_id, lc.material_type_key, " +
                   ScopedCatalogSql::title() + " AS title, " + ScopedCatalogSql::subtitle() + " AS subtitle, " +
                   type.copyFields + " AS copy_fields_json FROM library_catalogs lc INNER JOIN catalogs c ON c.id = "
                   "lc.catalog_id" + type.join + " WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL AND " +
                   periodicalCondition(type) + also + ") ";
        };
        const std::string holdings = holdingsWhere("");
        // The copies' conditions and their arguments; every query below starts with the holdings'
        // organization argument, then the arguments of its further passes in the order they appear.
        sqlite::Params whereArgs{tenantId};
        // The organization and the libraries asked for, over the rows of `alias` (copies or kept
        // issues), with the arguments of whereArgs.
        std::string libraryFilter;
        if (!libraryId.empty()) {
            libraryFilter = ".library_id = ?";
            whereArgs.emplace_back(libraryId);
        } else if (actorLibraries) {
            libraryFilter = ".library_id IN (";
            for (std::size_t i = 0; i < actorLibraries->size(); ++i) {
                libraryFilter += i == 0 ? "?" : ", ?";
                whereArgs.emplace_back((*actorLibraries)[i]);
            }
            libraryFilter += ")";
        }
        const auto scopeOf = [&](const std::string& alias) {
            return alias + ".tenant_id = ?" + (libraryFilter.empty() ? "" : " AND " + alias + libraryFilter);
        };
        // Copies whose metadata is no JSON read as an empty map, which is never received.
        const std::vector<std::string> conditions{scopeOf("cp"), "cp.deleted_at IS NULL", keys.received};
        // What chooses, orders and counts the issues is kept one row per issue while its table and
        // triggers are in place; otherwise it is read from the copies.
        const bool keptIssues = storedKeys && periodicalRegisterIssuesReady(db);
        const std::string issueKeyValue = "COALESCE(" + keys.issueKey + ", cp.id)";
        const std::string issueKey = issueKeyValue + " AS issue_key";
        const std::string where = join(conditions, " AND ");
        sqlite::Params args{tenantId};
        const std::string search = trim(boundedSearchText(trim(request.search)));
        const std::string searchField = toLowerAscii(trim(request.searchField));
        const std::string& sortKey = request.sortKey;

        // The search keeps an issue when one of its copies matches. It narrows before the issues
        // are grouped: the holdings and libraries whose own columns match are found once; a match
        // there holds for every copy of the issue (holding and library are part of its key), so
        // without copy columns to test it simply filters the copies. Copy columns are tested in a
        // pass of their own (over an index that holds them, so the copies table is not read), which
        // names the matching issues; the grouped pass then reads those issues' copies alone.
        std::string prefix = holdings;
        std::string narrowed;
        // With the stored keys, the matching issues' copies are found from the hits themselves.
        bool drivenByHits = false;
        bool holdingHits = false;
        bool libraryHits = false;
        bool copyHits = false;
        // The matches on an issue's own key columns, over the rows of `alias`.
        const auto keyMatches = [&](const std::string& alias) {
            std::vector<std::string> matches;
            if (holdingHits) matches.push_back(alias + ".library_catalog_id IN (SELECT id FROM register_hit_holdings)");
            if (libraryHits) matches.push_back(alias + ".library_id IN (SELECT id FROM register_hit_libraries)");
            return matches;
        };
        if (!search.empty()) {
            const std::string match = toLowerAscii(trim(request.searchMatch));
            const std::string lowered = toLowerAscii(search);
            const RegisterSearchColumns columns = registerSearchColumns(searchField, storedKeys);
            if (!columns.holding.empty()) {
                const RegisterSearchTest test = registerSearchTest(columns.holding, lowered, match);
                prefix += ", register_hit_holdings AS MATERIALIZED (SELECT id FROM holdings WHERE " + test.sql + ") ";
                args.insert(args.end(), test.args.begin(), test.args.end());
                holdingHits = true;
            }
            if (!columns.library.empty()) {
                const RegisterSearchTest test = registerSearchTest(columns.library, lowered, match);
                prefix += ", register_hit_libraries AS MATERIALIZED (SELECT id FROM libraries WHERE " + test.sql + ") ";
                args.insert(args.end(), test.args.begin(), test.args.end());
                libraryHits = true;
            }
            std::vector<std::string> matchConditions = keyMatches("cp");
            if (!columns.copy.empty()) {
                const RegisterSearchTest test = registerSearchTest(columns.copy, lowered, match);
                matchConditions.push_back(test.sql);
                copyHits = true;
                // The title depends on the holding alone, so it leaves the hits distinct by issue.
                prefix += ", register_hits AS MATERIALIZED (SELECT DISTINCT cp.library_id, cp.library_catalog_id, " +
                          issueKey + ", h.title FROM holdings h CROSS JOIN copies cp ON cp.library_catalog_id = "
                          "h.id WHERE " + where + " AND (" + join(matchConditions, " OR ") + ")) ";
                args.insert(args.end(), whereArgs.begin(), whereArgs.end());
                args.insert(args.end(), test.args.begin(), test.args.end());
                drivenByHits = storedKeys;
                narrowed = " AND cp.library_catalog_id IN (SELECT library_catalog_id FROM register_hits) AND "
                           "(cp.library_id, cp.library_catalog_id, " +
                           issueKeyValue + ") IN (SELECT library_id, library_catalog_id, issue_key FROM register_hits)";
            } else {
                narrowed = " AND (" + join(matchConditions, " OR ") + ")";
            }
        }
        args.insert(args.end(), whereArgs.begin(), whereArgs.end());

        const bool readsLibraryName = sortKey == "library";
        // The issues, one row each with what orders them, named as the order reads them.
        std::string issues;
        if (keptIssues) {
            // The kept issues, of the hits alone when copy columns are searched; a match on the
            // holding or library alone filters them.
            std::string from = copyHits ? "register_hits rh CROSS JOIN periodical_register_issues s ON "
                                          "s.library_catalog_id = rh.library_catalog_id AND s.library_id = "
                                          "rh.library_id AND s.issue_key = rh.issue_key"
                                        : "periodical_register_issues s CROSS JOIN holdings h ON h.id = "
                                          "s.library_catalog_id";
            if (readsLibraryName) from += " LEFT JOIN libraries l ON l.id = s.library_id";
            std::string issueWhere = scopeOf("s");
            if (!search.empty() && !copyHits) issueWhere += " AND (" + join(keyMatches("s"), " OR ") + ")";
            issues = std::string("SELECT s.library_id, s.library_catalog_id, s.issue_key, ") +
                     (copyHits ? "rh.title" : "h.title") + " AS title, " + (readsLibraryName ? "l.name" : "NULL") +
                     " AS library_name, s.copy_count, s.issue_date, s.publication_date, s.arrival_date FROM " + from +
                     " WHERE " + issueWhere;
        } else {
            // The first pass reads only what chooses, orders and counts the issues: with the stored
            // keys that is the register index alone.
            const auto firstCopies = [&](const std::string& titleOf, const std::string& from) {
                std::string sql = "SELECT cp.id AS copy_id, cp.library_id, cp.library_catalog_id, " + issueKey + ", " +
                                  keys.receivedAt + " AS received_at, cp.updated_at, cp.created_at, " + keys.issueDate +
                                  " AS issue_date_value, " + keys.publicationDate + " AS publication_date_value, " +
                                  titleOf + " AS title";
                if (readsLibraryName) sql += ", l.name AS library_name";
                sql += " FROM " + from;
                if (readsLibraryName) sql += " LEFT JOIN libraries l ON l.id = cp.library_id";
                return sql + " WHERE ";
            };
            std::string copiesRead;
            if (drivenByHits) {
                // Each hit's copies are read through the leading columns of the register index; a copy
                // without an issue key is an issue of its own, keyed by its id, found by that id (of the
                // same type: an id never equals a number key, as in the grouping).
                copiesRead =
                    firstCopies("rh.title",
                                "register_hits rh CROSS JOIN copies cp ON cp.library_catalog_id = rh.library_catalog_id "
                                "AND cp.library_id = rh.library_id AND cp.periodical_issue_key = rh.issue_key") +
                    where + " UNION ALL " +
                    firstCopies("rh.title", "register_hits rh CROSS JOIN copies cp ON cp.id = rh.issue_key") +
                    "cp.periodical_issue_key IS NULL AND typeof(cp.id) = typeof(rh.issue_key) AND cp.library_catalog_id = "
                    "rh.library_catalog_id AND cp.library_id = rh.library_id AND " + where;
                args.insert(args.end(), whereArgs.begin(), whereArgs.end());
            } else {
                copiesRead = firstCopies("h.title", "holdings h CROSS JOIN copies cp ON cp.library_catalog_id = h.id") +
                             where + narrowed;
            }
            // Only the columns the chosen order reads are aggregated over every issue.
            const auto orderColumn = [](bool needed, const std::string& expression, const char* name) {
                return ", " + (needed ? expression : std::string("NULL")) + " AS " + name;
            };
            issues = "SELECT library_id, library_catalog_id, issue_key, MIN(title) AS title" +
                     orderColumn(sortKey == "library", "MIN(library_name)", "library_name") +
                     orderColumn(sortKey == "copyCount", "COUNT(DISTINCT copy_id)", "copy_count") +
                     orderColumn(sortKey == "issueDate", "MIN(issue_date_value)", "issue_date") +
                     orderColumn(sortKey == "publicationDate", "MIN(publication_date_value)", "publication_date") +
                     orderColumn(sortKey != "library" && sortKey != "copyCount",
                                 "MAX(COALESCE(received_at, NULLIF(updated_at, ''), created_at))", "arrival_date") +
                     " FROM (" + copiesRead + ") r GROUP BY library_id, library_catalog_id, issue_key";
        }

        // First the page's issues with only what orders them, and the total over all issues; then
        // the columns of those issues alone.
        sqlite::Params pageArgs = args;
        pageArgs.emplace_back(limit);
        pageArgs.emplace_back(offset);
        const auto pageKeys =
            db.query(prefix + "SELECT *, COUNT(*) OVER () AS total_groups FROM (" + issues + ") ORDER BY " +
                         registerOrder(request.sortKey, request.sortAsc) + " LIMIT ? OFFSET ?",
                     pageArgs);
        std::int64_t total = 0;
        if (!pageKeys.empty()) {
            const Json& counted = member(pageKeys.front(), "total_groups");
            total = counted.is_number_integer() ? counted.get<std::int64_t>() : 0;
        } else if (offset > 0) {
            const auto counted = db.queryValue(prefix + "SELECT COUNT(*) FROM (" + issues + ")", args);
            const Json value = counted ? counted->toJson() : Json(0);
            total = value.is_number_integer() ? value.get<std::int64_t>() : 0;
        }
        Json items = Json::array();
        if (pageKeys.empty()) {
            return Json{{"items", std::move(items)}, {"total", total}, {"matched", total}, {"limit", limit},
                        {"offset", offset}};
        }

        const auto groupOf = [](const sqlite::Row& row) {
            return registerGroupKeyPart(member(row, "library_id")) + '\x1f' +
                   registerGroupKeyPart(member(row, "library_catalog_id")) + '\x1f' +
                   registerGroupKeyPart(member(row, "issue_key"));
        };
        // The details read the page's holdings alone, so the holdings pass is made again over them.
        std::set<std::string> pageHoldings;
        for (const auto& key : pageKeys) pageHoldings.insert(scalarText(member(key, "library_catalog_id")));
        sqlite::Params detailArgs{tenantId};
        std::string in;
        for (const auto& id : pageHoldings) {
            in += in.empty() ? "?" : ", ?";
            detailArgs.emplace_back(id);
        }
        std::string detailPrefix = holdingsWhere(" AND lc.id IN (" + in + ")");
        const std::string columns =
            "SELECT library_id, library_catalog_id, issue_key, MIN(copy_id) AS first_copy_id, "
            "json_group_array(DISTINCT copy_id ORDER BY copy_row) AS copy_ids, COUNT(DISTINCT copy_id) AS "
            "copy_count, MIN(CASE WHEN TRIM(COALESCE(accession_number, '')) <> '' THEN accession_number END) AS "
            "accession_number, json_group_array(DISTINCT accession_number ORDER BY copy_row) AS accession_numbers, "
            "MIN(library_name) AS library_name, "
            "MIN(catalog_id) AS catalog_id, MIN(title) AS title, MIN(material_type_key) AS material_type_key, "
            "MIN(copy_fields_json) AS copy_fields_json, MIN(" + registerMetaOrNull("volumeNumber") +
            ") AS volume_number, MIN(" + registerMetaOrNull("issueNumber") + ") AS issue_number, MIN(COALESCE(" +
            registerMetaOrNull("issueDate") + ", " + registerMetaOrNull("coverDate") + ")) AS issue_date, MIN(COALESCE(" +
            registerMetaOrNull("publicationDate") + ", " + registerMetaOrNull("publishedDate") +
            ")) AS publication_date, MAX(COALESCE(" + registerMetaOrNull("receivedAt") +
            ", NULLIF(updated_at, ''), created_at)) AS arrival_date, MAX(COALESCE(" +
            registerMetaOrNull("acquisitionSource") + ", " + registerMetaOrNull("acquisition_source") +
            ")) AS acquisition_source, MAX(" + registerMetaOrNull("vendor") +
            ") AS vendor, json_group_array(DISTINCT COALESCE(" + registerMetaOrNull("pricePerCopy") + ", " +
            registerMetaOrNull("price_per_copy") + ") ORDER BY copy_row) AS prices";
        // Their copies' metadata is read here. The lists keep the copies in the order they were
        // stored, however the copies are reached.
        const auto copiesOf = [&](const std::string& from) {
            return "SELECT cp.id AS copy_id, cp.rowid AS copy_row, cp.library_id, cp.library_catalog_id, "
                   "cp.accession_number, cp.copy_metadata_json AS m, cp.created_at, cp.updated_at, h.catalog_id, "
                   "h.material_type_key, h.title, h.copy_fields_json, l.name AS library_name, " +
                   issueKey + " FROM " + from + " LEFT JOIN libraries l ON l.id = cp.library_id WHERE ";
        };
        std::string detailCopies;
        if (storedKeys) {
            // With the stored keys only the page's issues are read: each through the leading columns
            // of the register index, and a copy without an issue key (keyed by its own id) by that id,
            // of the same type, as the grouping compares them. A copy is in one branch at most.
            std::string values;
            for (const auto& key : pageKeys) {
                values += values.empty() ? "(?, ?, ?)" : ", (?, ?, ?)";
                for (const char* column : {"library_id", "library_catalog_id", "issue_key"}) {
                    detailArgs.push_back(registerKeyParam(member(key, column)));
                }
            }
            detailPrefix += ", page_issues(library_id, library_catalog_id, issue_key) AS (VALUES " + values + ") ";
            detailCopies =
                copiesOf("page_issues pi CROSS JOIN copies cp ON cp.library_catalog_id = pi.library_catalog_id AND "
                         "cp.library_id = pi.library_id AND cp.periodical_issue_key = pi.issue_key INNER JOIN "
                         "holdings h ON h.id = cp.library_catalog_id") +
                where + " UNION ALL " +
                copiesOf("page_issues pi CROSS JOIN copies cp ON cp.id = pi.issue_key INNER JOIN holdings h ON h.id = "
                         "cp.library_catalog_id") +
                "cp.periodical_issue_key IS NULL AND typeof(cp.id) = typeof(pi.issue_key) AND cp.library_catalog_id = "
                "pi.library_catalog_id AND cp.library_id = pi.library_id AND " + where;
            detailArgs.insert(detailArgs.end(), whereArgs.begin(), whereArgs.end());
            detailArgs.insert(detailArgs.end(), whereArgs.begin(), whereArgs.end());
        } else {
            detailCopies = copiesOf("holdings h CROSS JOIN copies cp ON cp.library_catalog_id = h.id") + where;
            detailArgs.insert(detailArgs.end(), whereArgs.begin(), whereArgs.end());
        }
        std::map<std::string, sqlite::Row> details;
        for (auto& row : db.query(detailPrefix + columns + " FROM (" + detailCopies +
                                      ") r GROUP BY library_id, library_catalog_id, issue_key",
                                  detailArgs)) {
            auto key = groupOf(row);
            details.emplace(std::move(key), std::move(row));
        }
        // A row's id joins its holding and its issue key as text, so an issue keyed by a value that
        // is no text (the number 5) would share its id with the holding's issue keyed by the text "5"
        // (whose copies are listed in any library); only then is it marked " (number)", as often as
        // a text key holds the marked form too. Every other row keeps the plain form.
        const auto heldAsText = [&](const Json& holding, const std::string& text) {
            // The kept issues hold one row per issue and library: a bound text equals text keys only.
            if (keptIssues) {
                return db.queryValue("SELECT 1 FROM periodical_register_issues WHERE library_catalog_id = ? AND "
                                     "issue_key = ? AND tenant_id = ? LIMIT 1",
                                     {registerKeyParam(holding), text, tenantId})
                    .has_value();
            }
            return db.queryValue("SELECT 1 FROM copies cp WHERE cp.library_catalog_id = ? AND cp.tenant_id = ? AND "
                                 "cp.deleted_at IS NULL AND " + keys.received + " AND typeof(" + issueKeyValue +
                                     ") = 'text' AND " + issueKeyValue + " = ? LIMIT 1",
                                 {registerKeyParam(holding), tenantId, text})
                .has_value();
        };
        const std::string zoneId = collection::organizationTimeZoneId(db);
        for (const auto& key : pageKeys) {
            const auto found = details.find(groupOf(key));
            if (found == details.end()) continue;
            Json item = registerRow(found->second, zoneId);
            if (!member(key, "issue_key").is_string()) {
                const Json& holding = member(key, "library_catalog_id");
                std::string issueText = item["issueGroupKey"].get<std::string>();
                bool marked = false;
                while (heldAsText(holding, issueText)) {
                    issueText += " (number)";
                    marked = true;
                }
                if (marked) item["id"] = scalarText(holding) + "::" + issueText;
            }
            items.push_back(std::move(item));
        }
        return Json{{"items", std::move(items)}, {"total", total}, {"matched", total}, {"limit", limit},
                    {"offset", offset}};
    });
}

}  // namespace shelvora::collection
