#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/database/sqlite/modules/collection_items/collection_schema.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "schema_seed.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

// --- The read variant -----------------------------------------------------------------------------

class ReadVariantTest : public CollectionSchemaTest {
protected:
    ReadVariantTest() {
        schema().setScheduler([this](std::chrono::milliseconds delay, std::function<void()> work) {
            delays.push_back(delay);
            scheduled.push_back(std::move(work));
        });
        hooks.runBackfillsIfNeeded = [this](sqlite::Connection&) {
            ++fullRuns;
            if (failFullRun) throw std::runtime_error("disk full");
        };
        hooks.repairOrphanedCatalogRows = [this](sqlite::Connection&) { ++orphanRepairs; };
        schema().setHooks(hooks);
    }

    CollectionSchema::Hooks hooks;
    std::vector<std::chrono::milliseconds> delays;
    std::vector<std::function<void()>> scheduled;
    int fullRuns = 0;
    int orphanRepairs = 0;
    bool failFullRun = false;
};

TEST_F(ReadVariantTest, WithoutTheTablesTheFirstReadWaitsForAFullRun) {
    schema().ensureTablesForRead();
    EXPECT_EQ(fullRuns, 1);
    EXPECT_TRUE(schema().tablesReady());
    EXPECT_TRUE(scheduled.empty());
    schema().ensureTablesForRead();
    EXPECT_EQ(fullRuns, 1);
}

TEST_F(ReadVariantTest, WithTheTablesTheReadPreparesBrieflyAndSchedulesTheFullRun) {
    ensure();
    exec("DROP TRIGGER collection_category_inherit");
    restart();
    schema().setScheduler([this](std::chrono::milliseconds delay, std::function<void()> work) {
        delays.push_back(delay);
        scheduled.push_back(std::move(work));
    });
    schema().setHooks(hooks);
    fullRuns = 0;
    orphanRepairs = 0;

    schema().ensureTablesForRead();
    EXPECT_EQ(fullRuns, 0);
    EXPECT_EQ(orphanRepairs, 1);
    EXPECT_TRUE(masterNames("trigger").contains("collection_category_inherit")) << "the category step ran";
    EXPECT_TRUE(schema().readTablesReady());
    EXPECT_FALSE(schema().tablesReady());
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(delays[0], std::chrono::milliseconds(750));

    schema().ensureTablesForRead();
    EXPECT_EQ(orphanRepairs, 1) << "later reads take the short path";

    scheduled[0]();
    EXPECT_EQ(fullRuns, 1);
    EXPECT_TRUE(schema().tablesReady());
}

TEST_F(ReadVariantTest, AFailedBackgroundRunIsLoggedAndTheNextOperationRepeatsIt) {
    ensure();
    restart();
    schema().setScheduler([this](std::chrono::milliseconds, std::function<void()> work) {
        scheduled.push_back(std::move(work));
    });
    schema().setHooks(hooks);
    fullRuns = 0;
    failFullRun = true;

    schema().ensureTablesForRead();
    ASSERT_EQ(scheduled.size(), 1u);
    SupportLogger::toggleLogging();
    ASSERT_TRUE(SupportLogger::isEnabled());
    EXPECT_NO_THROW(scheduled[0]());
    const std::string log = readWholeFile(*SupportLogger::logFilePath()).value_or("");
    SupportLogger::toggleLogging();
    EXPECT_NE(log.find("CollectionItems background schema ensure failed: disk full"), std::string::npos) << log;
    EXPECT_EQ(fullRuns, 1);
    EXPECT_TRUE(schema().readTablesReady());
    EXPECT_FALSE(schema().tablesReady());

    schema().ensureTablesForRead();
    EXPECT_EQ(fullRuns, 1) << "reads keep the short path";
    failFullRun = false;
    ensure();
    EXPECT_EQ(fullRuns, 2);
    EXPECT_TRUE(schema().tablesReady());
}

TEST_F(CollectionSchemaTest, TheDefaultSchedulerRunsInTheBackgroundAndStopsWithTheSchema) {
    ensure();
    // Scheduled but not yet due when the schema object goes: nothing runs, nothing hangs.
    restart();
    std::atomic<int> runs{0};
    CollectionSchema::Hooks hooks;
    hooks.runBackfillsIfNeeded = [&](sqlite::Connection&) { ++runs; };
    schema().setHooks(hooks);
    schema().ensureTablesForRead();
    restart();
    EXPECT_EQ(runs, 0);

    schema().setHooks(hooks);
    schema().ensureTablesForRead();
    for (int i = 0; i < 500 && !schema().tablesReady(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(schema().tablesReady());
    EXPECT_EQ(runs, 1);
}

// --- The search-index rule ------------------------------------------------------------------------

TEST(CollectionSchemaSearchIndexTest, JoinsTheIndexForTextSearchedInAllIdentifierTitleOrUnknownFields) {
    struct Case {
        std::optional<std::string> search;
        std::optional<std::string> field;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"   ", "all", false},       {"  \t", std::nullopt, false}, {std::nullopt, "title", false},
        {"x", std::nullopt, true},   {"x", "", true},               {"x", "all", true},
        {"x", "identifier", true},   {"x", "  title  ", true},      {"x", "Title", true},
        {"x", "publisher", true},    {"x", "author", false},        {"x", "isbn13", false},
        {"x", "isbn10", false},      {"x", "accession", false},     {"x", "barcode", false},
        {"x", " rfid ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollectionSchema::needsSearchIndex(c.search, c.field), c.expected)
            << (c.search ? *c.search : "<none>") << " / " << (c.field ? *c.field : "<none>");
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
