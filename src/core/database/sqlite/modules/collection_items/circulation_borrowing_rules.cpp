// The library's borrowing rules as the circulation desk lists, saves and deletes them.
#include "core/database/sqlite/modules/collection_item_module.h"
#include "core/database/sqlite/modules/collection_items/circulation_policy.h"
#include "core/database/sqlite/modules/collection_items/circulation_records.h"
#include "core/database/sqlite/modules/collection_items/circulation_store.h"
#include "core/database/sqlite/modules/store_access.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/errors/errors.h"
#include "core/utils/field_bounds.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "core/localization/refusal_catalogue.h"

namespace shelvora::collection {

namespace {

struct BorrowingRuleSectionColumn {
    const char* key;
    const char* column;
    const char* defaultJson;
};

constexpr BorrowingRuleSectionColumn kBorrowingRuleSectionColumns[] = {
    {"conditions", "conditions_json", "{}"},
    {"access", "access_rules_json", R"({"allowIssue":true})"},
    {"borrowing", "borrowing_rules_json", R"({"loanDays":14,"maxItems":5})"},
    {"renewal", "renewal_rules_json", R"({"allowRenewal":true,"renewalCount":1,"renewalDays":14})"},
    {"reservation", "reservation_rules_json", R"({"allowReservation":true,"pickupExpiryDays":3})"},
    {"fine", "fine_rules_json", R"({"enabled":false,"rate":0})"},
    {"rental", "rental_rules_json", R"({"enabled":false,"amount":0})"},
    {"deposit", "deposit_rules_json", R"({"enabled":false,"amount":0})"},
};

// A rule already stored under the id may only be changed from its own organization and by a
// staff member of its library (an organization-wide rule: any staff member with the key).
void requireBorrowingRuleOwner(const SqliteDatabase& database, sqlite::Connection& db, const std::string& tenant,
                               const std::string& id) {
    const auto existing = db.queryOne("SELECT tenant_id, library_id FROM circulation_borrowing_rules WHERE id = ?", {id});
    if (!existing) return;
    if (!(*existing)["tenant_id"].is_string() || (*existing)["tenant_id"].get<std::string>() != tenant) {
        throw refusalError(RefusalCode::borrowing_rule_other_organization);
    }
    const auto& library = (*existing)["library_id"];
    if (library.is_string() && !trim(library.get<std::string>()).empty()) {
        database.requireCurrentActorLibraryAccess({library.get<std::string>()});
    }
}

}  // namespace

Json CirculationStore::listCirculationBorrowingRules(const std::string& tenantId, const std::string& libraryId) {
    const std::string tenant = trim(tenantId);
    Json items = Json::array();
    if (!tenant.empty()) {
        _schema.ensureTables();
        const std::string library = trim(libraryId);
        std::string sql = "SELECT * FROM circulation_borrowing_rules WHERE tenant_id = ? AND deleted_at IS NULL";
        sqlite::Params params{tenant};
        if (!library.empty()) {
            sql += " AND (library_id IS NULL OR library_id = ?)";
            params.emplace_back(library);
        }
        // A staff member limited to some libraries sees the organization's rules and their own
        // libraries' rules only, whatever library is asked for.
        if (const auto libraries = _database.currentActorLibraryIds()) {
            sql += " AND (library_id IS NULL OR trim(library_id) = ''";
            for (const auto& id : *libraries) {
                sql += params.size() == 1 + (library.empty() ? 0 : 1) ? " OR library_id IN (?" : ", ?";
                params.emplace_back(id);
            }
            sql += libraries->empty() ? ")" : "))";
        }
        sql += " ORDER BY status DESC, priority ASC, name ASC";
        _database.withConnection([&](sqlite::Connection& db) {
            for (const auto& row : db.query(sql, params)) items.push_back(serializeBorrowingRuleRow(row));
        });
    }
    return Json{{"items", items}, {"defaultRule", defaultBorrowingRule()}};
}

Json CirculationStore::saveCirculationBorrowingRule(const std::string& tenantId, const Json& rule) {
    const std::string tenant = trim(tenantId);
    if (tenant.empty()) throw refusalError(RefusalCode::organization_required);
    StoreAccess::requireTextCaps(rule, {{"id", "Rule", text_shape::kMaxNameLength},
                                        {"libraryId", "Library", text_shape::kMaxNameLength},
                                        {"name", "Rule name", text_shape::kMaxNameLength},
                                        {"status", "Status", text_shape::kMaxNameLength},
                                        {"description", "Description", text_shape::kMaxLongTextLength},
                                        {"createdAt", "Created at", text_shape::kMaxNameLength}});
    // The periods and limits the desk turns into due dates and counts.
    using field_bounds::CountKind;
    const struct {
        const char* section;
        const char* key;
        CountKind kind;
    } kNumbers[] = {{"borrowing", "loanDays", CountKind::LoanDays},
                    {"borrowing", "maxItems", CountKind::ItemsPerMember},
                    {"renewal", "renewalDays", CountKind::LoanDays},
                    {"renewal", "renewalCount", CountKind::ItemsPerMember},
                    {"reservation", "pickupExpiryDays", CountKind::LoanDays}};
    for (const auto& number : kNumbers) {
        if (const auto value = circulationInteger(member(member(rule, number.section), number.key))) {
            field_bounds::requireCount(number.kind, *value);
        }
    }
    _schema.ensureTables();
    const std::string id = nullableText(rule, "id").value_or(newId());
    const std::string now = circulationNow(_database);
    const auto& priority = member(rule, "priority");
    sqlite::Params params{id,
                          tenant,
                          nullableText(rule, "libraryId"),
                          nullableText(rule, "name").value_or("Borrowing rule"),
                          nullableText(rule, "status").value_or("active"),
                          circulationIntegerOr(priority, 10)};
    for (const auto& section : kBorrowingRuleSectionColumns) {
        params.emplace_back(rule.is_object() && rule.contains(section.key) ? rule[section.key].dump()
                                                                           : std::string(section.defaultJson));
    }
    params.emplace_back(nullableText(rule, "description"));
    params.emplace_back(now);
    params.emplace_back(nullableText(rule, "createdAt").value_or(now));
    Json saved;
    _database.executeTransaction([&](sqlite::Connection& db) {
        requireBorrowingRuleOwner(_database, db, tenant, id);
        db.execute(
            "INSERT OR REPLACE INTO circulation_borrowing_rules (id, tenant_id, library_id, name, status, priority, "
            "conditions_json, access_rules_json, borrowing_rules_json, renewal_rules_json, reservation_rules_json, "
            "fine_rules_json, rental_rules_json, deposit_rules_json, description, is_system_default, updated_at, "
            "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?)",
            params);
        saved = serializeBorrowingRuleRow(*db.queryOne("SELECT * FROM circulation_borrowing_rules WHERE id = ?", {id}));
    });
    _database.markAsDirty();
    return Json{{"message", "Borrowing rule saved."}, {"item", saved}};
}

void CirculationStore::deleteCirculationBorrowingRule(const std::string& tenantId, const std::string& ruleId) {
    const std::string tenant = trim(tenantId);
    const std::string id = trim(ruleId);
    if (tenant.empty() || id.empty()) return;
    _schema.ensureTables();
    const std::string now = circulationNow(_database);
    _database.executeTransaction([&](sqlite::Connection& db) {
        requireBorrowingRuleOwner(_database, db, tenant, id);
        db.execute(
            "UPDATE circulation_borrowing_rules SET deleted_at = ?, updated_at = ? WHERE tenant_id = ? AND id = ? AND deleted_at IS NULL "
            "AND is_system_default = 0",
            {now, now, tenant, id});
    });
    _database.markAsDirty();
}

}  // namespace shelvora::collection
