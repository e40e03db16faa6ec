#include "core/database/sqlite/modules/collection_items/collection_list_query.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/database/sqlite/modules/collection_items/catalog_search_text.h"
#include "core/database/sqlite/modules/collection_items/collection_count_tally.h"
#include "core/database/sqlite/modules/collection_items/collection_item_row.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/collection_value_walk.h"
#include "core/database/sqlite/modules/collection_items/holding_created_indexes.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/library_catalog_ids.h"
#include "core/database/sqlite/modules/collection_items/library_title_page.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/collection_items/periodical_summary.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/clock.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

constexpr int kPageLimit = 100;
constexpr int kIdLimit = 5000;
// Copy rows of a periodical page, or of one item, are read only up to this many copies.
constexpr std::int64_t kCopyRowLimit = 1000;

constexpr const char* kCatalogAndSummaryColumns =
    "c.id AS catalog_id, c.catalog_uuid, c.primary_title, c.subtitle, c.publisher_name, c.isbn_10, c.isbn_13, "
    "c.cover_url, c.metadata_json, c.created_at AS catalog_created_at, c.updated_at AS catalog_updated_at, "
    "COALESCE(lcs.total_copies, 0) AS summary_total_copies, "
    "COALESCE(lcs.current_periodical_issue_count, 0) AS summary_current_periodical_issue_count, "
    "COALESCE(lcs.issued_count, 0) AS summary_issued_count, lcs.status_summary AS summary_status";

constexpr const char* kAllLibrariesColumns =
    "lc.id AS library_catalog_id, lc.library_catalog_uuid, lc.tenant_id, lc.library_id, lc.tenant_catalog_id, "
    "tc.tenant_catalog_uuid, lc.material_type_key, lc.local_metadata_json, lc.circulation_rules_json, "
    "lc.acquisition_defaults_json, lc.display_rules_json, l.name AS library_name, "
    "lc.created_at AS library_catalog_created_at, lc.updated_at AS library_catalog_updated_at, ";

constexpr const char* kVirtualId = "'tenant-catalog:' || tc.id || ':library:' || l.id";

std::string selectedLibraryColumns() {
    return std::string("COALESCE(lc.id, ") + kVirtualId + ") AS library_catalog_id, COALESCE(lc.library_catalog_uuid, " +
           kVirtualId +
           ") AS library_catalog_uuid, COALESCE(lc.tenant_id, tc.tenant_id) AS tenant_id, l.id AS library_id, "
           "tc.id AS tenant_catalog_id, tc.tenant_catalog_uuid, " +
           kEffectiveMaterialType +
           " AS material_type_key, COALESCE(lc.local_metadata_json, tc.local_metadata_json) AS local_metadata_json, "
           "lc.circulation_rules_json, lc.acquisition_defaults_json, lc.display_rules_json, l.name AS library_name, "
           "COALESCE(lc.created_at, tc.created_at) AS library_catalog_created_at, "
           "COALESCE(lc.updated_at, tc.updated_at) AS library_catalog_updated_at, ";
}

constexpr const char* kCopyColumns =
    "id, copy_uuid, library_id, library_catalog_id, accession_number, barcode, qr_code, rfid_uid, shelf_location, "
    "status, copy_metadata_json, created_at, updated_at";

std::string trimmedOr(const std::optional<std::string>& value) { return value ? trim(*value) : std::string(); }

std::string textOf(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    return scalarText(value);
}

// The actor's libraries when no library is chosen; a chosen library must pass the access check.
std::optional<std::vector<std::string>> accessibleLibraries(SqliteDatabase& database, const std::string& libraryId) {
    if (!libraryId.empty()) {
        database.requireCurrentActorLibraryAccess({libraryId});
        return std::nullopt;
    }
    return database.currentActorLibraryIds();
}

// Past this many candidates a walk in list order meets a page of matches sooner than a sort of all
// the candidates would.
constexpr int kSortedCandidateLimit = 5000;

// Narrows an all-libraries "all fields", ISBN or identifier search to the holdings its text index
// names. A page does so only while the candidates are few enough to sort; a count always does.
// Returns whether the search's holdings are then named by their ids (selectFromAllLibraries'
// byHoldingKeys): an exact identifier of the copies, or an exact ISBN or identifier so narrowed.
bool narrowToSearchCandidates(sqlite::Connection& db, WhereParts& where, const std::string& tenantId,
                              const CollectionListFilter& filter, bool forPage) {
    const bool named = collectionSearchNamesHoldings(filter);
    auto candidates = collectionSearchCandidates(filter, tenantId);
    if (!candidates || !holdingSearchTextExists(db)) return named;
    if (forPage) {
        sqlite::Params args = candidates->args;
        args.insert(args.begin(), tenantId);
        args.emplace_back(kSortedCandidateLimit);
        // The candidates are read by their ids (at most the limit of them), never found by walking
        // the organization's holdings.
        const auto found = db.queryValue("SELECT COUNT(*) FROM (SELECT 1 FROM library_catalogs lc WHERE "
                                         "+lc.tenant_id = ? AND lc.deleted_at IS NULL AND " +
                                             candidates->sql + " LIMIT ?)",
                                         args);
        if (!found || found->toJson().get<long long>() >= kSortedCandidateLimit) return named;
    }
    where.sql += " AND " + candidates->sql;
    for (auto& arg : candidates->args) where.args.push_back(std::move(arg));
    return named || collectionSearchCandidatesAreFew(filter);
}

// Narrows one library's "all fields" search to its candidates while both text indexes exist and the
// library's own name does not match the term (a matching name matches every row).
std::optional<SelectedLibrarySlotNarrowing> narrowSelectedLibrarySlots(sqlite::Connection& db,
                                                                       const std::string& tenantId,
                                                                       const std::string& libraryId,
                                                                       const CollectionListFilter& filter) {
    auto narrowing = selectedLibrarySearchCandidates(filter);
    if (!narrowing || !holdingSearchTextExists(db) || !catalogSearchTextExists(db)) return std::nullopt;
    sqlite::Params args{libraryId, tenantId};
    for (const auto& arg : narrowing->libraryNameMatch.args) args.push_back(arg);
    if (db.queryValue("SELECT 1 FROM libraries l WHERE l.id = ? AND l.tenant_id = ? AND " +
                          narrowing->libraryNameMatch.sql,
                      args)) {
        return std::nullopt;
    }
    return narrowing;
}

const SelectedLibrarySlotNarrowing* narrowingOrNone(const std::optional<SelectedLibrarySlotNarrowing>& narrowing) {
    return narrowing ? &*narrowing : nullptr;
}

// The sum of the kept counts of the types the keys take in (or, excluding, leave out); every type
// when there are no keys.
std::int64_t keptCountOfTypes(const std::map<std::string, std::int64_t>& counts, const std::vector<std::string>& keys,
                              bool exclude) {
    std::int64_t total = 0;
    for (const auto& [type, count] : counts) {
        const bool named = std::find(keys.begin(), keys.end(), type) != keys.end();
        if (keys.empty() || named != exclude) total += count;
    }
    return total;
}

long long millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

CollectionListQuery::CollectionListQuery(SqliteDatabase& database, CollectionSchema& schema,
                                         std::shared_ptr<const Clock> clock, LocalCoverPathResolver coverResolver)
    : _database(database),
      _schema(schema),
      _clock(clock ? std::move(clock) : std::make_shared<SystemClock>()),
      _coverResolver(std::move(coverResolver)),
      _allIds(_clock),
      _counts(_clock) {}

CalendarDate CollectionListQuery::today(sqlite::Connection& db) const { return organizationDayAt(db, _clock->now()); }

Json CollectionListQuery::getCollectionItemRows(const CollectionItemPageRequest& request) {
    requireCollectionListFilter(request.filter);
    const auto started = std::chrono::steady_clock::now();
    const std::string tenantId = trim(request.tenantId);
    const std::string libraryId = trimmedOr(request.filter.libraryId);
    const auto accessible = accessibleLibraries(_database, libraryId);
    _schema.ensureTablesForRead();
    const auto ensureMs = millisecondsSince(started);

    return _database.withConnection([&](sqlite::Connection& db) {
        const CalendarDate day = today(db);
        auto where = collectionItemWhere(request.filter, accessible, periodicalFormatDate(day));
        const bool byHoldingKeys =
            libraryId.empty() && narrowToSearchCandidates(db, where, tenantId, request.filter, true);
        const bool limited = request.limit > 0;
        const int limit = limited ? std::clamp(request.limit, 1, kPageLimit) : -1;
        const int offset = std::max(request.offset, 0);
        const auto libraryCatalogId = trimmedOr(request.libraryCatalogId);
        if (request.libraryCatalogId) {
            where.sql += " AND lc.id = ?";
            where.args.emplace_back(libraryCatalogId);
        }
        const bool joinIndex = CollectionSchema::needsSearchIndex(request.filter.search, request.filter.searchField);
        const bool periodicals = collectionRequestTargetsPeriodicals(request.filter);

        // A page near the top of the title order, without a search or a chosen row, is read by
        // walking the title indexes; every other page sorts all of its matches.
        const bool titleWalk = limited && offset + limit <= kSortedCandidateLimit && !request.libraryCatalogId &&
                               trimmedOr(request.filter.search).empty() &&
                               collectionOrderIsLibraryListTitle(request.sortKey, joinIndex);

        std::string sql;
        sqlite::Params args;
        if (libraryId.empty()) {
            sql = selectFromAllLibraries(std::string(kAllLibrariesColumns) + kCatalogAndSummaryColumns, joinIndex,
                                         false, titleWalk && holdingTitleIndexExists(db),
                                         byHoldingKeys);
            args.emplace_back(tenantId);
        } else {
            const auto narrowing = narrowSelectedLibrarySlots(db, tenantId, libraryId, request.filter);
            std::optional<std::string> candidates;
            if (titleWalk && !narrowing) {
                candidates = libraryTitlePageCandidates(db, tenantId, libraryId, where, request.sortAsc, offset + limit);
            }
            if (candidates) {
                sql = selectFromListedLibrarySlots(selectedLibraryColumns() + kCatalogAndSummaryColumns);
                args = {*candidates, libraryId, tenantId};
            } else {
                sql = selectFromSelectedLibrarySlots(selectedLibraryColumns() + kCatalogAndSummaryColumns, joinIndex,
                                                     false, narrowingOrNone(narrowing));
                args = selectedLibraryCollectionSlotArgs(tenantId, libraryId, narrowingOrNone(narrowing));
            }
        }
        sql += " " + where.sql + " " + collectionItemOrder(request.sortKey, request.sortAsc, periodicals, joinIndex,
                                                                 libraryId.empty());
        for (const auto& arg : where.args) args.push_back(arg);
        if (limited) {
            sql += " LIMIT ? OFFSET ?";
            args.emplace_back(limit);
            args.emplace_back(offset);
        }
        const auto queryStarted = std::chrono::steady_clock::now();
        // A page near the top of the type or library order, without a search or a chosen row, is
        // read value by value; the sort above serves where no walk does.
        std::optional<std::vector<sqlite::Row>> walked;
        if (libraryId.empty() && limited && offset + limit <= kSortedCandidateLimit && !request.libraryCatalogId &&
            trimmedOr(request.filter.search).empty() && !joinIndex && collectionOrderWalksValues(request.sortKey)) {
            const std::string columns = std::string(kAllLibrariesColumns) + kCatalogAndSummaryColumns;
            walked = walkCollectionValues(db, {.tenantId = tenantId, .sortKey = *request.sortKey,
                                               .sortAsc = request.sortAsc, .columns = columns, .where = &where,
                                               .filter = &request.filter, .accessibleLibraryIds = &accessible,
                                               .offset = offset, .limit = limit});
        }
        const auto rows = walked ? std::move(*walked) : db.query(sql, args);
        const auto queryMs = millisecondsSince(queryStarted);

        // Periodical pages read their copies in one query while the page holds at most 1000.
        const auto copiesStarted = std::chrono::steady_clock::now();
        std::map<std::string, std::vector<sqlite::Row>> copiesByItem;
        if (periodicals) {
            std::vector<std::string> ids;
            std::int64_t total = 0;
            for (const auto& row : rows) {
                const auto id = trim(textOf(row["library_catalog_id"]));
                if (!id.empty() && !isVirtualLibraryCatalogId(id)) ids.push_back(id);
                if (row["summary_total_copies"].is_number_integer()) total += row["summary_total_copies"].get<std::int64_t>();
            }
            if (!ids.empty() && total <= kCopyRowLimit) {
                std::string copySql = std::string("SELECT ") + kCopyColumns +
                                      " FROM copies WHERE deleted_at IS NULL AND library_catalog_id IN (";
                sqlite::Params copyArgs;
                for (std::size_t i = 0; i < ids.size(); ++i) {
                    copySql += i == 0 ? "?" : ", ?";
                    copyArgs.emplace_back(ids[i]);
                }
                copySql += ") ORDER BY library_catalog_id ASC, created_at ASC";
                for (auto& copy : db.query(copySql, copyArgs)) {
                    copiesByItem[textOf(copy["library_catalog_id"])].push_back(std::move(copy));
                }
            }
        }
        const auto copiesMs = millisecondsSince(copiesStarted);

        const auto serializeStarted = std::chrono::steady_clock::now();
        const auto owners = collectionOwningLibrariesByTenantCatalog(db, tenantId, rows);
        Json items = Json::array();
        static const std::vector<sqlite::Row> kNoCopies;
        for (const auto& row : rows) {
            const auto copies = copiesByItem.find(textOf(row["library_catalog_id"]));
            const auto owner = owners.find(trim(textOf(row["tenant_catalog_id"])));
            items.push_back(serializeCollectionItemRow(lightweightCollectionListCoverRow(row),
                                                       copies == copiesByItem.end() ? kNoCopies : copies->second, false,
                                                       owner == owners.end() ? Json::array() : owner->second, day));
        }
        const auto totalMs = millisecondsSince(started);
        if (totalMs >= 1000) {
            SupportLogger::log("CollectionItems local page load slow: total=" + std::to_string(totalMs) +
                               "ms ensure=" + std::to_string(ensureMs) + "ms query=" + std::to_string(queryMs) +
                               "ms copies=" + std::to_string(copiesMs) +
                               "ms serialize=" + std::to_string(millisecondsSince(serializeStarted)) +
                               "ms rows=" + std::to_string(rows.size()) + " limit=" + std::to_string(limit) +
                               " offset=" + std::to_string(offset) +
                               " search=" + (trimmedOr(request.filter.search).empty() ? "false" : "true"));
        }
        return items;
    });
}

std::int64_t CollectionListQuery::countCollectionItemRows(const std::string& rawTenantId,
                                                          const CollectionListFilter& filter) {
    requireCollectionListFilter(filter);
    const std::string tenantId = trim(rawTenantId);
    const std::string libraryId = trimmedOr(filter.libraryId);
    const auto accessible = accessibleLibraries(_database, libraryId);
    _schema.ensureTables();

    return _database.withConnection([&](sqlite::Connection& db) -> std::int64_t {
        // The kept tally answers a count filtered by type alone, for any librarian, from a few
        // rows; the queries below count while the tally is not in place. The unfiltered count
        // takes in holdings without a catalogue record and the filtered one does not: each reads
        // the part of the tally that counts as it does.
        if (const auto types = collectionTypeOnlySelection(filter)) {
            std::optional<std::map<std::string, std::int64_t>> kept;
            if (accessible) {
                kept = keptFilteredCollectionCountsByType(db, tenantId, normalizedCollectionMaterialTypeKeys(*accessible));
            } else if (canUseFastCollectionCount(filter)) {
                kept = keptCollectionCountsByType(db, tenantId, libraryId);
            } else if (libraryId.empty()) {
                kept = keptFilteredCollectionCountsByType(db, tenantId, std::nullopt);
            }
            if (kept) return keptCountOfTypes(*kept, types->keys, types->exclude);
        }
        // So does the every-library count narrowed by a copy status or a smart list the tally keeps.
        if (const auto narrowed = collectionNarrowedTypeSelection(filter); narrowed && libraryId.empty()) {
            if (const auto part = keptCollectionCountPart(narrowed->statusToken, narrowed->smartList)) {
                const auto kept = keptFilteredCollectionCountsByType(
                    db, tenantId,
                    accessible ? std::optional(normalizedCollectionMaterialTypeKeys(*accessible)) : std::nullopt, part);
                if (kept) return keptCountOfTypes(*kept, narrowed->types.keys, narrowed->types.exclude);
            }
        }
        std::string sql;
        sqlite::Params args;
        if (!accessible && canUseFastCollectionCount(filter)) {
            const auto keys = normalizedCollectionMaterialTypeKeys(filter.materialTypeKeys);
            const bool exclude = trimmedOr(filter.materialTypeMode) == "exclude";
            if (libraryId.empty()) {
                // The organization record only decides the material type: without keys the count
                // reads the holdings' own index alone.
                sql = std::string("SELECT COUNT(*) AS count FROM library_catalogs lc ") +
                      (keys.empty() ? "" : "LEFT JOIN tenant_catalogs tc ON tc.id = lc.tenant_catalog_id ") +
                      "WHERE lc.tenant_id = ? AND lc.deleted_at IS NULL";
                args.emplace_back(tenantId);
            } else {
                sql = selectFromSelectedLibrarySlots("COUNT(*) AS count", false, true);
                args = selectedLibraryCollectionSlotArgs(tenantId, libraryId);
            }
            if (!keys.empty()) {
                sql += std::string(" AND ") + kEffectiveMaterialType + (exclude ? " NOT IN (" : " IN (");
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    sql += i == 0 ? "?" : ", ?";
                    args.emplace_back(keys[i]);
                }
                sql += ")";
            }
        } else if (libraryId.empty() && trimmedOr(filter.smartList) == "recent" && holdingCreatedIndexesExist(db)) {
            // The recent holdings are read by their creation time, in two counts that exclude each
            // other, each through its index.
            CollectionListFilter others = filter;
            others.smartList.reset();
            auto where = collectionItemWhere(others, accessible, periodicalFormatDate(today(db)));
            const bool byHoldingKeys = narrowToSearchCandidates(db, where, tenantId, others, false);
            const auto select = selectFromAllLibraries("COUNT(*) AS count", true, true, false, byHoldingKeys);
            sql = "SELECT 0";
            for (const auto& arm : recentCollectionItemArms()) {
                sql += " + (" + select + " " + where.sql + " " + arm.sql + ")";
                args.emplace_back(tenantId);
                args.insert(args.end(), where.args.begin(), where.args.end());
                args.insert(args.end(), arm.args.begin(), arm.args.end());
            }
        } else {
            auto where = collectionItemWhere(filter, accessible, periodicalFormatDate(today(db)));
            if (libraryId.empty()) {
                const bool byHoldingKeys = narrowToSearchCandidates(db, where, tenantId, filter, false);
                sql = selectFromAllLibraries("COUNT(*) AS count", true, true, false, byHoldingKeys);
                args.emplace_back(tenantId);
            } else {
                const auto narrowing = narrowSelectedLibrarySlots(db, tenantId, libraryId, filter);
                sql = selectFromSelectedLibrarySlots("COUNT(*) AS count", true, false, narrowingOrNone(narrowing));
                args = selectedLibraryCollectionSlotArgs(tenantId, libraryId, narrowingOrNone(narrowing));
            }
            sql += " " + where.sql;
            for (auto& arg : where.args) args.push_back(std::move(arg));
        }
        return *_counts.get(db, sql, args, [&]() -> std::int64_t {
            const auto value = db.queryValue(sql, args);
            if (!value) return 0;
            const Json count = value->toJson();
            return count.is_number_integer() ? count.get<std::int64_t>() : 0;
        });
    });
}

std::vector<std::string> CollectionListQuery::getCollectionItemIds(const std::string& rawTenantId,
                                                                   const CollectionListFilter& filter, int limit,
                                                                   int offset) {
    requireCollectionListFilter(filter);
    const std::string tenantId = trim(rawTenantId);
    const std::string libraryId = trimmedOr(filter.libraryId);
    const auto accessible = accessibleLibraries(_database, libraryId);
    _schema.ensureTablesForRead();

    return _database.withConnection([&](sqlite::Connection& db) {
        auto where = collectionItemWhere(filter, accessible, periodicalFormatDate(today(db)));
        const bool joinIndex = CollectionSchema::needsSearchIndex(filter.search, filter.searchField);
        std::string sql;
        sqlite::Params args;
        if (libraryId.empty()) {
            const bool byHoldingKeys = narrowToSearchCandidates(db, where, tenantId, filter, false);
            sql = selectFromAllLibraries("lc.id AS id", joinIndex, false, false, byHoldingKeys);
            args.emplace_back(tenantId);
            sql += " " + where.sql + " ORDER BY lc.id ASC";
        } else {
            const auto narrowing = narrowSelectedLibrarySlots(db, tenantId, libraryId, filter);
            sql = selectFromSelectedLibrarySlots(std::string("COALESCE(lc.id, ") + kVirtualId + ") AS id", joinIndex,
                                                 false, narrowingOrNone(narrowing));
            args = selectedLibraryCollectionSlotArgs(tenantId, libraryId, narrowingOrNone(narrowing));
            sql += " " + where.sql + " ORDER BY COALESCE(lc.id, tc.id) ASC";
        }
        for (auto& arg : where.args) args.push_back(std::move(arg));
        // The query sorts every match before any offset applies, so reading them all costs one
        // page's read; the later pages come from the memo.
        const auto shared = _allIds.get(db, sql, args, [&] {
            std::vector<std::string> ids;
            for (const auto& row : db.query(sql, args)) {
                auto id = textOf(row["id"]);
                if (!id.empty()) ids.push_back(std::move(id));
            }
            return ids;
        });
        const std::vector<std::string>& all = *shared;
        const auto from = static_cast<std::size_t>(std::max(offset, 0));
        if (from >= all.size()) return std::vector<std::string>{};
        const auto count = std::min(all.size() - from, static_cast<std::size_t>(std::clamp(limit, 1, kIdLimit)));
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(from),
                                        all.begin() + static_cast<std::ptrdiff_t>(from + count));
    });
}

Json CollectionListQuery::getCollectionItemRowById(const std::string& tenantId, const std::string& libraryCatalogId) {
    _schema.ensureTables();
    return _database.withConnection(
        [&](sqlite::Connection& db) { return readItemRowById(db, trim(tenantId), trim(libraryCatalogId)); });
}

Json CollectionListQuery::readItemRowById(sqlite::Connection& db, const std::string& tenantId,
                                          const std::string& libraryCatalogId) {
    const auto found = db.queryOne(
        std::string("SELECT ") + kAllLibrariesColumns + kCatalogAndSummaryColumns +
            ", c.description, c.published_year FROM library_catalogs lc INNER JOIN catalogs c ON c.id = lc.catalog_id "
            "LEFT JOIN tenant_catalogs tc ON tc.id = lc.tenant_catalog_id LEFT JOIN libraries l ON l.id = "
            "lc.library_id LEFT JOIN library_catalog_copy_summary lcs ON lcs.library_catalog_id = lc.id "
            "WHERE lc.id = ? AND lc.tenant_id = ? AND lc.deleted_at IS NULL LIMIT 1",
        {libraryCatalogId, tenantId});
    if (!found) return Json::object();

    // A cover that is no local file shows through the record's metadata; nothing is written. A
    // stored local path is kept as it is unless the cover storage resolves it anew.
    sqlite::Row row = *found;
    const auto cover = nullableText(row, "cover_url");
    std::optional<std::string> localPath;
    if (cover && !isOutsideAddress(*cover)) {
        if (_coverResolver) {
            if (const auto path = _coverResolver(cover)) localPath = path->string();
        } else {
            localPath = *cover;
        }
    }
    if (!localPath) {
        const Json metadata = coverDataFieldsFromRow(row);
        row["cover_url"] = "";
        row["metadata_json"] = metadata.dump();
    } else if (*localPath != *cover) {
        db.execute("UPDATE catalogs SET cover_url = ?, updated_at = ? WHERE id = ?",
                   {*localPath, utcNow(), textOf(row["catalog_id"])});
        row["cover_url"] = *localPath;
    }

    std::vector<sqlite::Row> copies;
    const Json total = row["summary_total_copies"];
    if (!total.is_number_integer() || total.get<std::int64_t>() <= kCopyRowLimit) {
        copies = db.query(std::string("SELECT ") + kCopyColumns +
                              " FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL "
                              "ORDER BY created_at ASC LIMIT ?",
                          {libraryCatalogId, kCopyRowLimit + 1});
        if (copies.size() > static_cast<std::size_t>(kCopyRowLimit)) copies.clear();
    }
    return serializeCollectionItemRow(row, copies, true, Json::array(), today(db));
}

Json CollectionListQuery::periodicalSanitisedDataFieldsWithIssueSummary(Json sanitisedFields,
                                                                        const std::string& materialTypeKey,
                                                                        const Json& copyRows) {
    return collection::periodicalSanitisedDataFieldsWithIssueSummary(std::move(sanitisedFields), materialTypeKey,
                                                                     copyRows, [&] {
        return _database.withConnection([&](sqlite::Connection& db) { return today(db); });
    });
}

CollectionItemReadHooks CollectionListQuery::readHooks() {
    CollectionItemReadHooks hooks;
    hooks.periodicalSanitisedDataFieldsWithIssueSummary = [this](Json sanitisedFields, const std::string& key,
                                                                 const Json& copyRows) {
        return periodicalSanitisedDataFieldsWithIssueSummary(std::move(sanitisedFields), key, copyRows);
    };
    // Writers call this inside their transaction on this thread: the same connection sees their rows.
    hooks.collectionItemRowById = [this](const std::string& tenantId, const std::string& libraryCatalogId) {
        return _database.withConnection(
            [&](sqlite::Connection& db) { return readItemRowById(db, tenantId, libraryCatalogId); });
    };
    return hooks;
}

}  // namespace shelvora::collection
