#include <gtest/gtest.h>

#include "core/database/sqlite/modules/collection_items/collection_list_query.h"
#include "core/database/sqlite/modules/collection_items/holding_created_indexes.h"
#include "core/database/sqlite/modules/collection_items/summary_seed.h"
#include "core/utils/clock.h"
#include "core/utils/iso_time.h"

namespace shelvora::testing {
namespace SHELVORA_UNIT_ID {
namespace {

using collection::Json;

// Holdings created on each side of the 30 days, without a time of their own (their record's
// counts), with a time datetime() cannot read, deleted, and of another organization.
class RecentHoldingsCount : public DerivedRowsStoreTest {
protected:
    RecentHoldingsCount() {
        exec("INSERT OR IGNORE INTO libraries (id, tenant_id, name, created_at) VALUES ('L1', ?, 'Main', 'x'), "
             "('L2', ?, 'Branch', 'x')",
             {kTenant, kTenant});
        for (const char* id : {"R1", "R2", "R3", "R4", "R5", "R6"}) addRecord(id, std::string("Title ") + id);
        record("T1", "R1", ago(3));
        record("T2", "R2", ago(40));
        record("T3", "R3", "soon");
        record("T4", "R4", ago(3));
        record("T6", "R6", nullptr);
        holding("H1", "L1", "R1", "T1", ago(1));
        holding("H2", "L1", "R2", "T2", ago(29));
        holding("H3", "L2", "R3", "T3", ago(31));
        holding("H4", "L1", "R4", "T4", nullptr);  // counts by its record's time: recent
        holding("H5", "L2", "R2", "T2", nullptr);  // its record's is not
        holding("H6", "L2", "R1", "T1", "not a time");
        holding("H7", "L1", "R3", "T3", ago(2), "x");
        holding("H8", "L1", "R5", nullptr, ago(2));
        holding("H9", "L2", "R4", "T4", ago(0), nullptr, "other-org");
        holding("H10", "L2", "R9", "T4", ago(2));  // no catalogue record: never shown
        holding("H11", "L2", "R6", "T6", nullptr);
    }

    static sqlite::Value ago(int days) {
        return formatUtcIsoTime(currentStoreClock().now() - std::chrono::hours(24 * days) + std::chrono::minutes(1));
    }
    void record(const std::string& id, const std::string& recordId, const sqlite::Value& createdAt) {
        insert("tenant_catalogs", Json{{"id", id}, {"tenant_catalog_uuid", id}, {"tenant_id", kTenant},
                                       {"catalog_id", recordId}, {"material_type_key", "book"},
                                       {"created_at", createdAt.toJson()}, {"updated_at", "x"}});
    }
    void holding(const std::string& id, const std::string& library, const std::string& recordId,
                 const sqlite::Value& tenantRecord, const sqlite::Value& createdAt,
                 const sqlite::Value& deletedAt = nullptr, const std::string& tenant = kTenant) {
        addHolding(id, recordId, nullptr, "book",
                   Json{{"library_id", library}, {"tenant_id", tenant}, {"tenant_catalog_id", tenantRecord.toJson()},
                        {"created_at", createdAt.toJson()}, {"deleted_at", deletedAt.toJson()}});
    }
};

TEST_F(RecentHoldingsCount, ReadsTheHoldingsByTheirCreationTimeWithTheQuerysAnswers) {
    struct Case {
        std::optional<std::vector<std::string>> libraries;  // a limited librarian's, else every library
        const char* type;
        const char* status;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "", ""},
        {std::nullopt, "book", ""},
        {std::nullopt, "dvd", ""},
        {std::vector<std::string>{"L2"}, "", ""},
        {std::vector<std::string>{"L1", "L2"}, "", "available"},
    };
    auto& list = collectionItems().itemList();
    const auto counts = [&] {
        std::vector<std::int64_t> all;
        for (const auto& c : cases) {
            actAs(c.libraries);
            collection::CollectionListFilter filter;
            filter.smartList = " recent ";
            if (*c.type) filter.materialType = c.type;
            if (*c.status) filter.status = c.status;
            all.push_back(list.countCollectionItemRows(kTenant, filter));
        }
        return all;
    };
    bool indexed = false;
    store().withConnection([&](sqlite::Connection& db) { indexed = collection::holdingCreatedIndexesExist(db); });
    ASSERT_TRUE(indexed);
    const auto byIndex = counts();
    // Without the indexes the list's own condition counts, with the same answers.
    exec(std::string("DROP INDEX ") + collection::kHoldingCreatedIndex);
    EXPECT_EQ(counts(), byIndex);
    EXPECT_EQ(byIndex, (std::vector<std::int64_t>{4, 4, 0, 0, 0}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::testing
