#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/notification_management_module.h"
#include "core/database/sqlite/sqlite_connection.h"
#include "core/database/sqlite/sqlite_database.h"
#include "core/database/sqlite/store_test_support.h"
#include "core/services/security_service.h"
#include "core/utils/iso_time.h"
#include "support/fake_clock.h"
#include "support/migrated_store_template.h"
#include "support/test_environment.h"

// A migrated store in a temporary folder with a fake clock, a signed-in administrator and a
// string-encryption key, plus helpers that write the rows of neighbouring stores (members,
// libraries, catalogue and circulation) the notification store reads.
namespace shelvora::testing {

using Json = nlohmann::ordered_json;

inline constexpr const char* kTenant = "org-1";

inline SystemTime utcAt(int y, unsigned m, unsigned d, int hh = 0, int mm = 0, int ss = 0) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hh} + minutes{mm} + seconds{ss};
}

class NotificationStoreTest : public ::testing::Test {
protected:
    // A fixture that reads the catalogue's tables seeds the store with them made already.
    explicit NotificationStoreTest(StorePreparation preparation = StorePreparation::migrated)
        : _clock(std::make_shared<FakeClock>(utcAt(2026, 8, 20, 10, 0))) {
        SecurityService::configureKeys({[] { return std::string("notification-test-salt"); },
                                        [] { return std::string(64, 'c'); }});
        seedMigratedStore(_data.root() / "store" / "s.sqlite", kKeyA, _clock, preparation);
        auto options = storeOptions(_data.root() / "store" / "s.sqlite", std::make_shared<FixedKeyProvider>(kKeyA));
        options.clock = _clock;
        _store = std::make_unique<SqliteDatabase>(std::move(options));
        _store->init();
        signInAdministrator();
    }
    ~NotificationStoreTest() override { SecurityService::configureKeys({}); }

    NotificationManagementModule& notifications() { return _store->notifications(); }

    void signInAdministrator() { _store->setCurrentActorContext(true, {}, std::string("staff-admin")); }
    void signInStaff(std::vector<std::string> permissions, std::vector<std::string> libraries = {"lib-1"}) {
        _store->setCurrentActorContext(false, libraries, std::string("staff-7"), permissions);
    }

    void exec(const std::string& sql, const sqlite::Params& params = {}) {
        _store->executeTransaction([&](sqlite::Connection& db) { db.execute(sql, params); });
    }
    std::vector<sqlite::Row> rows(const std::string& sql, const sqlite::Params& params = {}) {
        return _store->withConnection([&](sqlite::Connection& db) { return db.query(sql, params); });
    }
    Json value(const std::string& sql, const sqlite::Params& params = {}) {
        const auto found = _store->withConnection([&](sqlite::Connection& db) { return db.queryValue(sql, params); });
        return found ? found->toJson() : Json();
    }
    std::vector<sqlite::Row> deliveries() {
        return rows("SELECT * FROM local_notification_deliveries ORDER BY created_at, channel, id");
    }

    struct MemberRow {
        std::string id = "m-1";
        std::string name = "Ada Reader";
        std::optional<std::string> card = std::string("C-100");
        std::optional<std::string> email = std::string("ada@example.org");
        std::optional<std::string> phone = std::string("+15550100200");
        std::optional<std::string> phoneIdentity = std::nullopt;
        std::optional<std::string> expiry = std::nullopt;
        std::string plan = "plan-1";
        std::string tenant = kTenant;
    };
    void addMember(const MemberRow& member) {
        exec("INSERT INTO members (id, tenant_id, user_id, library_card_number, member_type_id, membership_plan_id, "
             "full_name, email, phone, phone_identity, membership_expiry_date) VALUES (?, ?, '1', ?, 'type-1', ?, ?, ?, ?, ?, ?)",
             {member.id, member.tenant, member.card, member.plan, member.name, member.email, member.phone,
              member.phoneIdentity, member.expiry});
    }

    void addLibrary(const std::string& id, const std::string& name, const std::string& address) {
        exec("INSERT INTO libraries (id, tenant_id, name, address) VALUES (?, ?, ?, ?)", {id, kTenant, name, address});
    }

    void setOrganizationTimeZone(const std::string& zone) {
        exec("DELETE FROM library_info");
        exec("INSERT INTO library_info (name, timezone) VALUES ('Org', ?)", {zone});
    }

    // The catalogue and circulation tables as their stores keep them (only what is read here).
    void createCirculationTables() {
        exec("CREATE TABLE IF NOT EXISTS catalogs (id TEXT PRIMARY KEY, primary_title TEXT)");
        exec("CREATE TABLE IF NOT EXISTS library_catalogs (id TEXT PRIMARY KEY, tenant_id TEXT, catalog_id TEXT, "
             "library_id TEXT, deleted_at TEXT)");
        exec("CREATE TABLE IF NOT EXISTS copies (id TEXT PRIMARY KEY, accession_number TEXT, barcode TEXT)");
        exec("CREATE TABLE IF NOT EXISTS circulation_transactions (id TEXT PRIMARY KEY, tenant_id TEXT, "
             "library_id TEXT, copy_id TEXT, library_catalog_id TEXT, member_id TEXT, transaction_type TEXT, "
             "status TEXT, opened_at TEXT, due_at TEXT, closed_at TEXT, metadata_json TEXT)");
    }

    // The organization's default templates and rules exist after this.
    void seed() { notifications().getNotificationManagementData(kTenant); }

    // Enables the organization-wide rule of each pair, keeping its default template.
    void enableRules(const std::vector<std::pair<std::string, std::string>>& pairs,
                     std::optional<std::string> libraryId = std::nullopt, bool enabled = true) {
        std::vector<NotificationRulePayload> rules;
        for (const auto& [event, channel] : pairs) {
            rules.push_back({event, channel, enabled, std::string(kTenant) + ":" + event + ":" + channel});
        }
        notifications().saveNotificationRulesData(kTenant, rules, libraryId);
    }

    void setTemplate(const std::string& event, const std::string& channel, const std::string& body,
                     std::optional<std::string> subject = std::nullopt) {
        seed();
        exec("UPDATE local_notification_templates SET body = ?, subject = ? WHERE id = ?",
             {body, subject, std::string(kTenant) + ":" + event + ":" + channel});
    }

    IsolatedDataFolder _data;
    std::shared_ptr<FakeClock> _clock;
    std::unique_ptr<SqliteDatabase> _store;
};

}  // namespace shelvora::testing
