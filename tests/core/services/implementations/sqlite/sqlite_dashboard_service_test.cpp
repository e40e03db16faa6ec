#include "core/services/implementations/sqlite/sqlite_dashboard_service.h"

#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/database/sqlite/modules/staff_store_fixture.h"
#include "core/errors/errors.h"
#include "core/services/interfaces/notification_management_service.h"
#include "core/services/preferences_store.h"
#include "core/utils/background_executor.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class MemoryPreferences final : public PreferencesStore {
public:
    std::optional<nlohmann::json> get(const std::string& key) override {
        const auto found = values.find(key);
        return found == values.end() ? std::nullopt : std::optional<nlohmann::json>(found->second);
    }
    void set(const std::string& key, const nlohmann::json& value) override { values[key] = value; }
    void remove(const std::string& key) override { values.erase(key); }
    std::map<std::string, nlohmann::json> values;
};

// A notification service whose queue run fails, to show that it never reaches the overview.
class CountingNotifications final : public NotificationManagementService {
public:
    Map overview(const std::string&) override { return {}; }
    Map saveRules(const std::string&, const std::vector<Map>&, const std::optional<std::string>&) override { return {}; }
    Map saveTemplate(const std::string&, const Map&) override { return {}; }
    Map previewTemplate(const std::string&, const Map&) override { return {}; }
    Map restoreTemplate(const std::string&, const std::string&) override { return {}; }
    Map saveGateway(const std::string&, const Map&) override { return {}; }
    Map testGateway(const std::string&, const std::string&) override { return {}; }
    Map sendGatewayTest(const std::string&, const std::string&, const std::string&, const std::optional<Map>&) override {
        return {};
    }
    Map history(const std::string&, const Map&) override { return {}; }
    void processPending(const std::string& organization) override {
        runs.push_back(organization);
        throw StateError("The queue is busy.");
    }
    std::vector<std::string> runs;
};

class SqliteDashboardServiceTest : public testing::StaffStoreTest {
protected:
    // The overview reads the catalogue's tables: seeded with them made already.
    SqliteDashboardServiceTest() : StaffStoreTest(nullptr, testing::StorePreparation::catalogue) {
        addLibrary("A", "org-1", "Main", "2026-01-01T00:00:00Z", 1);
        signInAdministrator("org-1");
    }
    std::shared_ptr<ManualBackgroundExecutor> executor = std::make_shared<ManualBackgroundExecutor>();
    std::shared_ptr<MemoryPreferences> preferences = std::make_shared<MemoryPreferences>();
    std::shared_ptr<CountingNotifications> notifications = std::make_shared<CountingNotifications>();
    SqliteDashboardService service{store(), notifications, preferences, executor, [] { return std::string("user-7"); }};
};

TEST_F(SqliteDashboardServiceTest, ALoadRunsTheQueueAndKeepsTheSnapshotAfterItReturns) {
    const Json overview = service.getOverview("org-1", "A", "weekly");
    EXPECT_EQ(overview["scope"]["period"], "weekly");
    EXPECT_EQ(overview["kpis"]["totalItems"], 0);
    // Both side tasks wait on the executor; the queue's failure is only logged.
    EXPECT_FALSE(service.getCachedOverview("org-1", "A", "weekly"));
    EXPECT_EQ(executor->drain(), 2);
    EXPECT_EQ(notifications->runs, std::vector<std::string>{"org-1"});
    EXPECT_EQ(service.getCachedOverview("org-1", "A", "weekly"), overview);
    EXPECT_FALSE(service.getCachedOverview("org-1", "A", "daily"));
}

TEST_F(SqliteDashboardServiceTest, ARefusedLoadIsPassedOnAndCachesNothing) {
    store().setCurrentActorContext(false, {"A"}, std::string("staff-uuid"), std::vector<std::string>{}, std::string("org-1"));
    EXPECT_THROW(service.getOverview("org-1", "A", "daily"), StateError);
    executor->drain();
    EXPECT_TRUE(preferences->values.empty());
    preferences->values["dashboard.snapshot.v1.x"] = "not json";
    EXPECT_FALSE(service.getCachedOverview("org-1", "A", "daily"));
}

// An overview on a store whose copy tally is gone names its figures counting, keeps no snapshot
// of them and leaves the count to the executor; once walked, the figure is whole and kept.
TEST_F(SqliteDashboardServiceTest, AnOverviewWhileATallyCountsLeavesTheCountToTheExecutorAndKeepsNoSnapshot) {
    exec("INSERT INTO catalogs (id, catalog_uuid, primary_title, created_at, updated_at) VALUES ('C1', 'u-C1', 'T', 'x', 'x')");
    exec("INSERT INTO library_catalogs (id, library_catalog_uuid, tenant_id, library_id, tenant_catalog_id, catalog_id, "
         "material_type_key, created_at, updated_at) VALUES ('H1', 'u-H1', 'org-1', 'A', 'C1', 'C1', 'book', 'x', 'x')");
    service.getOverview("org-1", "A", "daily");
    executor->drain();
    exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) INSERT INTO copies (id, "
         "copy_uuid, tenant_id, library_id, library_catalog_id, status, copy_metadata_json, created_at, updated_at) "
         "SELECT 'W' || i, 'u-W' || i, 'org-1', 'A', 'H1', 'available', '{}', '2026-01-01T01:00:00.000Z', 'x' FROM n");
    exec("DROP TRIGGER dashboard_tally_v2_copies_update");

    const Json counting = service.getOverview("org-1", "A", "daily");
    EXPECT_TRUE(counting["kpis"]["totalItems"].is_null());
    EXPECT_EQ(counting["countingTallies"], Json::array({"copies"}));
    EXPECT_GE(executor->drain(), 2);  // the queue and at least one range
    const auto kept = service.getCachedOverview("org-1", "A", "daily");
    ASSERT_TRUE(kept);
    EXPECT_EQ((*kept)["kpis"]["totalItems"], 0) << "the snapshot before the count stays";

    const Json counted = service.getOverview("org-1", "A", "daily");
    EXPECT_EQ(counted["countingFigures"], Json::array());
    EXPECT_EQ(counted["kpis"]["totalItems"], 5000);
    executor->drain();
    EXPECT_EQ(service.getCachedOverview("org-1", "A", "daily"), counted);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
