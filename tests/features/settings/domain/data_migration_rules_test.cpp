#include "features/settings/domain/data_migration_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace shelvora::data_migration {
namespace {

using Strings = std::vector<std::string>;

TEST(DataMigrationRules, CloudAddressesAreTrimmedOrRefused) {
    struct Case {
        const char* typed;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"  https://cloud.example.org/v1///  ", "https://cloud.example.org/v1"},
        {"HTTPS://Cloud.Example.org:8443/api/v1?x=1", "HTTPS://Cloud.Example.org:8443/api/v1?x=1"},
        {"http://localhost:8080/v1", "http://localhost:8080/v1"},
        {"http://LocalHost/v1/", "http://LocalHost/v1"},
        {"HTTP://127.0.0.1:5000", "HTTP://127.0.0.1:5000"},
        {"http://cloud.example.org/v1", std::nullopt},
        {"http://127.0.0.2/v1", std::nullopt},
        {"http://localhost.example.org", std::nullopt},
        {"cloud.example.org/v1", std::nullopt},
        {"https://", std::nullopt},
        {"https:///v1", std::nullopt},
        {"ftp://cloud.example.org", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizedCloudUrl(c.typed), c.expected) << c.typed;
}

TEST(DataMigrationRules, SelectingACategoryAddsWhatItNeedsInCatalogueOrder) {
    EXPECT_EQ(selectCategory(initialCategories(), "staff"), (Strings{"organization", "staff", "members", "collection"}));
    EXPECT_EQ(selectCategory({}, "circulation"), (Strings{"organization", "members", "collection", "circulation"}));
    EXPECT_EQ(selectCategory(initialCategories(), "members"), initialCategories());
}

TEST(DataMigrationRules, DeselectingRemovesOnlyWhatNamesTheCategoryDirectly) {
    struct Case {
        Strings selected;
        const char* removed;
        Strings expected;
    };
    const Strings everything{"organization", "staff",         "members", "collection", "circulation", "accounts",
                             "visitors",     "reading_room", "notifications", "files", "audit"};
    const std::vector<Case> cases{
        {{"organization", "members", "collection", "circulation"}, "members", {"organization", "collection"}},
        {everything, "members", {"organization", "staff", "collection", "notifications", "audit"}},
        {{"organization", "members", "collection", "circulation"}, "organization", {"circulation"}},
        {everything, "organization", {"circulation", "accounts", "visitors", "files"}},
        {{"organization"}, "organization", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(deselectCategory(c.selected, c.removed), c.expected) << c.removed;
}

TEST(DataMigrationRules, ObviousMappingsMatchByIdOrNameAndPairASingleLibrary) {
    struct Case {
        const char* name;
        Json sources;
        Json destinations;
        LibraryMapping expected;
    };
    const std::vector<Case> cases{
        {"one to one, unrelated",
         Json::parse(R"([{"id":"L1","name":"Central"}])"),
         Json::parse(R"([{"id":"c-9","name":"Downtown"}])"),
         {{"L1", "c-9"}}},
        {"by name, Annex unmapped",
         Json::parse(R"([{"id":"L1","name":"Main"},{"id":"L2","name":"Annex"}])"),
         Json::parse(R"([{"id":"c1","name":"  main "},{"id":"c2","name":"Other"}])"),
         {{"L1", "c1"}}},
        {"id beats a later name",
         Json::parse(R"([{"id":"7","name":"Main"},{"id":"L2","name":"Annex"}])"),
         Json::parse(R"([{"id":7,"name":"Elsewhere"},{"id":"c1","name":"Main"}])"),
         {{"7", "7"}}},
        {"a name first in the list beats a later id",
         Json::parse(R"([{"id":"7","name":"Main"},{"id":"L2","name":"Annex"}])"),
         Json::parse(R"([{"id":"c1","name":"MAIN"},{"id":"7","name":"Elsewhere"}])"),
         {{"7", "c1"}}},
        {"no destinations", Json::parse(R"([{"id":"L1","name":"Main"}])"), Json::array(), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(obviousMappings(c.sources, c.destinations), c.expected) << c.name;
}

TEST(DataMigrationRules, ReadinessNeedsEverySourceMapped) {
    MigrationReadiness ready{.connectionVerified = true,
                             .adminVerified = true,
                             .cloudTenantChosen = true,
                             .localTenantKnown = true,
                             .categories = 3,
                             .sourceLibraries = 2,
                             .mappings = 2};
    EXPECT_TRUE(migrationReady(ready));
    auto without = [&](auto change) {
        MigrationReadiness r = ready;
        change(r);
        return migrationReady(r);
    };
    EXPECT_FALSE(without([](auto& r) { r.mappings = 1; }));
    EXPECT_FALSE(without([](auto& r) { r.categories = 0; }));
    EXPECT_FALSE(without([](auto& r) { r.sourceLibraries = 0, r.mappings = 0; }));
    EXPECT_FALSE(without([](auto& r) { r.adminVerified = false; }));
    EXPECT_FALSE(without([](auto& r) { r.cloudTenantChosen = false; }));

    LibraryMapping mapping = obviousMappings(Json::parse(R"([{"id":"L1","name":"Main"},{"id":"L2","name":"Annex"}])"),
                                             Json::parse(R"([{"id":"c1","name":"main"},{"id":"c2","name":"x"}])"));
    mapping = withMapping(mapping, "L2", "c2");
    EXPECT_EQ(mapping, (LibraryMapping{{"L1", "c1"}, {"L2", "c2"}}));
    mapping = withMapping(mapping, "L1", "");
    EXPECT_EQ(mapping, (LibraryMapping{{"L2", "c2"}}));
    EXPECT_EQ(mappedDestination(mapping, "L1"), std::nullopt);
}

TEST(DataMigrationRules, PreviewTotalsCountWholeNumbersAndKeepOtherCountsAsGiven) {
    const auto totals = previewTotals(Json::parse(
        R"({"tables":[{"table":"members","records":120},{"table":"items","records":"many"}],
            "warnings":["Two members share an e-mail.", "", 7]})"));
    EXPECT_EQ(totals.records, 120);
    ASSERT_EQ(totals.tables.size(), 2u);
    EXPECT_EQ(totals.tables[0], (std::pair<std::string, std::string>{"members", "120"}));
    EXPECT_EQ(totals.tables[1], (std::pair<std::string, std::string>{"items", "many"}));
    EXPECT_EQ(totals.warnings, (Strings{"Two members share an e-mail.", "7"}));
    EXPECT_EQ(previewTotals(Json::object()).tables.size(), 0u);
}

TEST(DataMigrationRules, SpeedAndRemainingTime) {
    struct Case {
        std::optional<std::int64_t> elapsed;
        long long processed, total;
        double rate;
        long long seconds;
    };
    const std::vector<Case> cases{
        {60'000, 300, 1000, 5.0, 140},
        {60'000, 1200, 1000, 20.0, 0},
        {std::nullopt, 300, 1000, 0.0, 0},
        {60'000, 0, 1000, 0.0, 0},
        {0, 10, 1000, 0.0, 0},
        {3'000, 10, 11, 10.0 / 3.0, 1},
    };
    for (const Case& c : cases) {
        const double rate = measuredRate(c.elapsed, c.processed);
        EXPECT_DOUBLE_EQ(rate, c.rate) << c.processed;
        EXPECT_EQ(estimatedSeconds(rate, c.processed, c.total), c.seconds) << c.processed;
    }
    EXPECT_EQ(speedLine(5.0, 140), "Measured speed: 5.0 records/second · Estimated remaining time: 140 seconds");
}

TEST(DataMigrationRules, RunLinesReadCountersAndIdsLeniently) {
    const Json local = Json::parse(R"({"id":"run-1","direction":"cloud_to_standalone","status":"completed_with_warnings",
        "skipped_records":2,"conflict_count":"3","failed_records":1.5,"summary":{"validation":{}}})");
    EXPECT_EQ(runCountersLine(local), "Processed: 0 · Skipped: 2 · Conflicts: 3 · Failed: 0");
    EXPECT_EQ(runReportId(local), "run-1");
    EXPECT_EQ(runDirectionText(local), "Cloud to Standalone");
    EXPECT_TRUE(runCompleted(local));
    EXPECT_EQ(runValidationPassed(local), std::nullopt);

    const Json remote = Json::parse(R"({"id":"run-2","remote_job_id":"job-9","direction":"standalone_to_cloud",
        "status":"failed","summary":{"validation":{"passed":false,"checks":[]}}})");
    EXPECT_EQ(runReportId(remote), "job-9");
    EXPECT_EQ(runDirectionText(remote), "Standalone to Cloud");
    EXPECT_FALSE(runCompleted(remote));
    EXPECT_EQ(runValidationPassed(remote), false);
}

}  // namespace
}  // namespace shelvora::data_migration
