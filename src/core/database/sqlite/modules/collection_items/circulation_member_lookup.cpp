// The desk's member lookup: the members a typed text names, each with the plan's borrowing limit,
// four academic fields, open loans with due state, fine and deposit, open reservations with their
// place in line, and the amount due. Members come from index probes (id, card number) and the
// member full-text index; every side read is one query over all found members.
#include <algorithm>
#include <map>

#include "core/database/sqlite/modules/collection_items/circulation_desk_queries.h"
#include "core/database/sqlite/modules/collection_items/circulation_desk_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_lookup_batches.h"
#include "core/database/sqlite/modules/collection_items/member_owed_now.h"
#include "core/database/sqlite/modules/collection_items/circulation_lookup_sql.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/database/sqlite/modules/collection_items/organization_day.h"
#include "core/database/sqlite/modules/collection_items/replacement_copy.h"
#include "core/database/sqlite/modules/member_module.h"
#include "core/database/sqlite/modules/members/member_list_query.h"
#include "core/database/sqlite/scoped_catalog_sql.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/utils/text.h"
#include "core/domain/circulation/circulation_overdue_policy.h"

namespace shelvora::collection {

namespace {

constexpr const char* kMemberLookupFieldKeys[][2] = {
    {"class_grade", "classGrade"}, {"section", "section"}, {"program_course", "programCourse"}, {"semester", "semester"}};

// ", NULL" `count` times.
std::string memberLookupNulls(int count) {
    std::string nulls;
    for (int i = 0; i < count; ++i) nulls += ", NULL";
    return nulls;
}

// What a loan item and a reservation item begin with.
Json memberLookupItemHead(const Json& row) {
    Json item = Json::object();
    item["id"] = memberText(row, "id");
    item["copyId"] = memberText(row, "copy_id");
    putDeskTexts(item, row, {{"accessionNumber", "accession_number"}, {"barcode", "barcode"}, {"title", "primary_title"}});
    putDeskCover(item, row);
    return item;
}

// "?, ?, ..." with the ids appended to the parameters.
std::string memberLookupMarks(const std::vector<std::string>& ids, sqlite::Params& params) {
    std::string marks;
    for (const auto& id : ids) {
        marks += marks.empty() ? "?" : ", ?";
        params.emplace_back(id);
    }
    return marks;
}

// The transactions' library filter: the given library and the actor's libraries.
std::string memberLookupLibraryScope(const SqliteDatabase& database, const std::string& library,
                                     sqlite::Params& params) {
    std::string where;
    if (!library.empty()) {
        where += " AND ct.library_id = ?";
        params.emplace_back(library);
    }
    addActorLibraryScope(database, "ct.library_id", where, params);
    return where;
}

// The plan's borrowing limit from its rules ([key, value JSON] pairs in stored order, a later one
// winning): unlimited 9999, else borrow_limit as a whole number (negative: 0), else the default.
long long memberLookupBorrowingLimit(const Json& rulesText, long long defaultLimit) {
    std::map<std::string, Json> rules;
    const Json pairs = rulesText.is_string() ? Json::parse(rulesText.get<std::string>(), nullptr, false) : Json();
    if (pairs.is_array()) {
        for (const auto& pair : pairs) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string()) continue;
            const Json decoded = mapFromJson(pair[1]);
            rules[pair[0].get<std::string>()] = decoded.contains("value") ? decoded["value"] : decoded;
        }
    }
    const auto unlimited = rules.find("unlimited_borrowing");
    if (unlimited != rules.end() && unlimited->second.is_boolean() && unlimited->second.get<bool>()) return 9999;
    const auto borrow = rules.find("borrow_limit");
    const auto parsed = borrow == rules.end() ? std::nullopt : circulationInteger(borrow->second);
    return parsed ? std::max(*parsed, 0LL) : defaultLimit;
}

}  // namespace

DeskLookupStatement deskMemberLookupStatement(const SqliteDatabase& database, const std::string& tenant,
                                              const std::string& text, const std::string& libraryId, int limit,
                                              bool fullTextReady) {
    const std::string library = trim(libraryId);

    // The member's libraries: none at all, or the given one, within the actor's libraries.
    std::string memberWhere = "m.tenant_id = ?";
    sqlite::Params memberParams{tenant};
    {
        std::string linked = "ml.member_id = m.id";
        sqlite::Params linkedParams;
        if (!library.empty()) {
            linked += " AND ml.library_id = ?";
            linkedParams.emplace_back(library);
        }
        addActorLibraryScope(database, "ml.library_id", linked, linkedParams);
        if (linked != "ml.member_id = m.id") {
            memberWhere += " AND (EXISTS (SELECT 1 FROM member_libraries ml WHERE " + linked +
                           ") OR NOT EXISTS (SELECT 1 FROM member_libraries ml WHERE ml.member_id = m.id))";
            memberParams.insert(memberParams.end(), linkedParams.begin(), linkedParams.end());
        }
    }

    DeskLookupArms arms(200);
    for (const char* column : {"m.id", "m.library_card_number"}) {
        sqlite::Params params{text};
        params.insert(params.end(), memberParams.begin(), memberParams.end());
        arms.add(std::string("SELECT m.id FROM members m WHERE ") + column + " = ? AND " + memberWhere, params);
    }
    const auto words = members::memberSearchFtsQuery(members::memberSearchNeedle(text));
    if (words && fullTextReady) {
        sqlite::Params params{*words, tenant};
        params.insert(params.end(), memberParams.begin(), memberParams.end());
        const std::string pattern = circulationLikeContains(text);
        const std::string contains = likeAnyColumn({"m.full_name", "m.email", "m.phone"}, pattern, params, kContainsPatternMark);
        arms.add("SELECT m.id FROM member_search_fts f JOIN members m ON m.id = f.member_id WHERE member_search_fts "
                 "MATCH ? AND f.tenant_id = ? AND " + memberWhere + " AND " + contains,
                 params);
    }
    sqlite::Params params = arms.params();
    params.emplace_back(text);
    params.emplace_back(text);
    params.emplace_back(std::clamp(limit, 1, 25));
    return {arms.withClause() +
                " SELECT m.id, m.library_card_number, m.full_name, m.email, m.phone, m.status, m.member_type_id, "
                "m.membership_plan_id, m.profile_image, m.joined_at, m.membership_start_date, "
                "m.membership_expiry_date, mp.name AS membership_plan_name, "
                // The four academic fields and the plan's borrowing rules ride along with each row;
                // the member's values are read by member (the unary plus keeps the planner off the
                // organization's index of every value of those fields).
                "(SELECT json_group_object(fv.field_key, fv.display_value) FROM member_field_values fv WHERE "
                "fv.member_id = m.id AND +fv.tenant_id = m.tenant_id AND fv.field_key IN ('class_grade', 'section', "
                "'program_course', 'semester')) AS lookup_fields_json, "
                "(SELECT json_group_array(json_array(pr.rule_key, pr.value_json)) FROM (SELECT r.rule_key, "
                "r.value_json FROM membership_rules r JOIN membership_rule_groups g ON g.id = "
                "r.membership_rule_group_id WHERE g.membership_plan_id = m.membership_plan_id AND r.enabled = 1 AND "
                "r.rule_key IN ('borrow_limit', 'unlimited_borrowing') ORDER BY r.rowid) pr) AS lookup_plan_rules_json, " +
                // What the money on the member's loans needs: no statement of its own after the loans.
                DeskLoanMoneyReader::memberMoneyColumns("m") +
                " FROM members m LEFT JOIN membership_plans "
                "mp ON mp.id = m.membership_plan_id WHERE m.id IN (SELECT id FROM lookup_found) ORDER BY CASE WHEN "
                "m.id = ? OR m.library_card_number = ? THEN 0 ELSE 1 END, m.full_name LIMIT ?",
            params};
}

std::vector<Json> CirculationStore::lookupCirculationMembers(const std::string& tenantId, const std::string& query,
                                                             const std::string& libraryId, int limit) {
    const std::string tenant = trim(tenantId);
    const std::string text = trim(query);
    if (tenant.empty() || text.empty()) return {};
    return _database.withConnection([&](sqlite::Connection& db) {
        // A scan asks several schema questions: one read of the schema version answers them all.
        const sqlite::SchemaVersionScope schemaOnce(db);
        _schema.ensureTables();
        const std::string library = trim(libraryId);
        const bool fullTextReady = _database.members().prepareMemberSearch(tenant);
        const auto statement = deskMemberLookupStatement(_database, tenant, text, library, limit, fullTextReady);
        std::vector<Json> found;
        for (auto& row : db.queryKept(statement.text, statement.params)) {
            found.push_back(std::move(row));
        }
        std::vector<std::string> ids;
        for (const auto& row : found) {
            if (const auto id = nullableText(row, "id")) ids.push_back(*id);
        }
        std::map<std::string, Json> loans;
        std::map<std::string, Json> reservations;
        std::map<std::string, long long> owedMinor;
        std::map<std::string, std::pair<int, int>> loanCounts;  // loans, overdue
        if (!ids.empty()) {
            sqlite::Params scoped{tenant};
            const std::string marks = memberLookupMarks(ids, scoped);
            const std::string scope = memberLookupLibraryScope(_database, library, scoped);
            const std::string memberIn = "ct.tenant_id = ? AND ct.member_id IN (" + marks + ")";
            // Open loans, waiting reservations and open fines of the found members in one read,
            // told apart by lookup_kind; the columns one kind lacks are null.
            constexpr const char* kWaiting = "('queued', 'ready_for_pickup', 'reserved', 'pending', 'active', 'waiting')";
            const std::string sideColumns =
                "ct.id, ct.member_id, ct.copy_id, ct.library_id, ct.library_catalog_id, ct.transaction_type, ct.status, "
                "ct.opened_at, ct.due_at, ct.metadata_json AS loan_metadata_json, cp.copy_uuid, cp.accession_number, "
                "cp.barcode, cp.qr_code, cp.rfid_uid, cp.shelf_location, cp.status AS copy_status, cp.copy_metadata_json, "
                "cp.created_at AS copy_created_at, cp.updated_at AS copy_updated_at, lc.material_type_key, "
                "lc.acquisition_defaults_json, lc.local_metadata_json, c.metadata_json AS catalog_metadata_json, " +
                ScopedCatalogSql::title() + " AS primary_title, c.cover_url, " +
                // The copy field definitions of the material type a loan item shows ("book" without one).
                replacementCopyDefinitionsColumn(db, "ct.tenant_id",
                                                 "COALESCE(NULLIF(trim(lc.material_type_key), ''), 'book')") +
                " AS material_copy_fields_json";
            const std::string sideJoins =
                " FROM circulation_transactions ct JOIN copies cp ON cp.id = ct.copy_id LEFT JOIN library_catalogs lc "
                "ON lc.id = ct.library_catalog_id LEFT JOIN catalogs c ON c.id = lc.catalog_id WHERE " + memberIn +
                " AND ct.closed_at IS NULL AND ";
            sqlite::Params sideParams = scoped;
            sideParams.insert(sideParams.end(), scoped.begin(), scoped.end());
            sideParams.insert(sideParams.end(), scoped.begin(), scoped.end());
            std::vector<Json> loanRows;
            std::vector<Json> reservationRows;
            std::vector<Json> fineRows;
            for (auto& row : db.query(
                     "SELECT 0 AS lookup_kind, ct.rowid AS lookup_rowid, " + sideColumns + ", NULL AS queue_position" + sideJoins +
                         "lower(ct.transaction_type) IN ('issue', 'renewal') AND " + loanStatusOpen("ct") + scope +
                         " UNION ALL SELECT 1, ct.rowid, " + sideColumns + ", (SELECT COUNT(*) FROM circulation_transactions q "
                         "WHERE q.tenant_id = ct.tenant_id AND q.library_catalog_id = ct.library_catalog_id AND "
                         "q.closed_at IS NULL AND lower(q.transaction_type) = 'reservation' AND lower(q.status) IN " +
                         kWaiting + " AND (q.opened_at < ct.opened_at OR (q.opened_at = ct.opened_at AND q.id <= ct.id)))" +
                         sideJoins + "lower(ct.transaction_type) = 'reservation' AND lower(ct.status) IN " + kWaiting +
                         scope +
                         // A fine needs no copy: its own row only.
                         " UNION ALL SELECT 2, ct.rowid, ct.id, ct.member_id, ct.copy_id, ct.library_id, NULL, NULL, NULL, "
                         "NULL, NULL, ct.metadata_json" + memberLookupNulls(18) + " FROM circulation_transactions ct WHERE " + memberIn +
                         " AND ct.closed_at IS NULL AND lower(ct.transaction_type) = 'fine'" + scope,
                     sideParams)) {
                const auto kind = circulationIntegerOr(member(row, "lookup_kind"), 0);
                (kind == 0 ? loanRows : kind == 1 ? reservationRows : fineRows).push_back(std::move(row));
            }
            // Loans newest first, reservations in their order of arrival, as the rows were written
            // where the opening times are equal; a row without one sorts as the engine sorts a null.
            const auto key = [](const Json& row) {
                return std::pair{nullableText(row, "opened_at"), circulationIntegerOr(member(row, "lookup_rowid"), 0)};
            };
            std::sort(loanRows.begin(), loanRows.end(), [&](const Json& a, const Json& b) { return key(a) > key(b); });
            std::sort(reservationRows.begin(), reservationRows.end(),
                      [&](const Json& a, const Json& b) { return key(a) < key(b); });
            const DeskLoanMoneyReader money(db, tenant, fineRows, found,
                                            {"member_id", "library_id", "copy_id", "due_at", "loan_metadata_json"},
                                            _database.clock());
            const CirculationOverduePolicy overdue(organizationTimeZoneId(db), &_database.clock());
            for (const auto& row : loanRows) {
                const std::string memberId = memberText(row, "member_id");
                if (trim(memberId).empty()) continue;
                const DeskLoanMoney loanMoney = money.money(row);
                owedMinor[memberId] += unpostedLoanFineMinor(loanMoney);
                const DeskDueState due = deskDueState(db, overdue, row, "due_at", "status");
                auto& counts = loanCounts[memberId];
                ++counts.first;
                if (due.overdue) ++counts.second;
                const std::string material = nullableText(row, "material_type_key").value_or("book");
                Json item = memberLookupItemHead(row);
                item["issueDate"] = deskTextOrNull(row, "opened_at");
                item["dueAt"] = deskTextOrNull(row, "due_at");
                item["storedStatus"] = deskTextOrNull(row, "status");
                item["status"] = due.status;
                item["dueStatus"] = due.dueStatus;
                item["overdueDays"] = due.overdueDays;
                item["transactionType"] = deskTextOrNull(row, "transaction_type");
                item["libraryId"] = deskTextOrNull(row, "library_id");
                item["libraryCatalogId"] = deskTextOrNull(row, "library_catalog_id");
                item["materialType"] = material;
                item["qrCode"] = deskTextOrNull(row, "qr_code");
                item["rfidUid"] = deskTextOrNull(row, "rfid_uid");
                item["shelfLocation"] = deskTextOrNull(row, "shelf_location");
                item["fineAmountDue"] = circulationMajorUnits(loanMoney.fineDueMinor);
                item["currencyCode"] = loanMoney.currencyCode;
                item["securityDepositBalance"] = circulationMajorUnits(loanMoney.depositMinor);
                item["replacementCostSuggestion"] = deskReplacementCostSuggestion(row);
                item["replacementCopyTemplate"] = replacementCopyTemplate(row);
                item["replacementCopyFieldDefinitions"] = replacementCopyDefinitionsOf(member(row, "material_copy_fields_json"));
                loans[memberId].push_back(std::move(item));
            }

            for (const auto& row : reservationRows) {
                const std::string memberId = memberText(row, "member_id");
                if (trim(memberId).empty()) continue;
                Json item = memberLookupItemHead(row);
                item["reservationDate"] = deskTextOrNull(row, "opened_at");
                item["status"] = deskTextOrNull(row, "status");
                item["availabilityStatus"] = deskTextOrNull(row, "copy_status");
                item["pickupExpiresAt"] = deskTextOrNull(row, "due_at");
                item["queuePosition"] = circulationIntegerOr(member(row, "queue_position"), 0);
                reservations[memberId].push_back(std::move(item));
            }

            // Recorded fines: every open fine's amount, of any sign (a credit lowers what is owed).
            for (const auto& row : fineRows) {
                const std::string memberId = memberText(row, "member_id");
                if (memberId.empty()) continue;
                owedMinor[memberId] += openFineRecordMinor(member(row, "loan_metadata_json")).value_or(0);
            }
        }

        const long long defaultLimit =
            circulationInteger(member(member(defaultBorrowingRule(), "borrowing"), "maxItems")).value_or(5);
        std::vector<Json> results;
        for (const auto& row : found) {
            const std::string memberId = memberText(row, "id");
            Json item = Json::object();
            item["memberId"] = memberId;
            item["visibleMemberId"] = deskTextOrNull(row, "library_card_number");
            item["name"] = memberText(row, "full_name");
            item["email"] = deskTextOrNull(row, "email");
            item["phone"] = deskTextOrNull(row, "phone");
            item["status"] = member(row, "status").is_null() ? std::string("active") : memberText(row, "status");
            item["memberTypeId"] = deskTextOrNull(row, "member_type_id");
            item["membershipPlanId"] = deskTextOrNull(row, "membership_plan_id");
            item["membershipPlanName"] = deskTextOrNull(row, "membership_plan_name");
            item["borrowingLimit"] = nullableText(row, "membership_plan_id")
                                         ? memberLookupBorrowingLimit(member(row, "lookup_plan_rules_json"), defaultLimit)
                                         : defaultLimit;
            const Json custom = mapFromJson(member(row, "lookup_fields_json"));
            for (const auto& [key, name] : kMemberLookupFieldKeys) {
                item[name] = custom.contains(key) ? deskTextOrNull(custom, key) : Json();
            }
            item["profileImage"] = deskTextOrNull(row, "profile_image");
            item["memberSince"] = member(row, "membership_start_date").is_null() ? deskTextOrNull(row, "joined_at")
                                                                                  : deskTextOrNull(row, "membership_start_date");
            item["membershipExpiryDate"] = deskTextOrNull(row, "membership_expiry_date");
            const auto counts = loanCounts[memberId];
            item["activeLoans"] = counts.first;
            item["overdueItems"] = counts.second;
            item["amountDue"] = circulationMajorUnits(std::max(owedMinor[memberId], 0LL));
            item["activeLoanItems"] = loans.contains(memberId) ? loans[memberId] : Json::array();
            item["activeReservations"] = reservations.contains(memberId) ? reservations[memberId].size() : 0;
            item["activeReservationItems"] = reservations.contains(memberId) ? reservations[memberId] : Json::array();
            results.push_back(std::move(item));
        }
        return results;
    });
}

}  // namespace shelvora::collection
