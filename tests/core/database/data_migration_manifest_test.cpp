#include "core/database/data_migration_manifest.h"

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Strings = std::vector<std::string>;
using M = DataMigrationManifest;

const Strings kCanonical = {"organization", "staff", "members", "collection", "circulation", "accounts", "visitors",
                            "reading_room", "notifications", "files", "audit", "legacy_provenance"};

Strings keysOf(const nlohmann::ordered_json& map) {
    Strings keys;
    for (const auto& [key, _] : map.items()) keys.push_back(key);
    return keys;
}

TEST(DataMigrationManifestTest, CataloguesFollowTheCanonicalOrderAndListEveryTableOnce) {
    EXPECT_EQ(keysOf(M::categoryPrerequisites()), kCanonical);
    EXPECT_EQ(keysOf(M::categoryTables()), kCanonical);
    EXPECT_EQ(M::categoryPrerequisites()["reading_room"], nlohmann::ordered_json({"members", "organization"}));

    const Strings expected = {
        // organization
        "tenants", "libraries", "library_locations", "organization_calendar_settings", "organization_holidays",
        // staff
        "users", "staff_roles", "staff_accounts", "library_access",
        // members (users already listed)
        "membership_plans", "membership_plan_libraries", "membership_rule_groups", "membership_rules", "member_types",
        "member_type_fields", "members", "member_libraries", "member_field_values", "member_membership_periods",
        "member_identities", "library_card_settings", "library_card_templates", "library_card_lists",
        "library_card_list_members", "library_card_printer_calibration_profiles",
        // collection
        "collection_material_types", "collection_material_type_settings", "catalogs", "catalog_publications",
        "catalog_contributors", "catalog_classifications", "tenant_catalogs", "library_catalogs", "copies",
        "copy_identifiers", "copy_relations", "copy_batches", "catalog_identifier_sequences", "print_label_settings",
        "print_label_templates", "print_label_lists", "print_label_list_items",
        "print_label_printer_calibration_profiles",
        // circulation
        "circulation_borrowing_rules", "circulation_transactions", "circulation_events", "copy_events",
        // accounts
        "account_categories", "account_invoices", "account_invoice_items", "account_payments", "account_donations",
        "account_expenses", "account_transactions", "account_documents", "account_events",
        // visitors
        "visitor_visits", "visitor_visit_activities", "visitor_visit_audits",
        // reading_room
        "reading_room_settings", "reading_rooms", "reading_room_tables", "reading_room_seats", "reading_room_closures",
        "reading_room_reservations", "reading_room_sessions",
        // notifications
        "notification_templates", "notification_template_versions", "notification_rules", "notification_gateways",
        "notification_quotas", "notification_events", "notification_deliveries",
        // files, audit, legacy_provenance
        "library_card_assets", "print_label_assets", "audit_logs", "legacy_migration_runs",
        "legacy_migration_mappings"};
    EXPECT_EQ(M::tablesFor(kCanonical), expected);
}

TEST(DataMigrationManifestTest, NormalizingAddsEverythingNeededInCanonicalOrder) {
    struct Case {
        Strings given;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{"accounts"}, {"organization", "members", "collection", "circulation", "accounts"}},
        {{"files"}, {"organization", "members", "collection", "files"}},
        {{"audit", "staff", "audit"}, {"organization", "staff", "audit"}},
        {{"reading_room"}, {"organization", "members", "reading_room"}},
        {{"legacy_provenance", "organization"}, {"organization", "legacy_provenance"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given));
        EXPECT_EQ(M::normalizeCategories(c.given), c.expected);
    }

    for (const Strings& invalid : {Strings{"organization", "bogus"}, Strings{""}, Strings{"Organization"}}) {
        SCOPED_TRACE(::testing::PrintToString(invalid));
        try {
            M::normalizeCategories(invalid);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "Unsupported migration category.");
        }
        EXPECT_THROW(M::tablesFor(invalid), std::invalid_argument);
    }
}

TEST(DataMigrationManifestTest, TablesOfSeveralCategoriesListSharedTablesAtTheirFirstPlace) {
    EXPECT_TRUE(M::tablesFor({}).empty());

    const Strings both = M::tablesFor({"members", "staff"});
    EXPECT_EQ(std::count(both.begin(), both.end(), "users"), 1);
    const auto at = [&](const char* table) { return std::find(both.begin(), both.end(), table) - both.begin(); };
    EXPECT_LT(at("users"), at("staff_roles"));   // under "staff", which comes first
    EXPECT_LT(at("library_access"), at("membership_plans"));
    EXPECT_EQ(both.front(), "tenants");

    const Strings membersOnly = M::tablesFor({"members"});
    const auto users = std::find(membersOnly.begin(), membersOnly.end(), "users");
    ASSERT_NE(users, membersOnly.end());
    EXPECT_EQ(*(users - 1), "member_type_fields");

    // Accounts travel first; the rest keep the order of their categories.
    const Strings order = M::transferOrder({"members", "staff"});
    EXPECT_EQ(order.front(), "users");
    Strings rest(order.begin() + 1, order.end());
    Strings expected = both;
    expected.erase(std::find(expected.begin(), expected.end(), "users"));
    EXPECT_EQ(rest, expected);
    EXPECT_EQ(M::transferOrder({"organization"}), M::tablesFor({"organization"}));
}

TEST(DataMigrationManifestTest, NegotiationAddsProvenanceOnlyWhenAskedAndWhenItHasSomethingToDescribe) {
    struct Case {
        Strings given;
        bool legacyProvenance;
        Strings expected;
    };
    const std::vector<Case> cases = {
        {{"organization", "legacy_provenance"}, true, {"organization"}},
        {{"circulation"}, true, {"organization", "members", "collection", "circulation", "legacy_provenance"}},
        {{"staff", "files"}, true, {"organization", "staff", "members", "collection", "files", "legacy_provenance"}},
        {{"circulation", "legacy_provenance"}, false, {"organization", "members", "collection", "circulation"}},
        {{"legacy_provenance"}, false, {}},
        {{"staff", "audit"}, true, {"organization", "staff", "audit"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given) + (c.legacyProvenance ? " with provenance" : ""));
        EXPECT_EQ(M::negotiatedCategories(c.given, c.legacyProvenance), c.expected);
    }
    EXPECT_EQ(M::negotiatedCategories({"collection"}), (Strings{"organization", "collection"}));
    EXPECT_THROW(M::negotiatedCategories({"bogus"}, true), std::invalid_argument);
}

TEST(DataMigrationManifestTest, TableQuestions) {
    struct Case {
        const char* table;
        bool supported;
        const char* cursor;
        const char* local;
    };
    const std::vector<Case> cases = {
        {"tenants", true, "id", "tenants"},
        {"organization_calendar_settings", true, "tenant_id", "organization_calendar_settings"},
        {"member_identities", true, "id", "user_identities"},
        {"legacy_migration_mappings", true, "id", "legacy_migration_mappings"},
        {"print_label_assets", true, "id", "print_label_assets"},
        {"user_identities", false, "id", "user_identities"},
        {"local_notification_templates", false, "id", "local_notification_templates"},
        {"sys_metadata", false, "id", "sys_metadata"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(M::supportsTable(c.table), c.supported);
        EXPECT_EQ(M::cursorColumn(c.table), c.cursor);
        EXPECT_EQ(M::localTable(c.table), c.local);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
