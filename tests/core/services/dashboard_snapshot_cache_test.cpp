#include "core/services/dashboard_snapshot_cache.h"

#include <gtest/gtest.h>

#include "core/services/preferences_store.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

TEST(DashboardSnapshotCache, KeyIsUrlSafePaddedBase64OfTheCompactArray) {
    struct Case {
        const char* organizationId;
        const char* libraryId;
        const char* period;
        const char* userKey;
        const char* expected;
    };
    const std::vector<Case> cases = {
        // ["org-1","ann@x.org","lib-1","month","",""]
        {"org-1", "lib-1", "month", "ann@x.org",
         "dashboard.snapshot.v1.WyJvcmctMSIsImFubkB4Lm9yZyIsImxpYi0xIiwibW9udGgiLCIiLCIiXQ=="},
        // The user key is not trimmed; "/" becomes "_".
        {"org-1", "", "today", "ann>?", "dashboard.snapshot.v1.WyJvcmctMSIsImFubj4_IiwiIiwidG9kYXkiLCIiLCIiXQ=="},
        // UTF-8 bytes as they are; "+" becomes "-".
        {"org-1", "lib-2", "week", "\xC3\xA9>?~",
         "dashboard.snapshot.v1.WyJvcmctMSIsIsOpPj9-IiwibGliLTIiLCJ3ZWVrIiwiIiwiIl0="},
        {"org-1", "", "today", " Ann@Lib.org ",
         "dashboard.snapshot.v1.WyJvcmctMSIsIiBBbm5ATGliLm9yZyAiLCIiLCJ0b2RheSIsIiIsIiJd"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DashboardSnapshotCache::key(c.organizationId, c.libraryId, c.period, c.userKey), c.expected)
            << c.userKey;
    }
}

class DashboardSnapshotCacheTest : public ::testing::Test {
protected:
    testing::TemporaryDirectory _folder;
    JsonFilePreferencesStore _store{_folder.path() / "preferences.json"};
};

TEST_F(DashboardSnapshotCacheTest, ReadsBackTheOverviewOfTheSameOwnerLibraryAndPeriod) {
    const Json overview = {{"members", 12}, {"loans", {{"open", 3}, {"overdue", 1}}}, {"active", true}};
    DashboardSnapshotCache::write(_store, "org-1", overview, "lib-1", "month", "ann@x.org");

    EXPECT_EQ(_store.getString(DashboardSnapshotCache::key("org-1", "lib-1", "month", "ann@x.org")),
              R"({"members":12,"loans":{"open":3,"overdue":1},"active":true})");
    EXPECT_EQ(DashboardSnapshotCache::read(_store, "org-1", "lib-1", "month", "ann@x.org"), overview);

    EXPECT_EQ(DashboardSnapshotCache::read(_store, "org-1", "lib-1", "month", "bob@x.org"), std::nullopt);
    EXPECT_EQ(DashboardSnapshotCache::read(_store, "org-1", "lib-1", "week", "ann@x.org"), std::nullopt);
    EXPECT_EQ(DashboardSnapshotCache::read(_store, "org-1", "lib-2", "month", "ann@x.org"), std::nullopt);
    EXPECT_EQ(DashboardSnapshotCache::read(_store, "org-2", "lib-1", "month", "ann@x.org"), std::nullopt);
}

TEST_F(DashboardSnapshotCacheTest, BrokenSnapshotReadsAsNone) {
    const auto key = DashboardSnapshotCache::key("org-1", "lib-1", "month", "ann@x.org");
    for (const Json& stored : {Json("{\"members\":"), Json("[1,2]"), Json("\"text\""), Json{{"members", 12}}}) {
        SCOPED_TRACE(stored.dump());
        _store.set(key, stored);
        EXPECT_EQ(DashboardSnapshotCache::read(_store, "org-1", "lib-1", "month", "ann@x.org"), std::nullopt);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
