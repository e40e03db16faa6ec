// The desk's copy lookup: the copies a scanned or typed text names, each with its loan, borrower,
// due state, fine, deposit and replacement form. Candidates come from index probes (exact copy
// identifiers) and the holdings' trigram text index, never from a scan of the copies.
#include <algorithm>

#include "core/database/sqlite/modules/collection_items/copy_search_index.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_issue_checks.h"
#include "core/database/sqlite/modules/collection_items/circulation_lookup_batches.h"
#include "core/database/sqlite/modules/collection_items/circulation_lookup_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/copy_identifier_probe.h"
#include "core/database/sqlite/modules/collection_items/copy_identifiers.h"
#include "core/database/sqlite/modules/collection_items/holding_search_text.h"
#include "core/database/sqlite/modules/collection_items/lost_resolution_suggestions.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/collection_items/replacement_copy.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_overdue_policy.h"

namespace shelvora::collection {

namespace {

// Copies a candidate arm may read before the result is ordered and cut to the limit.
constexpr int kCopyLookupArmCap = 200;

constexpr const char* kCopyLookupRestriction =
    "(CASE WHEN json_valid(cp.copy_metadata_json) THEN lower(replace(replace(trim(COALESCE("
    "json_extract(cp.copy_metadata_json, '$.lendingRestriction'), json_extract(cp.copy_metadata_json, "
    "'$.lending_restriction'), json_extract(cp.copy_metadata_json, '$.accessRestriction'), "
    "json_extract(cp.copy_metadata_json, '$.access_restriction'), '')), '-', '_'), ' ', '_')) ELSE '' END)";

// The basic group of the row's local metadata; each level only when it is a map.
Json copyLookupBasic(const Json& row) {
    const Json metadata = mapFromJson(member(row, "local_metadata_json"));
    const Json& dataFields = member(metadata, "dataFields");
    return member(dataFields, "basic").is_object() ? dataFields["basic"] : Json::object();
}

// The group's value when it is not blank, else the row's column; trimmed, null when blank.
Json copyLookupScoped(const Json& basic, const char* key, const Json& row, const char* column) {
    if (const auto text = nullableText(basic, key)) return Json(*text);
    return deskTextOrNull(row, column);
}

std::string copyLookupTitle(const Json& row) {
    std::vector<std::string> parts;
    for (const char* column : {"primary_title", "subtitle"}) {
        if (const auto text = nullableText(row, column)) parts.push_back(*text);
    }
    const std::string title = trim(join(parts, " "));
    return title.empty() ? "-" : title;
}

}  // namespace

DeskLookupStatement deskCopyLookupStatement(const SqliteDatabase& database, sqlite::Connection& db,
                                            const std::string& tenant, const std::string& text,
                                            const std::string& action, const std::string& libraryId, int limit) {
    const DeskLookupTerms terms = deskLookupTerms(text);
    const std::string desk = toLowerAscii(trim(action));

    // The conditions every candidate copy (alias cp) meets, bound again in each arm.
    std::string copyWhere = "cp.tenant_id = ? AND cp.deleted_at IS NULL";
    sqlite::Params copyParams{tenant};
    const std::string library = trim(libraryId);
    if (!library.empty()) {
        copyWhere += " AND cp.library_id = ?";
        copyParams.emplace_back(library);
    }
    addActorLibraryScope(database, "cp.library_id", copyWhere, copyParams);
    if (desk == "return" || desk == "renew") {
        copyWhere +=
            " AND EXISTS (SELECT 1 FROM circulation_transactions o WHERE o.copy_id = cp.id AND o.tenant_id = "
            "cp.tenant_id AND o.closed_at IS NULL AND lower(o.transaction_type) IN ('issue', 'renewal') AND " +
            loanStatusOpen("o") + ")";
    }
    if (desk == "in_house") copyWhere += std::string(" AND ") + kCopyLookupRestriction + " = 'reference_only'";

    DeskLookupArms arms(kCopyLookupArmCap);
    for (const char* column : {"cp.id", "cp.copy_uuid"}) {
        sqlite::Params params{text};
        params.insert(params.end(), copyParams.begin(), copyParams.end());
        arms.add(std::string("SELECT cp.id FROM copies cp WHERE ") + column + " = ? AND " + copyWhere, params);
    }
    // The identifier indexes lead with the library: each of the organization's libraries is probed.
    // They are named, since statistics of a column that is mostly empty would make a scan look cheaper.
    for (const auto& [column, index] : {std::pair{"accession_number", "idx_copies_library_accession"},
                                        std::pair{"barcode", "idx_copies_library_barcode"},
                                        std::pair{"qr_code", "idx_copies_library_qr"},
                                        std::pair{"rfid_uid", "idx_copies_library_rfid"}}) {
        sqlite::Params params{tenant, text, tenant};
        params.insert(params.end(), copyParams.begin(), copyParams.end());
        arms.add(std::string("SELECT cp.id FROM copies cp INDEXED BY ") + index + " WHERE cp.tenant_id = ? AND cp." +
                     column + " = ? AND cp.library_id IN (SELECT id FROM libraries WHERE tenant_id = ?) AND " +
                     copyWhere,
                 params);
    }
    // The identifier as the store compares identifiers for duplicates (blanks dropped, letter case
    // ignored), so a code saved as "BC 0042" is found when typed "bc0042" and the other way round;
    // served by the same comparison-key indexes as the duplicate checks.
    if (const std::string key = normalizeCopyIdentifier(text); !key.empty()) {
        for (const char* column : {"accession_number", "barcode", "qr_code", "rfid_uid"}) {
            sqlite::Params params{tenant, key, tenant};
            params.insert(params.end(), copyParams.begin(), copyParams.end());
            arms.add(std::string("SELECT cp.id FROM copies cp INDEXED BY idx_copies_library_") + column +
                         "_key WHERE cp.tenant_id = ? AND " + copyIdentifierColumnKey(std::string("cp.") + column) +
                         " = ? AND cp.library_id IN (SELECT id FROM libraries WHERE tenant_id = ?) AND " + copyWhere,
                     params);
        }
    }
    const std::string holdingJoins =
        " JOIN library_catalogs lc ON lc.id = hst.library_catalog_id AND lc.deleted_at IS NULL "
        "LEFT JOIN catalogs c ON c.id = lc.catalog_id LEFT JOIN copy_search_index x ON x.library_catalog_id = lc.id "
        "JOIN copies cp ON cp.library_catalog_id = lc.id";
    // Titles, ISBNs and the search texts: the holdings whose text holds the term (their scoped
    // title, subtitle and ISBNs among it), then the exact condition on those alone.
    std::optional<std::string> match;
    if (holdingSearchTextExists(db)) {
        // The bounded text: a NUL would end the full-text engine's phrase early ("unterminated string").
        match = terms.identifierMode ? holdingSearchAnyPhrase({terms.digits, terms.bounded})
                                     : holdingSearchAnyPhrase({terms.bounded});
    }
    if (match) {
        sqlite::Params params{*match};
        params.insert(params.end(), copyParams.begin(), copyParams.end());
        std::string condition;
        if (terms.identifierMode) {
            const std::string like = std::string(" LIKE ") + kContainsPatternMark + " ESCAPE '\\'";
            condition = "(" + ScopedCatalogSql::isbn10() + " = ? OR " + ScopedCatalogSql::isbn13() +
                        " = ? OR x.identifier_text" + like + " OR x.search_text" + like + " OR lc.local_metadata_json" +
                        like + ")";
            for (const auto& value : {terms.digits, terms.digits, terms.digitsPattern, terms.pattern, terms.pattern}) {
                params.emplace_back(value);
            }
        } else {
            condition = likeAnyColumn({ScopedCatalogSql::title(), ScopedCatalogSql::subtitle()}, terms.pattern, params,
                                      kContainsPatternMark);
        }
        arms.add("SELECT cp.id FROM holding_search_fts JOIN holding_search_text hst ON hst.id = holding_search_fts.rowid" +
                     holdingJoins + " WHERE holding_search_fts MATCH ? AND " + copyWhere + " AND " + condition,
                 params);
    }

    sqlite::Params params = arms.params();
    for (int i = 0; i < 4; ++i) params.emplace_back(text);
    params.emplace_back(std::clamp(limit, 1, 25));
    return {arms.withClause() +
        " SELECT cp.id, cp.copy_uuid, cp.library_id, cp.library_catalog_id, cp.accession_number, cp.barcode, "
        "cp.qr_code, cp.rfid_uid, cp.shelf_location, cp.status, cp.copy_metadata_json, cp.created_at, cp.updated_at, "
        "lc.catalog_id, lc.material_type_key, lc.acquisition_defaults_json, lc.local_metadata_json, "
        "c.metadata_json AS catalog_metadata_json, " +
        ScopedCatalogSql::title() + " AS primary_title, " + ScopedCatalogSql::subtitle() + " AS subtitle, " +
        ScopedCatalogSql::publisher() +
        " AS publisher_name, c.cover_url, c.isbn_10, c.isbn_13, cc.value AS call_number, "
        "GROUP_CONCAT(DISTINCT ca.name) AS authors, l.name AS library_name, act.id AS active_transaction_id, "
        "act.transaction_type AS active_transaction_type, act.status AS active_status, act.due_at AS active_due_at, "
        "loan.id AS active_loan_transaction_id, loan.transaction_type AS active_loan_transaction_type, "
        "loan.status AS active_loan_status, loan.metadata_json AS active_loan_metadata_json, "
        "loan.member_id AS borrower_member_id, loan.due_at AS active_loan_due_at, "
        "bm.library_card_number AS borrower_visible_member_id, bm.full_name AS borrower_name, "
        "CASE WHEN trim(COALESCE(u.profile_image, '')) <> '' THEN u.profile_image ELSE bm.profile_image END "
        "AS borrower_profile_image, mp.name AS borrower_membership_plan, "
        "bm.membership_expiry_date AS borrower_membership_expiry_date, " +
        replacementCopyDefinitionsColumn(db, "cp.tenant_id", "lc.material_type_key") +
        " AS material_copy_fields_json "
        "FROM copies cp JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
        "LEFT JOIN catalogs c ON c.id = lc.catalog_id "
        "LEFT JOIN catalog_contributors ca ON ca.catalog_id = lc.catalog_id AND lower(COALESCE(ca.role, 'author')) = "
        "'author' "
        "LEFT JOIN catalog_classifications cc ON cc.catalog_id = lc.catalog_id AND cc.scheme = 'call' "
        "LEFT JOIN libraries l ON l.id = cp.library_id "
        "LEFT JOIN circulation_transactions act ON act.copy_id = cp.id AND act.tenant_id = cp.tenant_id AND "
        "act.closed_at IS NULL AND lower(act.transaction_type) IN ('issue', 'renewal', 'reservation') AND " +
        loanStatusOpen("act") +
        " LEFT JOIN circulation_transactions loan ON loan.copy_id = cp.id AND loan.tenant_id = cp.tenant_id AND "
        "loan.closed_at IS NULL AND lower(loan.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("loan") +
        " "
        "LEFT JOIN members bm ON bm.id = loan.member_id LEFT JOIN users u ON u.id = bm.user_id "
        "LEFT JOIN membership_plans mp ON mp.id = bm.membership_plan_id "
        "WHERE cp.id IN (SELECT id FROM lookup_found) AND lc.deleted_at IS NULL GROUP BY cp.id "
        "ORDER BY CASE WHEN cp.accession_number = ? OR cp.barcode = ? OR cp.qr_code = ? OR cp.rfid_uid = ? "
        "THEN 0 ELSE 1 END, c.primary_title LIMIT ?",
            params};
}


std::vector<Json> CirculationStore::lookupCirculationCopies(const std::string& tenantId, const std::string& query,
                                                            const std::string& action, const std::string& libraryId,
                                                            int limit) {
    const std::string tenant = trim(tenantId);
    const std::string text = trim(query);
    if (tenant.empty() || text.empty()) return {};
    return _database.withConnection([&](sqlite::Connection& db) {
        // A scan asks several schema questions: one read of the schema version answers them all.
        const sqlite::SchemaVersionScope schemaOnce(db);
        _schema.ensureTables();
        const auto statement = deskCopyLookupStatement(_database, db, tenant, text, action, libraryId, limit);
        const auto rows = db.queryKept(statement.text, statement.params);
        std::vector<Json> found(rows.begin(), rows.end());
        const DeskLoanMoneyReader money(db, tenant, found,
                                        {"borrower_member_id", "library_id", "id", "active_loan_due_at",
                                         "active_loan_metadata_json"},
                                        _database.clock());
        const CirculationOverduePolicy overdue(organizationTimeZoneId(db), &_database.clock());
        std::vector<Json> results;
        for (const auto& row : found) {
            const Json basic = copyLookupBasic(row);
            const DeskLoanMoney loanMoney = money.money(row);
            const DeskDueState due = deskDueState(db, overdue, row, "active_loan_due_at", "active_loan_status");
            Json item = Json::object();
            item["copyId"] = memberText(row, "id");
            item["copyUuid"] = deskTextOrNull(row, "copy_uuid");
            item["libraryId"] = memberText(row, "library_id");
            item["libraryCatalogId"] = memberText(row, "library_catalog_id");
            item["catalogId"] = memberText(row, "catalog_id");
            item["title"] = copyLookupTitle(row);
            const std::string material = nullableText(row, "material_type_key").value_or("book");
            item["materialType"] = material;
            putDeskCover(item, row);
            item["author"] = copyLookupScoped(basic, "author", row, "authors");
            item["publisher"] = copyLookupScoped(basic, "publisher", row, "publisher_name");
            item["libraryName"] = deskTextOrNull(row, "library_name");
            putDeskTexts(item, row, {{"accessionNumber", "accession_number"}, {"barcode", "barcode"},
                                    {"qrCode", "qr_code"}, {"rfidUid", "rfid_uid"}, {"callNumber", "call_number"}});
            const collection::IsbnPair isbns = collection::catalogIsbns(basic, row);
            item["isbn10"] = isbns.isbn10 ? Json(*isbns.isbn10) : Json();
            item["isbn13"] = isbns.isbn13 ? Json(*isbns.isbn13) : Json();
            Json issn = member(basic, "issn").is_null() ? Json() : deskTextOrNull(basic, "issn");
            if (member(basic, "issn").is_null()) {
                const Json local = mapFromJson(member(row, "local_metadata_json"));
                issn = deskTextOrNull(local, "issn");
            }
            item["issn"] = issn;
            Json identifiers = Json::array();
            for (const Json& value : {item["isbn10"], item["isbn13"], issn}) {
                if (!value.is_null() && std::find(identifiers.begin(), identifiers.end(), value) == identifiers.end()) {
                    identifiers.push_back(value);
                }
            }
            item["identifiers"] = identifiers;
            item["shelfLocation"] = deskTextOrNull(row, "shelf_location");
            item["status"] = nullableText(row, "status").value_or("available");
            item["lendingRestriction"] = copyLendingRestriction(row);
            putDeskTexts(item, row, {{"activeTransactionId", "active_transaction_id"},
                                    {"activeTransactionType", "active_transaction_type"}, {"activeStatus", "active_status"},
                                    {"activeLoanTransactionId", "active_loan_transaction_id"},
                                    {"activeLoanTransactionType", "active_loan_transaction_type"},
                                    {"activeLoanStoredStatus", "active_loan_status"}});
            item["activeLoanStatus"] = due.status;
            item["dueStatus"] = due.dueStatus;
            item["overdueDays"] = due.overdueDays;
            putDeskTexts(item, row, {{"borrowerMemberId", "borrower_member_id"},
                                    {"borrowerVisibleMemberId", "borrower_visible_member_id"},
                                    {"borrowerName", "borrower_name"}, {"borrowerProfileImage", "borrower_profile_image"},
                                    {"borrowerProfileImageUrl", "borrower_profile_image"},
                                    {"borrowerMembershipPlan", "borrower_membership_plan"},
                                    {"borrowerMembershipExpiryDate", "borrower_membership_expiry_date"},
                                    {"activeLoanDueAt", "active_loan_due_at"}, {"activeDueAt", "active_due_at"}});
            item["fineAmountDue"] = circulationMajorUnits(loanMoney.fineDueMinor);
            item["currencyCode"] = loanMoney.currencyCode;
            item["securityDepositBalance"] = circulationMajorUnits(loanMoney.depositMinor);
            item["replacementCopyTemplate"] = replacementCopyTemplate(row);
            item["replacementCopyFieldDefinitions"] = replacementCopyDefinitionsOf(member(row, "material_copy_fields_json"));
            item["replacementCostSuggestion"] = deskReplacementCostSuggestion(row);
            results.push_back(std::move(item));
        }
        return results;
    });
}

}  // namespace shelvora::collection
