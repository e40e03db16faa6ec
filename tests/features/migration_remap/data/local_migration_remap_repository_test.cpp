#include <gtest/gtest.h>

#include "core/database/sqlite/modules/migration_remap/remap_store_fixture.h"
#include "features/migration_remap/data/local_migration_remap_repository.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class LocalMigrationRemapRepositoryTest : public testing::RemapStoreTest {
protected:
    LocalMigrationRemapRepositoryTest() : repository(store(), kOrg, "L1", kActor) {
        addLegacyRun();
        addMapping("itemDetails", "1", "copies", "c1");
    }

    std::string codeOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const MigrationRemapException& error) {
            return error.code();
        }
        return "(none)";
    }

    testing::SupportLogRecording log;
    LocalMigrationRemapRepository repository;
};

TEST_F(LocalMigrationRemapRepositoryTest, TheRepositoryActsForItsOwnScopeAndDropsTheStorePrefix) {
    // A payload naming another organization and actor acts for the repository's own.
    const Json started = repository.start(
        {{"source_fingerprint", kFingerprint}, {"idempotency_key", "k-1"}, {"tenant_id", "org-2"}, {"actor_id", "x"}});
    const std::string runId = started["run"]["id"].get<std::string>();
    EXPECT_EQ(codeOf([&] { repository.findings(runId, "collection", 1, 25); }), "(none)");
    EXPECT_EQ(codeOf([&] { LocalMigrationRemapRepository(store(), kOrg, "L1", "someone-else").findings(runId, "collection", 1, 25); }),
              "forbidden");

    // Quiet reads log only their failures; every other action logs start and end.
    const std::string before = log.text();
    EXPECT_EQ(codeOf([&] { repository.findings("no-such-run", "collection", 1, 25); }), "not_found");
    EXPECT_EQ(codeOf([&] { repository.apply("no-such-run", "pv", "1", "rq"); }), "not_found");
    repository.eligibility();
    const std::string lines = log.text().substr(before.size());
    EXPECT_EQ(occurrences(lines, "MigrationRemap: ERROR findingsFailed"), 1u);
    EXPECT_EQ(occurrences(lines, "findingsStart"), 0u);
    EXPECT_EQ(occurrences(lines, "MigrationRemap: ACTION applyStart"), 1u);
    EXPECT_EQ(occurrences(lines, "MigrationRemap: ERROR applyFailed"), 1u);
    EXPECT_EQ(occurrences(lines, "eligibility"), 0u);
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
