#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/database/sqlite/modules/collection_items/accession_register.h"
#include "core/database/sqlite/modules/collection_items/copy_register_count.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/modules/collection_items/item_batch_deletion.h"
#include "core/utils/text.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

// Whose copies the register lists: the administrator's every library, one library, a librarian
// of two libraries, and another organization's administrator.
struct Viewer {
    const char* name;
    std::string tenant;
    std::optional<std::string> library;
    std::optional<std::vector<std::string>> librarian;
};

const std::vector<Viewer>& viewers() {
    static const std::vector<Viewer> all = {
        {"administrator", "local-organization", std::nullopt, std::nullopt},
        {"one library", "local-organization", std::string("L2"), std::nullopt},
        {"limited librarian", "local-organization", std::nullopt, std::vector<std::string>{"L1", "L2"}},
        {"librarian of none", "local-organization", std::nullopt, std::vector<std::string>{}},
        {"other organization", "other-org", std::nullopt, std::nullopt},
    };
    return all;
}

// Holdings in two libraries, copies numbered, unnumbered (blank and NULL) and deleted, and a
// deleted holding whose copies are live, so that the register's listed copies and the kept
// count's numbered copies differ.
class CopyRegisterCountTest : public testing::ItemCreationStoreTest {
protected:
    CopyRegisterCountTest() {
        create("Dune", {"L1"}, copyRows(4, "d-"));
        create("Atlas", {"L1", "L2"}, copyRows(3, "a-"));
        create("Gone", {"L2"}, copyRows(2, "g-"));
        exec("UPDATE library_catalogs SET deleted_at = '2026-06-01T00:00:00Z' WHERE id IN (SELECT library_catalog_id "
             "FROM copies WHERE accession_number LIKE 'g-%')");
        exec("UPDATE copies SET accession_number = '' WHERE accession_number = 'd-4'");
        exec("UPDATE copies SET deleted_at = '2026-06-01T00:00:00Z' WHERE accession_number = 'd-3'");
        exec("DROP TABLE IF EXISTS sqlite_stat1");
    }

    std::string create(const std::string& title, const std::vector<std::string>& libraries, Json copies) {
        Json item = payload(title, libraries, std::move(copies));
        return creation().createCollectionItemRow(item)["id"].get<std::string>();
    }

    collection::AccessionRegisterRequest askedBy(const Viewer& viewer) {
        if (viewer.librarian) {
            store().setCurrentActorContext(false, *viewer.librarian, std::string("staff-1"),
                                           std::vector<std::string>{"collections.view"}, viewer.tenant);
        } else {
            store().setCurrentActorContext(true, {}, std::string("admin"), std::nullopt, viewer.tenant);
        }
        collection::AccessionRegisterRequest request;
        request.tenantId = viewer.tenant;
        if (viewer.library) request.libraryId = *viewer.library;
        request.limit = 2;
        return request;
    }

    // The viewer's copies as one plain query counts them: numbered live copies, and for the
    // register those under a live holding whose record exists.
    long long plainCount(const Viewer& viewer, bool listedOnly, const std::optional<std::string>& status = std::nullopt) {
        std::string sql = "SELECT COUNT(*) AS n FROM copies cp " +
                          std::string(listedOnly ? "INNER JOIN library_catalogs lc ON lc.id = cp.library_catalog_id "
                                                   "AND lc.deleted_at IS NULL INNER JOIN catalogs c ON c.id = "
                                                   "lc.catalog_id "
                                                 : "") +
                          "WHERE cp.tenant_id = ? AND cp.deleted_at IS NULL AND cp.accession_number <> ''";
        sqlite::Params args{viewer.tenant};
        if (status) {
            sql += " AND LOWER(cp.status) = LOWER(?)";
            args.emplace_back(*status);
        }
        std::vector<std::string> libraries;
        if (viewer.library) libraries = {*viewer.library};
        if (viewer.librarian) libraries = *viewer.librarian;
        if (viewer.library || viewer.librarian) {
            sql += " AND cp.library_id IN (SELECT value FROM json_each(?))";
            args.emplace_back(Json(libraries).dump());
        }
        return row(sql, args)->at("n").get<long long>();
    }

    std::optional<std::vector<std::string>> keptLibraries(const Viewer& viewer) {
        if (viewer.library) return std::vector<std::string>{*viewer.library};
        return viewer.librarian;
    }

    // For every viewer, of every status and of a status filtered in another letter case: the
    // kept count is the plain count of numbered live copies (while it is kept), and the register's
    // total (and every page's) the plain count of the copies it lists.
    void expectCountsAgree(const std::string& after, bool kept = true) {
        for (const auto& viewer : viewers()) {
            for (const auto& status : {std::optional<std::string>(), std::optional<std::string>("AVAILABLE"),
                                       std::optional<std::string>("lost")}) {
                SCOPED_TRACE(after + ", " + viewer.name + ", " + status.value_or("any status"));
                std::optional<std::string> lowered;
                if (status) lowered = toLowerAscii(*status);
                std::optional<std::int64_t> counted;
                store().withConnection([&](sqlite::Connection& db) {
                    counted = collection::keptCopyRegisterCount(db, viewer.tenant, keptLibraries(viewer), lowered);
                });
                ASSERT_EQ(counted.has_value(), kept);
                if (counted) EXPECT_EQ(*counted, plainCount(viewer, false, status));
                auto request = askedBy(viewer);
                request.status = status;
                const long long listed = plainCount(viewer, true, status);
                for (request.offset = 0; request.offset <= 2; request.offset += 2) {
                    const Json answer = collectionItems().accessionRegister().getAccessionRegisterRows(request);
                    EXPECT_EQ(answer["total"].get<long long>(), listed);
                }
            }
        }
        store().setCurrentActorContext(true, {}, std::string("admin"), std::nullopt, std::string(kTenant));
    }
};

// Every kind of write to copies, by the application and by plain statements (whoever writes),
// moves the kept count exactly as the plain count moves.
TEST_F(CopyRegisterCountTest, TheKeptCountIsThePlainCountAfterEveryWrite) {
    expectCountsAgree("as seeded");
    const struct {
        const char* name;
        std::vector<std::string> statements;
    } writes[] = {
        {"a copy inserted unnumbered",
         {"INSERT INTO copies (id, copy_uuid, tenant_id, library_id, library_catalog_id, accession_number, status) "
          "SELECT 'new-1', 'new-1-uuid', tenant_id, library_id, library_catalog_id, NULL, status FROM copies WHERE "
          "accession_number = 'a-1' ORDER BY rowid LIMIT 1"}},
        {"an unnumbered copy numbered", {"UPDATE copies SET accession_number = 'n-1' WHERE id = 'new-1'"}},
        {"a number set blank", {"UPDATE copies SET accession_number = '' WHERE accession_number = 'd-1'"}},
        {"a number cleared", {"UPDATE copies SET accession_number = NULL WHERE accession_number = 'd-2'"}},
        {"a blank number set", {"UPDATE copies SET accession_number = 'd-4' WHERE accession_number = ''"}},
        {"a copy soft deleted", {"UPDATE copies SET deleted_at = '2026-07-01T00:00:00Z' WHERE accession_number = 'a-2'"}},
        {"a copy undeleted", {"UPDATE copies SET deleted_at = NULL WHERE accession_number = 'd-3'"}},
        {"a deleted copy renumbered",
         {"UPDATE copies SET accession_number = 'a-2b' WHERE accession_number = 'a-2'"}},
        {"a copy moved to another library",
         {"UPDATE copies SET library_id = 'L2' WHERE accession_number = 'd-3'"}},
        {"a copy moved to another organization",
         {"UPDATE copies SET tenant_id = 'other-org', library_id = 'L9' WHERE accession_number = 'a-3'"}},
        {"a moved and renumbered copy at once",
         {"UPDATE copies SET library_id = 'L1', accession_number = 'n-2', deleted_at = NULL WHERE id = 'new-1'"}},
        {"only the status changed", {"UPDATE copies SET status = 'lost' WHERE accession_number = 'g-1'"}},
        {"a status in another letter case", {"UPDATE copies SET status = 'Available' WHERE accession_number = 'a-1'"}},
        {"a status cleared", {"UPDATE copies SET status = NULL WHERE accession_number = 'd-4'"}},
        {"a status and number at once",
         {"UPDATE copies SET status = 'LOST', accession_number = 'd-2' WHERE accession_number IS NULL"}},
        {"a copy deleted outright", {"DELETE FROM copies WHERE accession_number = 'g-2'"}},
        {"a holding deleted", {"UPDATE library_catalogs SET deleted_at = '2026-08-01T00:00:00Z' WHERE id = (SELECT "
                               "library_catalog_id FROM copies WHERE accession_number = 'd-4')"}},
        {"a holding restored", {"UPDATE library_catalogs SET deleted_at = NULL WHERE id = (SELECT "
                                "library_catalog_id FROM copies WHERE accession_number = 'g-1')"}},
    };
    for (const auto& write : writes) {
        for (const auto& sql : write.statements) exec(sql);
        expectCountsAgree(write.name);
    }

    // The application's own writes: a book with copies in both libraries, then its deletion.
    const std::string made = create("By hand", {"L1", "L2"}, copyRows(3, "h-"));
    expectCountsAgree("a book created");
    collection::ItemBatchDeletion(store(), collectionItems().schema()).batchDeleteCollectionItemRows(kTenant, {made});
    expectCountsAgree("a book deleted");

    // A write rolled back takes its count back with it.
    exec("SAVEPOINT undone");
    exec("UPDATE copies SET deleted_at = '2026-09-01T00:00:00Z' WHERE tenant_id = ?", {kTenant});
    exec("ROLLBACK TO undone");
    exec("RELEASE undone");
    expectCountsAgree("a write rolled back");
}

// A store without the count (an older one, or one restored without its triggers) gets it counted
// once from its copies; one whose count is complete is left as it is. A store with the earlier
// count per library alone has it replaced.
TEST_F(CopyRegisterCountTest, AnEarlierCountIsReplacedByOneCountedFromTheCopies) {
    exec("DROP TABLE copy_register_count");
    for (const char* trigger : {"copy_register_count_v2_insert", "copy_register_count_v2_update",
                                "copy_register_count_v2_delete"}) {
        exec(std::string("DROP TRIGGER ") + trigger);
    }
    exec("CREATE TABLE copy_register_count (tally_key TEXT NOT NULL, tenant_id TEXT, library_id TEXT, copy_count "
         "INTEGER NOT NULL, PRIMARY KEY (tally_key)) WITHOUT ROWID");
    exec("INSERT INTO copy_register_count VALUES ('x', 'local-organization', 'L1', 1000)");
    exec("CREATE TRIGGER copy_register_count_v1_update AFTER UPDATE ON copies BEGIN UPDATE copy_register_count SET "
         "copy_count = copy_count + 1; END");
    store().withConnection([](sqlite::Connection& db) { collection::ensureCopyRegisterCount(db); });
    EXPECT_FALSE(row("SELECT 1 AS found FROM sqlite_master WHERE name = 'copy_register_count_v1_update'"));
    expectCountsAgree("the earlier count replaced");
    exec("UPDATE copies SET status = 'lost' WHERE accession_number = 'a-1'");
    expectCountsAgree("a status changed after");
}

TEST_F(CopyRegisterCountTest, AMissingTriggerHasTheCountMadeAgainFromTheCopies) {
    exec("DROP TRIGGER copy_register_count_v2_update");
    store().withConnection([](sqlite::Connection& db) {
        EXPECT_FALSE(collection::copyRegisterCountReady(db));
        std::optional<std::int64_t> none = collection::keptCopyRegisterCount(db, "local-organization", std::nullopt);
        EXPECT_FALSE(none.has_value());
    });
    // Written while the count is incomplete: the register falls back to counting the copies.
    exec("UPDATE copies SET accession_number = '' WHERE accession_number = 'a-1'");
    exec("UPDATE copy_register_count SET copy_count = copy_count + 100");
    expectCountsAgree("without the update trigger", false);
    store().withConnection([](sqlite::Connection& db) {
        collection::ensureCopyRegisterCount(db);
        EXPECT_TRUE(collection::copyRegisterCountReady(db));
    });
    expectCountsAgree("counted again");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
