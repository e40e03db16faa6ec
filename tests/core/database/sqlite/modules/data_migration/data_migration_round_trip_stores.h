#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/data_migration/migration_scope.h"
#include "data_migration_fixture.h"

namespace shelvora::testing {

// Store A ("org-a", libraries lib-1 and lib-2) seeded with three rows in each of 31 tables over
// eight categories, every reference naming a seeded parent or account, and a fresh store B
// ("org-b", libraries lib-b1 and lib-b2) to transfer them into; with the digest that tells two
// stores' rows of a table apart.
class DataMigrationRoundTripStores : public DataMigrationStoreTest {
protected:
    using Json = nlohmann::ordered_json;

    static constexpr int kRows = 3;
    static constexpr const char* kOrgB = "org-b";

    // Tables seeded in store A, parents first.
    static const std::vector<std::string>& seededTables() {
        static const std::vector<std::string> tables = {
            "library_locations", "organization_holidays", "staff_roles",     "staff_accounts",  "library_access",
            "member_types",      "membership_plans",      "members",         "member_field_values", "member_libraries",
            "user_identities",   "catalogs",              "tenant_catalogs", "library_catalogs", "copies",
            "copy_identifiers",  "circulation_transactions", "account_categories", "account_invoices", "account_payments",
            "account_donations", "account_expenses",     "account_transactions", "account_documents", "account_events",
            "visitor_visits",    "visitor_visit_audits", "reading_rooms",   "reading_room_tables", "reading_room_reservations",
            "reading_room_sessions"};
        return tables;
    }
    // The categories the seeded tables belong to.
    static std::vector<std::string> seededCategories() {
        return {"organization", "staff", "members", "collection", "circulation", "accounts", "visitors", "reading_room"};
    }

    // Three accounts and kRows rows of every seeded table in store A.
    void seedStoreA() {
        for (int n = 1; n <= kRows; ++n) accounts[n] = addAccount("u-" + std::to_string(n), "u" + std::to_string(n) + "@example.org");
        for (const auto& table : seededTables()) {
            for (int n = 1; n <= kRows; ++n) seedRow(table, n);
        }
    }

    void seedRow(const std::string& table, int n) {
        static const std::map<std::string, std::string> parentOf = {
            {"member_id", "members"},           {"copy_id", "copies"},
            {"library_catalog_id", "library_catalogs"}, {"catalog_id", "catalogs"},
            {"tenant_catalog_id", "tenant_catalogs"},   {"member_type_id", "member_types"},
            {"membership_plan_id", "membership_plans"}, {"staff_role_id", "staff_roles"},
            {"staff_account_id", "staff_accounts"},     {"category_id", "account_categories"},
            {"transaction_id", "circulation_transactions"}, {"invoice_id", "account_invoices"},
            {"visit_id", "visitor_visits"},             {"room_id", "reading_rooms"},
            {"table_id", "reading_room_tables"}};
        const std::string suffix = std::to_string(n);
        Json values = Json::object();
        for (const auto& column : rows("PRAGMA table_info(" + sqlite::quoteIdentifier(table) + ")")) {
            const std::string name = column["name"];
            const std::string type = column["type"];
            const bool required = column["notnull"] == 1 && column["dflt_value"].is_null();
            if (name == "id") {
                values[name] = table + "-" + suffix;
            } else if (name == "tenant_id") {
                values[name] = kOrg;
            } else if (name == "library_id") {
                values[name] = n % 2 == 0 ? "lib-2" : "lib-1";
            } else if (name == "user_id" || data_migration::isActorColumn(name)) {
                values[name] = std::to_string(accounts[n]);
            } else if (parentOf.contains(name)) {
                values[name] = parentOf.at(name) + "-" + suffix;
            } else if (required || name == "name" || name == "code") {
                values[name] = type == "INTEGER" ? Json(n) : Json(table + " " + name + " " + suffix);
            }
        }
        insert(table, values);
    }

    // A store signed in as an administrator of the organization, with the transfer tables made.
    static std::unique_ptr<SqliteDatabase> openStore(const std::filesystem::path& file, const std::string& organization) {
        // A new store starts as a copy of the prepared one with the catalogue's tables, which the
        // transfer tables need, instead of running every migration and the catalogue step.
        if (!std::filesystem::exists(file)) seedMigratedStore(file, kKeyA, nullptr, StorePreparation::catalogue);
        auto store = std::make_unique<SqliteDatabase>(storeOptions(file, std::make_shared<FixedKeyProvider>(kKeyA)));
        store->init();
        store->setCurrentActorContext(true, {}, std::string("admin-uuid"), std::nullopt, organization);
        store->dataMigration().getDataMigrationHistory(organization);
        return store;
    }

    // Makes store B at the file: organization "org-b" with libraries lib-b1 and lib-b2.
    static void createStoreB(const std::filesystem::path& file) {
        auto b = openStore(file, kOrgB);
        b->withConnection([](sqlite::Connection& db) {
            db.execute("INSERT OR IGNORE INTO tenants (id, name) VALUES ('org-b', 'Org B')");
            db.execute("INSERT INTO libraries (id, tenant_id, name) VALUES ('lib-b1', 'org-b', 'One'), "
                       "('lib-b2', 'org-b', 'Two')");
        });
    }

    // The organization's rows of the table in a form both stores share: the organization, the
    // libraries and accounts named alike, secrets, file paths and search texts left out.
    static std::string digest(SqliteDatabase& store, const std::string& table, const std::string& organization) {
        const Json libraries = {{"lib-b1", "lib-1"}, {"lib-b2", "lib-2"}};
        return store.withConnection([&](sqlite::Connection& db) {
            std::map<std::string, std::string> uuids;
            for (const auto& r : db.query("SELECT id, uuid FROM users")) uuids[data_migration::migrationText(r, "id")] = r["uuid"];
            const auto scope = data_migration::migrationScope(db, table, organization, {});
            std::string text;
            for (auto r : db.query("SELECT * FROM " + sqlite::quoteIdentifier(table) + " WHERE " + scope->condition +
                                       " ORDER BY id",
                                   scope->args)) {
                Json kept = Json::object();
                for (const auto& [column, value] : r.items()) {
                    // Secrets and file paths never travel; the member search text is rebuilt
                    // by the receiving store.
                    if (data_migration::isSecretLikeColumn(column) || column == "profile_image" ||
                        column == "image_path" || column == "search_index") {
                        continue;
                    }
                    if (column == "tenant_id") {
                        kept[column] = "ORG";
                    } else if (column == "library_id" && libraries.contains(data_migration::migrationText(r, column))) {
                        kept[column] = libraries[data_migration::migrationText(r, column)];
                    } else if ((column == "user_id" || data_migration::isActorColumn(column)) && !value.is_null()) {
                        kept[column] = uuids[data_migration::migrationText(r, column)];
                    } else {
                        kept[column] = value;
                    }
                }
                text += kept.dump() + "\n";
            }
            return text;
        });
    }
    // Every seeded table's digest, one after another.
    static std::string seededDigest(SqliteDatabase& store, const std::string& organization) {
        std::string text;
        for (const auto& table : seededTables()) text += digest(store, table, organization);
        return text;
    }

    std::map<int, long long> accounts;
};

}  // namespace shelvora::testing
