// The desk's record lists (views, smart lists, filters, search, paging), the row form the lists
// and lookups show, and the loans the overdue reminders are built from.
#include <algorithm>

#include "core/database/sqlite/modules/collection_items/catalog_cover_values.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_lookup_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/members/member_card_search.h"
#include "core/database/sqlite/modules/members/member_field_search.h"
#include "core/database/sqlite/modules/collection_items/lost_resolution_suggestions.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_overdue_policy.h"
#include "core/utils/search_text.h"

namespace shelvora::collection {

namespace {

const std::string& deskOpenLoan() {
    static const std::string sql =
        "(ct.closed_at IS NULL AND lower(ct.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("ct") + ")";
    return sql;
}
constexpr const char* kDeskOpenReservation = "(ct.closed_at IS NULL AND lower(ct.transaction_type) = 'reservation')";
constexpr const char* kDeskListJoins =
    " FROM circulation_transactions ct LEFT JOIN copies cp ON cp.id = ct.copy_id "
    "LEFT JOIN library_catalogs lc ON lc.id = ct.library_catalog_id LEFT JOIN catalogs c ON c.id = lc.catalog_id "
    "LEFT JOIN members m ON m.id = ct.member_id";

// The basic fields of a metadata text: its dataFields (when a map) or itself, then "basic".
Json deskBasicFields(const Json& text) {
    Json metadata = mapFromJson(text);
    if (member(metadata, "dataFields").is_object()) metadata = metadata["dataFields"];
    return member(metadata, "basic").is_object() ? metadata["basic"] : Json::object();
}

std::vector<std::string> deskSearchColumns(const std::string& field) {
    if (field == "member") return {"m.full_name", "m.library_card_number", "m.email", "m.phone"};
    if (field == "title") return {ScopedCatalogSql::title(), ScopedCatalogSql::subtitle()};
    if (field == "accession") return {"cp.accession_number"};
    if (field == "barcode") return {"cp.barcode", "cp.qr_code"};
    if (field == "rfid") return {"cp.rfid_uid"};
    return {"m.full_name",      "m.library_card_number", "m.email",        "m.phone",
            ScopedCatalogSql::title(), ScopedCatalogSql::subtitle(), "cp.accession_number", "cp.barcode",
            "cp.qr_code",       "cp.rfid_uid",           "cp.shelf_location"};
}

// An open loan for the exceptions' overdue half, in the terms of its partial index.
std::string deskExceptionLoan(const std::string& alias) {
    return "(" + alias + ".closed_at IS NULL AND lower(" + alias + ".transaction_type) IN ('issue', 'renewal') AND " +
           loanStatusOpen(alias) + ")";
}

// The loans whose member, holding or copy an index finds for the search, as a condition on ct;
// none when a searched column has no index that holds every match (then the view's rows are
// tested). Members and holdings through their trigram indexes (three characters or more, any
// mode: a match of the mode contains the needle), copy identifiers by their comparison keys
// (exact mode only, the live copies those keys index). Copy texts no index holds (shelf places,
// parts of identifiers, copies since deleted or lost) are tested on the loan's own copy row
// alone, so a loan that matches none of the arms is dropped before its holding, record and
// member are read.
std::optional<std::string> deskSearchCandidates(sqlite::Connection& db, const std::string& field,
                                                const std::string& search, const std::string& pattern, bool exact,
                                                const std::string& tenant, sqlite::Params& params) {
    const bool memberColumns = field.empty() || field == "member";
    const bool titleColumns = field.empty() || field == "title";
    const bool copyColumns = field.empty() || field == "accession" || field == "barcode" || field == "rfid";
    std::vector<std::string> arms;
    const auto needle = members::trigramPhraseQuery(toLowerAscii(search));
    if (memberColumns) {
        if (!needle || !members::memberFieldSearchReady(db) || !members::memberCardSearchReady(db)) return std::nullopt;
        arms.push_back("ct.member_id IN (SELECT mfs.member_id" + std::string(members::kMemberFieldSearchFrom) +
                       " WHERE member_field_search_fts MATCH ? AND mfs.field IN ('full_name', 'email', 'phone') "
                       "UNION SELECT mc.member_id FROM member_card_search_fts JOIN member_card_search mc ON mc.id = "
                       "member_card_search_fts.rowid WHERE member_card_search_fts MATCH ?)");
        params.emplace_back(*needle);
        params.emplace_back(*needle);
    }
    if (titleColumns) {
        const auto phrase = holdingSearchAnyPhrase({search});
        if (!phrase || !holdingSearchTextExists(db)) return std::nullopt;
        arms.push_back("ct.library_catalog_id IN (SELECT hst.library_catalog_id FROM holding_search_fts JOIN "
                       "holding_search_text hst ON hst.id = holding_search_fts.rowid WHERE holding_search_fts MATCH ?)");
        params.emplace_back(*phrase);
    }
    if (copyColumns) {
        // Shelf places and parts of identifiers have no index: only an exact identifier is looked up.
        const std::string key = normalizeCopyIdentifier(search);
        if (!exact || field.empty() || key.empty()) {
            std::vector<std::string> columns;
            for (const auto& column : deskSearchColumns(field)) {
                if (column.starts_with("cp.")) columns.push_back("dcp." + column.substr(3));
            }
            arms.push_back("EXISTS (SELECT 1 FROM copies dcp WHERE dcp.id = ct.copy_id AND " +
                           likeAnyColumn(columns, pattern, params) + ")");
            return "(" + join(arms, " OR ") + ")";
        }
        std::vector<std::string> columns = {"accession_number"};
        if (field == "barcode") columns = {"barcode", "qr_code"};
        if (field == "rfid") columns = {"rfid_uid"};
        std::vector<std::string> probes;
        for (const auto& column : columns) {
            probes.push_back("SELECT cp.id FROM copies cp INDEXED BY idx_copies_library_" + column +
                             "_key WHERE cp.tenant_id = ? AND " + copyIdentifierColumnKey("cp." + column) +
                             " = ? AND cp.library_id IN (SELECT id FROM libraries WHERE tenant_id = ?) AND "
                             "cp.deleted_at IS NULL");
            params.emplace_back(tenant);
            params.emplace_back(key);
            params.emplace_back(tenant);
        }
        arms.push_back("ct.copy_id IN (" + join(probes, " UNION ") + ")");
    }
    if (arms.empty()) return std::nullopt;
    return "(" + join(arms, " OR ") + ")";
}

}  // namespace

int clampCirculationPageLimit(int limit) { return std::clamp(limit, 1, 500); }

std::string circulationLikeContains(const std::string& text) { return "%" + sqlite::escapeLike(text) + "%"; }

void addActorLibraryScope(const SqliteDatabase& database, const char* column, std::string& where,
                          sqlite::Params& params) {
    const auto libraries = database.currentActorLibraryIds();
    if (!libraries) return;
    if (libraries->empty()) {
        where += " AND 0";
        return;
    }
    std::string marks;
    for (const auto& id : *libraries) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    where += std::string(" AND ") + column + " IN (" + marks + ")";
}

std::string likeAnyColumn(const std::vector<std::string>& columns, const std::string& pattern, sqlite::Params& params,
                          const char* mark) {
    std::string group;
    for (const auto& column : columns) {
        group += (group.empty() ? "" : " OR ") + ("(" + column + ") LIKE " + mark + " ESCAPE '\\'");
        params.emplace_back(pattern);
    }
    return "(" + group + ")";
}

long long countCirculationRows(sqlite::Connection& executor, const std::string& sql, const sqlite::Params& params) {
    const auto row = executor.queryOne(sql, params);
    return row ? circulationIntegerOr(member(*row, "n"), 0) : 0;
}

std::optional<std::string> circulationCoverUrl(const Json& row) {
    if (auto url = coverUrl(deskBasicFields(member(row, "local_metadata_json")))) return url;
    const Json& shared = member(row, "catalog_metadata_json").is_null() ? member(row, "library_catalog_metadata_json")
                                                                         : member(row, "catalog_metadata_json");
    if (auto url = coverUrl(deskBasicFields(shared))) return url;
    return nullableText(row, "cover_url");
}

Json serializeCirculationManagerRow(sqlite::Connection& executor, const Json& row,
                                    const CirculationOverduePolicy& overdue) {
    Json form = serializeCirculationTransaction(row);
    const Json& local = member(row, "local_metadata_json").is_null() ? member(row, "library_catalog_metadata_json")
                                                                      : member(row, "local_metadata_json");
    const Json metadata = mapFromJson(local);
    const Json& dataFields = member(metadata, "dataFields");
    const Json basic = member(dataFields, "basic").is_object() ? dataFields["basic"] : Json::object();
    const auto part = [&](const char* key, const char* column) {
        return trim(basic.contains(key) ? scalarText(basic[key]) : memberText(row, column));
    };
    std::vector<std::string> parts;
    for (const auto& text : {part("title", "primary_title"), part("subtitle", "subtitle")}) {
        if (!text.empty()) parts.push_back(text);
    }
    const std::string title = trim(join(parts, " "));
    form["title"] = title.empty() ? std::string("-") : title;
    form["libraryName"] = deskTextOrNull(row, "library_name");
    for (const auto& [key, column] : {std::pair{"memberName", "member_name"}, std::pair{"memberVisibleId", "member_visible_id"},
                                      std::pair{"memberEmail", "member_email"}, std::pair{"memberPhone", "member_phone"}}) {
        form[key] = deskTextOrNull(row, column);
    }
    form["materialType"] = nullableText(row, "material_type_key").value_or("book");
    const auto cover = circulationCoverUrl(row);
    for (const char* key : {"imageUrl", "coverUrl", "cover_image_url"}) form[key] = cover ? Json(*cover) : Json();
    for (const auto& [key, column] :
         {std::pair{"accessionNumber", "accession_number"}, std::pair{"barcode", "barcode"}, std::pair{"qrCode", "qr_code"},
          std::pair{"rfidUid", "rfid_uid"}, std::pair{"shelfLocation", "shelf_location"}, std::pair{"copyStatus", "copy_status"}}) {
        form[key] = deskTextOrNull(row, column);
    }
    form["storedStatus"] = member(row, "status");
    CirculationOverdueAssessment assessment = CirculationOverdueAssessment::notOverdue();
    if (member(row, "closed_at").is_null() && !loanClosedByStatus(nullableText(row, "status").value_or(""))) {
        if (const auto due = nullableText(row, "due_at")) {
            if (const auto parsed = parseCirculationTime(executor, *due)) assessment = overdue.assess(parsed);
        }
    }
    form["status"] = assessment.effectiveStatus(nullableText(row, "status"));
    form["overdueDays"] = assessment.overdueDays;
    form["dueStatus"] = assessment.dueStatus;
    auto last = nullableText(row, "closed_at");
    if (!last) last = nullableText(row, "opened_at");
    if (!last) last = nullableText(row, "created_at");
    form["lastTransaction"] = last ? Json(*last) : Json();
    return form;
}

Json CirculationStore::listCirculationManagerRows(const std::string& tenantId, const CirculationListQuery& query) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) return Json{{"items", Json::array()}, {"total", 0}, {"matched", 0}};
    _schema.ensureTables();
    const auto nowTime = circulationClockNow(_database);
    const std::string now = circulationTimeText(nowTime);
    const std::string weekAgo = circulationTimeText(nowTime - std::chrono::hours(24 * 7));

    std::string where = " WHERE ct.tenant_id = ?";
    sqlite::Params params{tenant};
    const auto add = [&](const std::string& condition, sqlite::Params values = {}) {
        where += " AND " + condition;
        for (auto& value : values) params.push_back(std::move(value));
    };
    const std::string library = trim(query.libraryId.value_or(""));
    if (!library.empty()) add("ct.library_id = ?", {library});
    addActorLibraryScope(_database, "ct.library_id", where, params);

    const std::string view = query.view.value_or("");
    if (view == "reservations") {
        add(kDeskOpenReservation);
    } else if (view == "exceptions") {
        // Each half through an index of its own: overdue open loans, and loans held by their status.
        // The open loans' own index is named: the index of every loan by due time leads with the
        // same columns and would read all of them.
        add("ct.rowid IN (SELECT e.rowid FROM circulation_transactions e INDEXED BY idx_circulation_open_loans_due "
            "WHERE e.tenant_id = ? AND " +
                deskExceptionLoan("e") + " AND e.due_at < ? UNION ALL SELECT e.rowid FROM circulation_transactions e "
                "WHERE e.tenant_id = ? AND " + kIndexedHeldLoanStatus + " AND lower(e.status) IN ('lost', 'damaged', "
                "'blocked', 'missing'))",
            {tenant, now, tenant});
    } else if (view != "dashboard" && view != "all") {
        add(deskOpenLoan());
    }
    const std::string smart = query.smartList.value_or("");
    if (smart == "active_loans") add(deskOpenLoan());
    if (smart == "reservations" || smart == "pending_pickup") add(kDeskOpenReservation);
    if (smart == "due_today") {
        sqlite::Params bounds;
        _database.withConnection([&](sqlite::Connection& db) {
            const auto today = organizationDayRange(db, nowTime, 0);
            bounds = {today.startUtc, today.endUtc};
        });
        add("(ct.due_at >= ? AND ct.due_at < ?)", bounds);
    }
    if (smart == "overdue") add("(ct.closed_at IS NULL AND ct.due_at < ? AND " + loanStatusOpen("ct") + ")", {now});
    if (smart == "rental_deposit_pending") {
        // Metadata is always stored as compact JSON, so the written form is matched exactly.
        add("(ct.metadata_json LIKE '%\"rentalStatus\":\"pending\"%' OR ct.metadata_json LIKE "
            "'%\"depositStatus\":\"pending\"%' OR ct.metadata_json LIKE '%\"rental_status\":\"pending\"%' OR "
            "ct.metadata_json LIKE '%\"deposit_status\":\"pending\"%')");
    }
    if (smart == "recently_returned") {
        add("(ct.closed_at IS NOT NULL AND lower(ct.status) = 'returned' AND ct.closed_at >= ?)", {weekAgo});
    }
    if (smart == "attention") add("lower(ct.status) IN ('lost', 'damaged', 'blocked', 'attention', 'missing')");
    if (smart == "recent") add("ct.created_at >= ?", {weekAgo});
    if (const std::string status = trim(query.status.value_or("")); !status.empty()) add("ct.status = ?", {status});

    // Conditions on the copy, holding or member: only these need the joined rows.
    std::string joined;
    sqlite::Params joinedParams;
    if (const std::string material = trim(query.materialType.value_or("")); !material.empty()) {
        joined += " AND lc.material_type_key = ?";
        joinedParams.emplace_back(material);
    }
    const std::string search = trim(boundedSearchText(trim(query.search.value_or(""))));
    if (!search.empty()) {
        const std::string match = query.searchMatch.value_or("");
        const std::string escaped = sqlite::escapeLike(search);
        const std::string pattern = match == "exact" ? escaped : match == "starts" ? escaped + "%" : "%" + escaped + "%";
        const std::string field = query.searchField.value_or("");
        // The loans of the members, holdings or copies an index names first; the text's test then
        // runs on those alone.
        sqlite::Params narrowParams;
        const auto narrow = _database.withConnection([&](sqlite::Connection& db) {
            return deskSearchCandidates(db, field, search, pattern, match == "exact", tenant, narrowParams);
        });
        if (narrow) add(*narrow, narrowParams);
        joined += " AND " + likeAnyColumn(deskSearchColumns(field), pattern, joinedParams);
    }

    const int limit = clampCirculationPageLimit(query.limit);
    const int offset = std::max(query.offset, 0);
    params.insert(params.end(), joinedParams.begin(), joinedParams.end());
    // The loans alone when nothing joined is tested: each join meets at most one row by its key.
    const std::string from = joined.empty() ? std::string(" FROM circulation_transactions ct") : std::string(kDeskListJoins);
    const std::string order = " ORDER BY ct.opened_at DESC, ct.created_at DESC";
    return _database.withConnection([&](sqlite::Connection& db) {
        sqlite::Params pageParams = params;
        pageParams.emplace_back(limit);
        pageParams.emplace_back(offset);
        long long total = 0;
        // The page's loans first, in page order; only those 25 or so are joined.
        std::string pageLoans = " WHERE ct.rowid IN (SELECT ct.rowid" + from + where + joined + order + " LIMIT ? OFFSET ?)";
        if (joined.empty()) {
            total = countCirculationRows(db, "SELECT COUNT(*) AS n" + from + where, params);
        } else {
            // A joined test reads each candidate's rows once: the same pass gives the page's loans
            // and the count (a page past the end gives no row, so that count is asked alone).
            const auto found =
                db.query("SELECT ct.rowid AS page_rowid, COUNT(*) OVER () AS n" + from + where + joined + order +
                             " LIMIT ? OFFSET ?",
                         pageParams);
            if (!found.empty()) {
                total = circulationIntegerOr(member(found.front(), "n"), 0);
            } else if (offset > 0) {
                total = countCirculationRows(db, "SELECT COUNT(*) AS n" + from + where + joined, params);
            }
            if (found.empty()) {
                return Json{{"items", Json::array()}, {"total", total}, {"matched", total}, {"limit", limit},
                            {"offset", offset}};
            }
            std::string marks;
            pageParams.clear();
            for (const auto& row : found) {
                marks += marks.empty() ? "?" : ", ?";
                pageParams.emplace_back(member(row, "page_rowid").get<long long>());
            }
            pageLoans = " WHERE ct.rowid IN (" + marks + ")";
        }
        const CirculationOverduePolicy overdue(organizationTimeZoneId(db), &_database.clock());
        Json items = Json::array();
        for (const auto& row : db.query(
                 "SELECT ct.*, cp.accession_number, cp.barcode, cp.qr_code, cp.rfid_uid, cp.shelf_location, "
                 "cp.status AS copy_status, "
                 "CASE WHEN lower(ct.status) = 'lost' THEN cp.copy_metadata_json END AS copy_metadata_json, "
                 "CASE WHEN lower(ct.status) = 'lost' THEN lc.local_metadata_json END AS library_catalog_metadata_json, "
                 "CASE WHEN lower(ct.status) = 'lost' THEN lc.acquisition_defaults_json END AS acquisition_defaults_json, "
                 "CASE WHEN lower(ct.status) = 'lost' THEN c.metadata_json END AS catalog_metadata_json, "
                 "lc.local_metadata_json, lc.material_type_key, c.primary_title, c.subtitle, c.cover_url, "
                 "l.name AS library_name, m.full_name AS member_name, m.library_card_number AS member_visible_id, "
                 "m.email AS member_email, m.phone AS member_phone" +
                     std::string(kDeskListJoins) + " LEFT JOIN libraries l ON l.id = ct.library_id" + pageLoans + order,
                 pageParams)) {
            Json form = serializeCirculationManagerRow(db, row, overdue);
            if (toLowerAscii(trim(memberText(row, "status"))) == "lost") {
                const Json suggestions = lostResolutionSuggestions(row);
                form["replacementCostSuggestion"] = suggestions["replacementCostSuggestion"];
                form["effectiveOverdueFine"] = suggestions["effectiveOverdueFine"];
            }
            items.push_back(form);
        }
        return Json{{"items", items}, {"total", total}, {"matched", total}, {"limit", limit}, {"offset", offset}};
    });
}

std::vector<Json> CirculationStore::getOverdueReminderSources(const std::string& tenantId,
                                                              const std::vector<std::string>& transactionIds) {
    std::vector<std::string> ids;
    for (const auto& raw : transactionIds) {
        const std::string id = trim(raw);
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    if (ids.empty()) return {};
    _schema.ensureTables();
    std::string where = " WHERE ct.tenant_id = ? AND ct.member_id IS NOT NULL";
    sqlite::Params params{trim(tenantId)};
    std::string marks;
    for (const auto& id : ids) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    where += " AND ct.id IN (" + marks + ")";
    addActorLibraryScope(_database, "ct.library_id", where, params);
    return _database.withConnection([&](sqlite::Connection& db) {
        std::vector<Json> rows;
        for (auto& row : db.query("SELECT ct.*, c.primary_title FROM circulation_transactions ct "
                                  "LEFT JOIN library_catalogs lc ON lc.id = ct.library_catalog_id "
                                  "LEFT JOIN catalogs c ON c.id = lc.catalog_id" + where,
                                  params)) {
            rows.push_back(std::move(row));
        }
        return rows;
    });
}

}  // namespace shelvora::collection
