// The desk's history view: circulation events newest first, filtered, searched and named.
#include <algorithm>

#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"
#include "core/database/sqlite/modules/collection_items/circulation_event_counts.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"

namespace shelvora::collection {

namespace {

// The names an event row shows. The staff member is found by uuid, else by the id written as
// text, each through its index (an OR of the two would read every user for every event).
constexpr const char* kEventHistoryNameJoins =
    " LEFT JOIN libraries l ON l.id = ce.library_id "
    "LEFT JOIN copies cp ON cp.id = ce.copy_id "
    "LEFT JOIN library_catalogs lc ON lc.id = ce.library_catalog_id "
    "LEFT JOIN catalogs c ON c.id = lc.catalog_id "
    "LEFT JOIN members m ON m.id = ce.member_id "
    "LEFT JOIN users u ON u.id = (SELECT x.id FROM users x WHERE x.uuid = ce.performed_by UNION ALL "
    "SELECT x.id FROM users x WHERE x.id = ce.performed_by AND CAST(x.id AS TEXT) = ce.performed_by LIMIT 1)";

std::optional<std::string> historyFilterText(const std::optional<std::string>& value) {
    if (!value || trim(*value).empty()) return std::nullopt;
    return trim(*value);
}

bool historyFilterSet(const std::optional<std::string>& value) { return historyFilterText(value).has_value(); }

constexpr const char* kEventHistoryOrder = " ORDER BY ce.occurred_at DESC, ce.created_at DESC";

Json eventHistoryItem(const sqlite::Row& row) {
    const Json metadata = mapFromJson(member(row, "metadata_json"));
    std::vector<std::string> titleParts;
    for (const char* key : {"primary_title", "subtitle"}) {
        const Json& value = member(row, key);
        if (value.is_string() && !trim(value.get<std::string>()).empty()) titleParts.push_back(value.get<std::string>());
    }
    const auto metadataValue = [&](const char* key) { return metadata.contains(key) ? metadata[key] : Json(); };
    return Json{{"id", member(row, "id")},
                {"eventUuid", member(row, "event_uuid")},
                {"rootTransactionId", member(row, "root_transaction_id")},
                {"transactionId", member(row, "transaction_id")},
                {"previousEventId", member(row, "previous_event_id")},
                {"libraryId", member(row, "library_id")},
                {"copyId", member(row, "copy_id")},
                {"copyUuid", member(row, "copy_uuid")},
                {"libraryCatalogId", member(row, "library_catalog_id")},
                {"memberId", member(row, "member_id")},
                {"eventType", member(row, "event_type")},
                {"status", member(row, "status")},
                {"occurredAt", member(row, "occurred_at")},
                {"dueBefore", member(row, "due_before")},
                {"dueAfter", member(row, "due_after")},
                {"metadata", metadata},
                {"lendingRestrictionApprovalReason", metadataValue("lending_restriction_approval_reason")},
                {"lendingRestrictionApprovedBy", metadataValue("lending_restriction_approved_by")},
                {"performedBy", member(row, "performed_by")},
                {"source", member(row, "source")},
                {"libraryName", member(row, "library_name")},
                {"accessionNumber", member(row, "accession_number")},
                {"barcode", member(row, "barcode")},
                {"title", join(titleParts, " ")},
                {"visibleMemberId", member(row, "member_visible_id")},
                {"memberName", member(row, "member_name")},
                {"performedByName", member(row, "actor_name")},
                {"performedByEmail", member(row, "actor_email")}};
}

}  // namespace

Json CirculationStore::listCollectionCirculationEvents(const std::string& tenantId, const CirculationEventFilters& filters,
                                                       int limit, int offset, const std::string& search) {
    if (auto refusal = field_bounds::searchRefusal(search)) throw StateError(*refusal);
    field_bounds::requireSearchTexts({&filters.libraryId, &filters.rootTransactionId, &filters.transactionId,
                                      &filters.copyId, &filters.memberId, &filters.eventType});
    _schema.ensureTables();
    std::string where = " WHERE ce.tenant_id = ?";
    sqlite::Params params{tenantId};
    const std::pair<const char*, const std::optional<std::string>*> exact[] = {
        {"ce.library_id", &filters.libraryId},   {"ce.root_transaction_id", &filters.rootTransactionId},
        {"ce.transaction_id", &filters.transactionId}, {"ce.copy_id", &filters.copyId},
        {"ce.member_id", &filters.memberId},     {"ce.event_type", &filters.eventType}};
    for (const auto& [column, value] : exact) {
        if (!*value || trim(**value).empty()) continue;
        where += std::string(" AND ") + column + " = ?";
        params.emplace_back(trim(**value));
    }
    addActorLibraryScope(_database, "ce.library_id", where, params);
    const std::string text = trim(search);
    if (!text.empty()) {
        where += " AND " + likeAnyColumn({"m.full_name", "m.library_card_number", ScopedCatalogSql::title(),
                                          ScopedCatalogSql::subtitle(), "cp.accession_number", "cp.barcode", "l.name",
                                          "u.name", "ce.transaction_id"},
                                         circulationLikeContains(text), params);
    }
    const int pageLimit = clampCirculationPageLimit(limit);
    const int pageOffset = std::max(offset, 0);
    return _database.withConnection([&](sqlite::Connection& db) {
        // Without a search every condition is on the event itself: the count reads the events
        // alone (or, when it asks only for a library and a kind, their kept counts) and the names
        // are joined for the page's rows only.
        const std::string joins = std::string(" FROM circulation_events ce") + kEventHistoryNameJoins;
        const bool countsByKind = text.empty() && !historyFilterSet(filters.rootTransactionId) &&
                                  !historyFilterSet(filters.transactionId) && !historyFilterSet(filters.copyId) &&
                                  !historyFilterSet(filters.memberId);
        const long long total =
            countsByKind
                ? countCirculationEventsByKind(_database, db, tenantId, historyFilterText(filters.libraryId),
                                               historyFilterText(filters.eventType))
                : countCirculationRows(
                      db, "SELECT COUNT(*) AS n" + (text.empty() ? std::string(" FROM circulation_events ce") : joins) +
                              where,
                      params);
        sqlite::Params pageParams = params;
        pageParams.emplace_back(pageLimit);
        pageParams.emplace_back(pageOffset);
        const std::string from =
            text.empty() ? " FROM (SELECT ce.* FROM circulation_events ce" + where + kEventHistoryOrder +
                               " LIMIT ? OFFSET ?) ce" + kEventHistoryNameJoins + kEventHistoryOrder
                         : joins + where + kEventHistoryOrder + " LIMIT ? OFFSET ?";
        Json items = Json::array();
        for (const auto& row : db.query(
                 "SELECT ce.*, l.name AS library_name, cp.accession_number, cp.barcode, " + ScopedCatalogSql::title() +
                     " AS primary_title, " + ScopedCatalogSql::subtitle() +
                     " AS subtitle, m.library_card_number AS member_visible_id, m.full_name AS member_name, "
                     "u.name AS actor_name, u.email AS actor_email" + from,
                 pageParams)) {
            items.push_back(eventHistoryItem(row));
        }
        return Json{{"items", items}, {"total", total}, {"limit", pageLimit}, {"offset", pageOffset}};
    });
}

}  // namespace shelvora::collection
