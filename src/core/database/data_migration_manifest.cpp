#include "core/database/data_migration_manifest.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;

Json list(std::initializer_list<const char*> names) {
    Json array = Json::array();
    for (const char* name : names) array.push_back(name);
    return array;
}

Json makePrerequisites() {
    Json map = Json::object();
    map["organization"] = Json::array();
    map["staff"] = list({"organization"});
    map["members"] = list({"organization"});
    map["collection"] = list({"organization"});
    map["circulation"] = list({"members", "collection"});
    map["accounts"] = list({"members", "circulation"});
    map["visitors"] = list({"members"});
    map["reading_room"] = list({"members", "organization"});
    map["notifications"] = list({"organization"});
    map["files"] = list({"members", "collection"});
    map["audit"] = list({"organization"});
    map["legacy_provenance"] = list({"organization"});
    return map;
}

Json makeTables() {
    Json map = Json::object();
    map["organization"] = list({
        "tenants", "libraries", "library_locations", "organization_calendar_settings", "organization_holidays"});
    map["staff"] = list({"users", "staff_roles", "staff_accounts", "library_access"});
    map["members"] = list({
        "membership_plans", "membership_plan_libraries", "membership_rule_groups", "membership_rules",
        "member_types", "member_type_fields", "users", "members", "member_libraries", "member_field_values",
        "member_membership_periods", "member_identities", "library_card_settings", "library_card_templates",
        "library_card_lists", "library_card_list_members", "library_card_printer_calibration_profiles"});
    map["collection"] = list({
        "collection_material_types", "collection_material_type_settings", "catalogs", "catalog_publications",
        "catalog_contributors", "catalog_classifications", "tenant_catalogs", "library_catalogs", "copies",
        "copy_identifiers", "copy_relations", "copy_batches", "catalog_identifier_sequences",
        "print_label_settings", "print_label_templates", "print_label_lists", "print_label_list_items",
        "print_label_printer_calibration_profiles"});
    map["circulation"] = list({
        "circulation_borrowing_rules", "circulation_transactions", "circulation_events", "copy_events"});
    map["accounts"] = list({
        "account_categories", "account_invoices", "account_invoice_items", "account_payments",
        "account_donations", "account_expenses", "account_transactions", "account_documents", "account_events"});
    map["visitors"] = list({"visitor_visits", "visitor_visit_activities", "visitor_visit_audits"});
    map["reading_room"] = list({
        "reading_room_settings", "reading_rooms", "reading_room_tables", "reading_room_seats",
        "reading_room_closures", "reading_room_reservations", "reading_room_sessions"});
    map["notifications"] = list({
        "notification_templates", "notification_template_versions", "notification_rules",
        "notification_gateways", "notification_quotas", "notification_events", "notification_deliveries"});
    map["files"] = list({"library_card_assets", "print_label_assets"});
    map["audit"] = list({"audit_logs"});
    map["legacy_provenance"] = list({"legacy_migration_runs", "legacy_migration_mappings"});
    return map;
}

constexpr const char* kLegacyProvenance = "legacy_provenance";

}  // namespace

const nlohmann::ordered_json& DataMigrationManifest::categoryPrerequisites() {
    static const Json map = makePrerequisites();
    return map;
}

const nlohmann::ordered_json& DataMigrationManifest::categoryTables() {
    static const Json map = makeTables();
    return map;
}

std::vector<std::string> DataMigrationManifest::normalizeCategories(const std::vector<std::string>& categories) {
    const Json& needs = categoryPrerequisites();
    std::set<std::string> chosen;
    for (const auto& category : categories) {
        if (!needs.contains(category)) throw std::invalid_argument("Unsupported migration category.");
        chosen.insert(category);
    }
    bool added = true;
    while (added) {
        added = false;
        for (const auto& category : std::set<std::string>(chosen)) {
            for (const auto& need : needs.at(category)) added = chosen.insert(need.get<std::string>()).second || added;
        }
    }
    std::vector<std::string> ordered;
    for (const auto& [category, _] : needs.items()) {
        if (chosen.contains(category)) ordered.push_back(category);
    }
    return ordered;
}

std::vector<std::string> DataMigrationManifest::tablesFor(const std::vector<std::string>& categories) {
    const Json& tables = categoryTables();
    std::vector<std::string> ordered;
    std::set<std::string> seen;
    for (const auto& category : normalizeCategories(categories)) {
        for (const auto& table : tables.at(category)) {
            if (seen.insert(table.get<std::string>()).second) ordered.push_back(table.get<std::string>());
        }
    }
    return ordered;
}

std::vector<std::string> DataMigrationManifest::transferOrder(const std::vector<std::string>& categories) {
    std::vector<std::string> tables = tablesFor(categories);
    const auto users = std::find(tables.begin(), tables.end(), "users");
    if (users != tables.end()) std::rotate(tables.begin(), users, users + 1);
    return tables;
}

std::vector<std::string> DataMigrationManifest::negotiatedCategories(const std::vector<std::string>& categories,
                                                                     bool legacyProvenance) {
    std::vector<std::string> requested;
    for (const auto& category : categories) {
        if (category != kLegacyProvenance) requested.push_back(category);
    }
    std::vector<std::string> result = normalizeCategories(requested);
    const auto holds = [&](const char* category) {
        return std::find(result.begin(), result.end(), category) != result.end();
    };
    if (legacyProvenance && (holds("members") || holds("collection") || holds("circulation"))) {
        result.push_back(kLegacyProvenance);
    }
    return normalizeCategories(result);
}

bool DataMigrationManifest::supportsTable(const std::string& table) {
    const auto& categories = categoryTables();
    for (const auto& [category, tables] : categories.items()) {
        for (const auto& name : tables) {
            if (name == table) return true;
        }
    }
    return false;
}

std::string DataMigrationManifest::cursorColumn(const std::string& table) {
    return table == "organization_calendar_settings" ? "tenant_id" : "id";
}

std::string DataMigrationManifest::localTable(const std::string& table) {
    return table == "member_identities" ? "user_identities" : table;
}

}  // namespace shelvora
