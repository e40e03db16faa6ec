#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "core/database/sqlite/modules/collection_items/collection_import_processing.h"
#include "core/database/sqlite/database_flush_count.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/database/sqlite/query_plan_check.h"
#include "core/localization/app_localizations.h"
#include "core/utils/iso_time.h"
#include "core/utils/support_logger.h"
#include "core/utils/atomic_file.h"
#include "features/collection_manager/domain/collection_import_run.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = collection::Json;

class CollectionImportJobsTest : public testing::ItemCreationStoreTest {
protected:
    ~CollectionImportJobsTest() override {
        if (SupportLogger::isEnabled()) SupportLogger::toggleLogging();
    }

    collection::CollectionImportJobs& jobs() { return collectionItems().importJobs(); }

    // A book row that passes validation: a shelved copy with the given accession in the libraries.
    static Json bookRow(const std::string& title, const std::string& accession,
                        const std::vector<std::string>& libraries = {"L1"}) {
        Json copy = copyRow(accession);
        copy["shelfLocation"] = "Stack A";
        Json row = payload(title, libraries, Json::array({copy}));
        row.erase("tenant_id");
        return row;
    }
    static Json bookRows(int from, int to) {
        Json rows = Json::array();
        for (int i = from; i <= to; ++i) rows.push_back(bookRow("Title " + std::to_string(i), "ACC-" + std::to_string(i)));
        return rows;
    }

    std::string newJob(const Json& rows = Json::array()) {
        const std::string id = jobs().createCollectionImportJob(kTenant, false, std::nullopt, "", "create")["job"]["id"];
        if (!rows.empty()) jobs().appendCollectionImportJobRows(kTenant, id, rows, std::nullopt);
        return id;
    }
    std::string startedJob(const Json& rows) {
        const std::string id = newJob(rows);
        jobs().startCollectionImportJob(kTenant, id);
        return id;
    }
    std::string itemText(const std::string& jobId, int rowNumber, const std::string& column) {
        const auto found = row("SELECT COALESCE(CAST(" + column + " AS TEXT), '<null>') AS v FROM "
                               "collection_import_job_items WHERE collection_import_job_id = ? AND row_number = ?",
                               {jobId, rowNumber});
        return found ? (*found)["v"].get<std::string>() : "<none>";
    }
    static std::string secondsAgo(int seconds) {
        return formatUtcIsoTimeMillis(std::chrono::system_clock::now() - std::chrono::seconds(seconds));
    }
    // Descriptors this process holds on the store's log: each open connection has its own (the
    // engine may keep a closed connection's descriptor of the database file for reuse).
    static int storeFileHandles() {
        namespace fs = std::filesystem;
        int handles = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
            const std::string target = fs::read_symlink(entry.path(), error).string();
            if (!error && target.ends_with("/store/s.sqlite-wal")) ++handles;
        }
        return handles;
    }
    std::string supportLog() {
        const auto path = SupportLogger::logFilePath();
        return path ? readWholeFile(*path).value_or("") : "";
    }
};

TEST_F(CollectionImportJobsTest, AnIdempotencyKeyResumesItsUnfinishedJobAndPassesOnFromAFinishedOne) {
    const Json created = jobs().createCollectionImportJob(kTenant, false, 3, " key-1 ", "");
    const std::string id = created["job"]["id"];
    EXPECT_EQ(created["job"]["status"], "draft");
    EXPECT_EQ(created["job"]["phase"], "uploading");
    EXPECT_EQ(created["job"]["idempotencyKey"], "key-1");
    EXPECT_EQ(created["job"]["createdBy"], "local-admin");
    EXPECT_EQ(created["summary"], Json::parse(R"({"requested":3,"processed":0,"imported":0,"duplicates":0,"failed":0,"dryRun":false})"));

    exec("UPDATE collection_import_jobs SET status = 'processing' WHERE id = ?", {id});
    const Json resumed = jobs().createCollectionImportJob(kTenant, false, 3, "key-1", "create");
    EXPECT_EQ(resumed["job"]["id"], id);
    EXPECT_FALSE(resumed.contains("summary"));
    EXPECT_EQ(count("collection_import_jobs"), 1);

    exec("UPDATE collection_import_jobs SET status = 'failed' WHERE id = ?", {id});
    const Json next = jobs().createCollectionImportJob(kTenant, false, 3, "key-1", "create");
    EXPECT_NE(next["job"]["id"], id);
    EXPECT_EQ(next["job"]["status"], "draft");
    EXPECT_EQ(jobs().getCollectionImportJob(kTenant, id)["job"]["idempotencyKey"], nullptr);

    // A blank key is no key.
    EXPECT_NE(jobs().createCollectionImportJob(kTenant, false, std::nullopt, "  ", "")["job"]["id"],
              jobs().createCollectionImportJob(kTenant, false, std::nullopt, "  ", "")["job"]["id"]);
    EXPECT_EQ(errorOf([&] { jobs().getCollectionImportJob(kTenant, "missing"); }),
              "Collection import job was not found.");
    EXPECT_EQ(errorOf([&] { jobs().getCollectionImportJob("other-org", id); }), "Collection import job was not found.");
}

TEST_F(CollectionImportJobsTest, ChunksReplayOverlapAndRefuseGapsAndConflictsAsAWhole) {
    const std::string id = newJob();
    const Json first = jobs().appendCollectionImportJobRows(kTenant, id, bookRows(1, 1000), 1);
    EXPECT_EQ(first["inserted"], 1000);
    EXPECT_EQ(first["job"]["status"], "ready");
    EXPECT_EQ(first["job"]["phase"], "uploaded");
    EXPECT_EQ(first["job"]["targetLibraryIds"], Json::array({"L1"}));
    const std::string updatedAt = first["job"]["updatedAt"];

    // The same chunk again changes nothing.
    const Json replay = jobs().appendCollectionImportJobRows(kTenant, id, bookRows(1, 1000), 1);
    EXPECT_EQ(replay["appended"], 1000);
    EXPECT_EQ(replay["inserted"], 0);
    EXPECT_EQ(replay["job"]["updatedAt"], updatedAt);

    // Rows 901-1900: row 950 changed refuses the whole chunk.
    Json overlap = bookRows(901, 1900);
    overlap[49]["dataFields"]["basic"]["title"] = "Changed";
    EXPECT_EQ(errorOf([&] { jobs().appendCollectionImportJobRows(kTenant, id, overlap, 901); }),
              "collection_import_upload_conflict");
    EXPECT_EQ(count("collection_import_job_items"), 1000);

    // Stored rows compare as canonical JSON: key order does not matter.
    overlap = bookRows(901, 1900);
    Json reordered = Json::object();
    const Json original = overlap[49];
    for (auto it = original.rbegin(); it != original.rend(); ++it) reordered[it.key()] = it.value();
    overlap[49] = reordered;
    EXPECT_EQ(jobs().appendCollectionImportJobRows(kTenant, id, overlap, 901)["inserted"], 900);
    EXPECT_EQ(countWhere("SELECT MAX(row_number) FROM collection_import_job_items"), 1900);

    for (const long long start : {1902LL, 0LL}) {
        EXPECT_EQ(errorOf([&] { jobs().appendCollectionImportJobRows(kTenant, id, bookRows(1, 1), start); }),
                  "collection_import_upload_gap")
            << start;
    }
    // Without a start the rows follow the highest stored one.
    jobs().appendCollectionImportJobRows(kTenant, id, bookRows(1901, 1901), std::nullopt);
    EXPECT_EQ(itemText(id, 1901, "status"), "pending");

    EXPECT_EQ(errorOf([&] { jobs().appendCollectionImportJobRows(kTenant, id, bookRows(1, 1001), 1); }),
              "Collection import rows are limited to 1000 per request.");
    Json foreign = bookRows(1902, 1902);
    foreign[0]["libraryIds"] = Json::array({"L9"});
    EXPECT_EQ(errorOf([&] { jobs().appendCollectionImportJobRows(kTenant, id, foreign, std::nullopt); }),
              "Selected library is not available in local data.");
    jobs().startCollectionImportJob(kTenant, id);
    EXPECT_EQ(errorOf([&] { jobs().appendCollectionImportJobRows(kTenant, id, bookRows(1902, 1902), std::nullopt); }),
              "This import job can no longer accept rows.");
}

TEST_F(CollectionImportJobsTest, ErrorRowsArePagedFromTheFlagAndShownWithTheirReasons) {
    Json staged = Json::array();
    for (int i = 1; i <= 6; ++i) {
        Json row = bookRow("Title " + std::to_string(i), "E-" + std::to_string(i));
        if (i % 2 == 0) {
            row["importErrors"] = Json::array({"marc_title_missing"});
            row["importWarnings"] = Json::array({"marc8_unknown"});
        }
        staged.push_back(row);
    }
    const std::string id = newJob(staged);
    exec("UPDATE collection_import_job_items SET status = 'failed', result_json = ? WHERE row_number = 5",
         {Json{{"message", " Bad state: Selected library is not available in local data. "}}.dump()});

    const Json page = jobs().getCollectionImportJobItems(kTenant, id, true, 2, 0);
    EXPECT_EQ(page["total"], 4);
    ASSERT_EQ(page["items"].size(), 2u);
    EXPECT_EQ(page["items"][0], Json::parse(R"({"rowNumber":2,"sheetRowNumber":2,"status":"failed","title":"Title 2",
        "errors":["marc_title_missing"],"warnings":["marc8_unknown"],"result":null})"));
    const Json next = jobs().getCollectionImportJobItems(kTenant, id, true, 2, 0, 4);
    ASSERT_EQ(next["items"].size(), 2u);
    EXPECT_EQ(next["items"][0]["rowNumber"], 5);
    EXPECT_EQ(next["items"][0]["errors"], Json::array({"Bad state: Selected library is not available in local data."}));
    EXPECT_EQ(next["items"][1]["rowNumber"], 6);
    EXPECT_EQ(jobs().getCollectionImportJobItems(kTenant, id, false, 500, -3)["limit"], 100);

    const Json item = jobs().getCollectionImportJobItem(kTenant, id, 3);
    EXPECT_EQ(item["status"], "pending");
    EXPECT_EQ(item["payload"]["copyRows"][0]["accessionNumber"], "E-3");
    EXPECT_EQ(errorOf([&] { jobs().getCollectionImportJobItem(kTenant, id, 99); }), "Import record was not found.");

    // The page, its count and its order come from the partial index, never from the payloads.
    const auto plan = rows("EXPLAIN QUERY PLAN SELECT row_number FROM collection_import_job_items WHERE "
                           "collection_import_job_id = ? AND (status = 'failed' OR has_import_errors = 1) AND "
                           "row_number > ? ORDER BY row_number LIMIT 25",
                           {id, 0});
    std::string details;
    for (const auto& step : plan) details += step["detail"].get<std::string>() + "\n";
    EXPECT_NE(details.find("idx_collection_import_items_job_errors_lookup"), std::string::npos) << details;
    EXPECT_EQ(details.find("TEMP B-TREE"), std::string::npos) << details;
}

TEST_F(CollectionImportJobsTest, AJobWhoseRowsNameNoLibraryIsOpenOnlyToFullAccess) {
    Json row = bookRow("Unplaced", "U-1");
    row.erase("libraryIds");
    const std::string id = newJob(Json::array({row}));
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM collection_import_jobs WHERE target_library_ids_json IS NULL"), 1);
    EXPECT_EQ(jobs().getCollectionImportJobItems(kTenant, id, false, 25, 0)["total"], 1);
    signInStaff({"collections.import"}, {"L1"});
    EXPECT_EQ(errorOf([&] { jobs().getCollectionImportJobItems(kTenant, id, false, 25, 0); }),
              "The current staff account cannot access this library.");
    signInStaff({"collections.view"}, {"L1"});
    EXPECT_THROW(jobs().getCollectionImportJob(kTenant, id), std::exception);
}

TEST_F(CollectionImportJobsTest, AFatalStagingFailsTheJobAndStartAndProcessingRefuseIt) {
    const std::string ready = newJob(bookRows(1, 2));
    const Json staging = {{"total", 2}, {"valid", 2}, {"invalid", 0}, {"warnings", 0}, {"fatal", false}};
    jobs().finalizeMarcImportStaging(kTenant, ready, staging);
    const Json again = jobs().finalizeMarcImportStaging(kTenant, ready, staging);
    EXPECT_EQ(again["summary"]["requested"], 2);
    EXPECT_EQ(again["summary"]["staging"], staging);
    EXPECT_EQ(again["job"]["status"], "ready");

    const std::string fatal = newJob(bookRows(1, 2));
    Json broken = staging;
    broken["fatal"] = true;
    const Json failed = jobs().finalizeMarcImportStaging(kTenant, fatal, broken);
    EXPECT_EQ(failed["job"]["status"], "failed");
    EXPECT_EQ(failed["job"]["phase"], "validation_failed");
    EXPECT_EQ(errorOf([&] { jobs().startCollectionImportJob(kTenant, fatal); }),
              "The MARC file contains a fatal parsing error.");
    EXPECT_EQ(errorOf([&] { jobs().processCollectionImportJob(kTenant, fatal, 25); }),
              "The MARC file contains a fatal parsing error.");
    EXPECT_EQ(errorOf([&] { jobs().finalizeMarcImportStaging(kTenant, fatal, staging); }),
              "Import staging is already finished.");
}

TEST_F(CollectionImportJobsTest, AHundredRowSheetNamesTheSheetRowOfTheCopyThatRepeatsABarcode) {
    // Sheet rows 2-101 under a header row; rows 61 and 62 give their copies one barcode.
    Json rows = Json::array();
    for (int sheetRow = 2; sheetRow <= 101; ++sheetRow) {
        Json row = bookRow("Sheet title " + std::to_string(sheetRow), "S-" + std::to_string(sheetRow));
        row["sourceRowNumber"] = sheetRow;
        if (sheetRow == 61 || sheetRow == 62) row["copyRows"][0]["barcode"] = "BC-61";
        rows.push_back(std::move(row));
    }
    const std::string id = startedJob(rows);
    const Json done = jobs().processCollectionImportJob(kTenant, id, 5000);
    EXPECT_EQ(done["summary"]["imported"], 99);
    EXPECT_EQ(done["summary"]["failed"], 1);

    const auto failedRows = [&](const std::string& job) { return jobs().getCollectionImportJobItems(kTenant, job, true, 5, 0); };
    const Json failed = failedRows(id);
    ASSERT_EQ(failed["items"].size(), 1u);
    EXPECT_EQ(failed["items"][0]["rowNumber"], 61);
    EXPECT_EQ(failed["items"][0]["sheetRowNumber"], 62);
    const std::string message =
        collectionImportFailureMessage(1, id, lookupAppLocalizations("en"), "CollectionImportJobsTest", failedRows);
    EXPECT_NE(message.find("1 row could not be imported. First failure, row 62: "), std::string::npos) << message;
}

TEST_F(CollectionImportJobsTest, AFailedRowLeavesNothingBehindWhileTheChunksOtherRowsStand) {
    // Row 2 reuses row 1's accession in the same library: its record is written, then refused.
    const std::string id = startedJob(Json::array({bookRow("Alpha", "A-1"), bookRow("Beta", "A-1"), bookRow("Gamma", "G-1")}));
    const Json answer = jobs().processCollectionImportJob(kTenant, id, 0);
    EXPECT_EQ(answer["processed"], 1) << "limit 0 takes one row";
    const Json done = jobs().processCollectionImportJob(kTenant, id, 5000);
    EXPECT_EQ(done["processed"], 2);
    EXPECT_EQ(done["hasMore"], false);
    EXPECT_EQ(done["job"]["status"], "completed");
    EXPECT_EQ(done["summary"]["imported"], 2);
    EXPECT_EQ(done["summary"]["failed"], 1);

    EXPECT_EQ(itemText(id, 2, "status"), "failed");
    EXPECT_EQ(itemText(id, 2, "attempts"), "1");
    EXPECT_EQ(itemText(id, 2, "error_message").rfind("Bad state: ", 0), 0u) << itemText(id, 2, "error_message");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalogs WHERE primary_title = 'Beta'"), 0);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM library_catalogs"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_identifiers WHERE identifier_type = 'accession'"), 2);
    // The session's staff member, not the first user, made the copies and their history.
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE created_by = 'local-admin'"), 2);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copy_events WHERE performed_by <> 'local-admin'"), 0);

    // A finished job answers at once, even to a limit it would refuse.
    EXPECT_EQ(jobs().processCollectionImportJob(kTenant, id, 5001)["processed"], 0);
    const std::string next = startedJob(bookRows(1, 1));
    EXPECT_EQ(errorOf([&] { jobs().processCollectionImportJob(kTenant, next, 5001); }),
              "Collection import processing is limited to 5000 rows per request.");
}

// A call takes at most 5000 rows: all of them when that many wait, and the next call the rest.
TEST_F(CollectionImportJobsTest, ACallTakesUpToFiveThousandRowsAndTheNextCallTheRest) {
    const std::string id = newJob();
    for (int from = 1; from <= 5001; from += 1000) {
        Json rows = Json::array();
        // Rows without a title fail their check before anything is written, which keeps this quick.
        for (int i = from; i <= std::min(5001, from + 999); ++i) rows.push_back(bookRow("", "ACC-" + std::to_string(i)));
        jobs().appendCollectionImportJobRows(kTenant, id, rows, std::nullopt);
    }
    jobs().startCollectionImportJob(kTenant, id);

    const Json first = jobs().processCollectionImportJob(kTenant, id, 5000);
    EXPECT_EQ(first["processed"], 5000);
    EXPECT_EQ(first["hasMore"], true);
    EXPECT_EQ(itemText(id, 5000, "status"), "failed");
    EXPECT_EQ(itemText(id, 5001, "status"), "pending");
    const Json last = jobs().processCollectionImportJob(kTenant, id, 5000);
    EXPECT_EQ(last["processed"], 1);
    EXPECT_EQ(last["hasMore"], false);
    EXPECT_EQ(last["summary"]["failed"], 5001);
}

// The stale release, the claim, the chunk's own reads, the pending check and the closing each go
// through an index of the job's rows, never over every staged row.
TEST_F(CollectionImportJobsTest, ProcessingReadsTheJobsRowsThroughIndexes) {
    const std::string id = startedJob(bookRows(1, 3));
    exec("UPDATE collection_import_job_items SET status = 'processing', processing_token = 'lost', updated_at = ? "
         "WHERE row_number = 1",
         {secondsAgo(1801)});
    std::vector<std::string> statements;
    {
        const testing::StatementTrace recorded(store());
        jobs().processCollectionImportJob(kTenant, id, 2);
        jobs().processCollectionImportJob(kTenant, id, 2);
        statements = recorded.statements();
    }
    const auto scans =
        testing::wholeTableScans(store(), statements, {"collection_import_job_items", "collection_import_jobs"});
    std::string listed;
    for (const auto& scan : scans) listed += scan + "\n";
    EXPECT_TRUE(scans.empty()) << listed;
    EXPECT_EQ(itemText(id, 3, "status"), "imported");
}

// A finished job's counts are those its holds kept with their rows' results: the call that
// finishes it counts no row of the job again (at library size that count held the store for
// seconds). Kept counts that do not account for every row (a store an older build wrote, a row
// left with a status no result has) are recounted from the rows instead.
TEST_F(CollectionImportJobsTest, AFinishedJobsCountsComeFromItsHoldsAndAreRecountedOnlyWhenTheyFallShort) {
    // Rows 3 and 9 lack a title and fail; row 6 repeats row 5's accession in the same library.
    const auto sheet = [](const std::string& prefix) {
        Json rows = Json::array();
        for (int i = 1; i <= 12; ++i) {
            const std::string title = i == 3 || i == 9 ? "" : prefix + " title " + std::to_string(i);
            rows.push_back(bookRow(title, prefix + "-" + std::to_string(i == 6 ? 5 : i)));
        }
        return rows;
    };
    const auto countedFromRows = [&](const std::string& id) {
        std::map<std::string, long long> counts;
        for (const auto& found : rows("SELECT status, COUNT(*) AS n FROM collection_import_job_items WHERE "
                                      "collection_import_job_id = ? GROUP BY status",
                                      {id})) {
            counts[found["status"].get<std::string>()] = found["n"].get<long long>();
        }
        return counts;
    };
    for (const bool keptCountsShort : {false, true}) {
        SCOPED_TRACE(keptCountsShort ? "kept counts short of the rows" : "kept counts");
        const std::string id = startedJob(sheet(keptCountsShort ? "Short" : "Kept"));
        EXPECT_EQ(jobs().processCollectionImportJob(kTenant, id, 5)["hasMore"], true);
        // As an older build might have left them: the first call's rows not counted.
        if (keptCountsShort) {
            exec("UPDATE collection_import_jobs SET processed_count = 0, success_count = 0, failed_count = 0 WHERE id = ?",
                 {id});
        }
        EXPECT_EQ(jobs().processCollectionImportJob(kTenant, id, 5)["hasMore"], true);
        std::vector<std::string> closing;
        Json done;
        {
            const testing::StatementTrace recorded(store());
            done = jobs().processCollectionImportJob(kTenant, id, 5);
            closing = recorded.statements();
        }
        EXPECT_EQ(done["hasMore"], false);
        EXPECT_EQ(done["job"]["status"], "completed");
        EXPECT_EQ(countedFromRows(id), (std::map<std::string, long long>{{"imported", 9}, {"failed", 3}}));
        EXPECT_EQ(done["summary"],
                  Json::parse(R"({"requested":12,"processed":12,"imported":9,"duplicates":0,"failed":3,"dryRun":false})"));
        EXPECT_EQ(done["job"]["processedCount"], 12) << done["job"].dump();
        const auto recounts = std::count_if(closing.begin(), closing.end(), [](const std::string& sql) {
            return sql.find("FROM collection_import_job_items") != std::string::npos &&
                   sql.find("GROUP BY status") != std::string::npos;
        });
        EXPECT_EQ(recounts, keptCountsShort ? 1 : 0);
        const auto jobRow = row("SELECT completed_at FROM collection_import_jobs WHERE id = ?", {id});
        EXPECT_FALSE((*jobRow)["completed_at"].get<std::string>().empty());
    }
}

// A job made without a total requests every row appended to it from its first call on: the
// progress never shows more rows processed than requested, and the finished job keeps the total.
TEST_F(CollectionImportJobsTest, AJobMadeWithoutATotalRequestsEveryAppendedRow) {
    const std::string id = startedJob(bookRows(1, 12));
    Json answer;
    for (const long long processed : {5, 10, 12}) {
        answer = jobs().processCollectionImportJob(kTenant, id, 5);
        EXPECT_EQ(answer["summary"]["processed"], processed);
        EXPECT_EQ(answer["summary"]["requested"], 12) << processed;
        EXPECT_EQ(answer["job"]["expectedTotal"], 12) << processed;
    }
    EXPECT_EQ(answer["hasMore"], false);
    EXPECT_EQ(answer["job"]["status"], "completed");
}

// A call claims its rows a group at a time, each group in a transaction of its own, so that the
// claim holds the store no longer than one group takes; together the groups claim the call's rows,
// each once, in their order.
TEST_F(CollectionImportJobsTest, ACallClaimsItsRowsInGroupsEachItsOwnTransaction) {
    constexpr int kRows = static_cast<int>(collection::CollectionImportProcessing::kClaimGroupSize) + 5;
    const std::string id = startedJob(bookRows(1, kRows + 3));
    std::vector<std::string> statements;
    Json answer;
    {
        const testing::StatementTrace recorded(store());
        answer = jobs().processCollectionImportJob(kTenant, id, kRows);
        statements = recorded.statements();
    }
    EXPECT_EQ(answer["processed"], kRows);
    EXPECT_EQ(answer["summary"]["imported"], kRows);
    EXPECT_EQ(answer["hasMore"], true);
    EXPECT_EQ(itemText(id, kRows, "status") + "/" + itemText(id, kRows + 1, "status"), "imported/pending");
    // The claims' updates, and whether a commit came between each and the one before.
    std::vector<bool> committedBefore;
    bool committed = false;
    for (const auto& sql : statements) {
        if (sql.starts_with("COMMIT")) committed = true;
        if (sql.find("SET status = 'processing', processing_token = ?") == std::string::npos) continue;
        committedBefore.push_back(committed);
        committed = false;
    }
    ASSERT_EQ(committedBefore.size(), 2u);
    EXPECT_TRUE(committedBefore[1]);
}

// The rows a call reports stand on the disk when it answers: its holds commit without waiting for
// the disk, and its closing transaction, which mostly writes nothing, flushed nothing either, so a
// power loss after the answer could lose rows reported imported. The log is now flushed after the
// closing commit, from a connection of its own, never by the store's connection with its lock held.
TEST_F(CollectionImportJobsTest, ACallFlushesTheLogBeforeItAnswersAndNotWithTheStoreHeld) {
    const std::string id = startedJob(bookRows(1, 90));
    const auto reopen = [this] {
        store().init();
        store().setCurrentActorContext(true, {}, std::string("local-admin"));
    };
    store().close();
    {
        // The store's connection is opened again through the count, which sees its log apart,
        // and closed before the count goes.
        testing::DatabaseFlushCount flushes;
        reopen();
        store().withConnection([&](sqlite::Connection& db) {
            sqlite3_file* log = nullptr;
            ASSERT_EQ(sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_JOURNAL_POINTER, &log), SQLITE_OK);
            flushes.watch(log);
        });
        const int before = flushes.logFlushes();
        const Json answer = jobs().processCollectionImportJob(kTenant, id, 40);
        EXPECT_EQ(answer["summary"]["imported"], 40);
        EXPECT_EQ(answer["hasMore"], true);
        EXPECT_EQ(flushes.watchedFlushes(), 0);
        EXPECT_GE(flushes.logFlushes() - before, 1);
        EXPECT_EQ(itemText(id, 40, "status") + "/" + itemText(id, 41, "status"), "imported/pending");
        // The last call ends the job, and with it the connections its calls kept.
        const Json last = jobs().processCollectionImportJob(kTenant, id, 100);
        EXPECT_EQ(last["summary"]["imported"], 90);
        EXPECT_EQ(last["hasMore"], false);
        store().close();
    }
    reopen();
    EXPECT_EQ(count("catalogs"), 90);
}

TEST_F(CollectionImportJobsTest, AFailedChunkReturnsItsRowsToPendingWithAttemptsUnchanged) {
    const std::string id = startedJob(bookRows(1, 3));
    // Any database error inside the row work fails the chunk as a whole.
    exec("CREATE TEMP TRIGGER import_chunk_breaks AFTER INSERT ON copies BEGIN SELECT json_extract('{', '$.x'); END");
    EXPECT_THROW(jobs().processCollectionImportJob(kTenant, id, 50), sqlite::SqliteError);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(itemText(id, i, "status") + "/" + itemText(id, i, "attempts") + "/" +
                      itemText(id, i, "processing_token") + "/" + itemText(id, i, "result_json"),
                  "pending/0/<null>/<null>");
    }
    EXPECT_EQ(count("catalogs"), 0);
    exec("DROP TRIGGER temp.import_chunk_breaks");
    EXPECT_EQ(jobs().processCollectionImportJob(kTenant, id, 50)["summary"]["imported"], 3);
    EXPECT_EQ(itemText(id, 3, "attempts"), "1");
}

// A call writes its rows in short holds of the store, each its own transaction with its rows'
// results and counts: a hold that fails takes back only its own rows and those after it.
TEST_F(CollectionImportJobsTest, AFailedHoldLeavesTheCallsEarlierHoldsStandingAndTheRestPending) {
    // No time to spare: after the first hold's 50 rows, every hold takes the fewest rows the bulk
    // path takes (25), so rows 76-100 are the third hold.
    jobs().setProcessingHoldTarget(std::chrono::steady_clock::duration::zero());
    const std::string id = startedJob(bookRows(1, 120));
    exec("CREATE TEMP TRIGGER import_hold_breaks AFTER INSERT ON copies WHEN NEW.accession_number = 'ACC-90' "
         "BEGIN SELECT json_extract('{', '$.x'); END");
    // While the holds run, the search indexes merge nothing at their commits.
    exec("CREATE TEMP TABLE merges_seen (automerge INTEGER)");
    exec("CREATE TEMP TRIGGER import_hold_merges AFTER INSERT ON copies BEGIN INSERT INTO merges_seen SELECT v FROM "
         "main.catalog_search_fts_config WHERE k = 'automerge'; END");
    EXPECT_THROW(jobs().processCollectionImportJob(kTenant, id, 200), sqlite::SqliteError);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM merges_seen WHERE automerge = 0"), 75);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM merges_seen"), 75);
    // The failed call put their settings back.
    for (const char* table : {"catalog_search_fts", "holding_search_fts"}) {
        EXPECT_EQ(countWhere(std::string("SELECT COUNT(*) FROM ") + table + "_config WHERE k IN ('automerge', "
                             "'crisismerge') AND v IN (0, 64)"),
                  0)
            << table;
    }
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sys_metadata WHERE key LIKE 'text_index_merge_pause:%'"), 0);
    const struct {
        int row;
        const char* expected;  // status/attempts/token
    } rowsAfter[] = {{1, "imported/1/<null>"},  {50, "imported/1/<null>"}, {51, "imported/1/<null>"},
                     {75, "imported/1/<null>"}, {76, "pending/0/<null>"},  {90, "pending/0/<null>"},
                     {120, "pending/0/<null>"}};
    for (const auto& c : rowsAfter) {
        EXPECT_EQ(itemText(id, c.row, "status") + "/" + itemText(id, c.row, "attempts") + "/" +
                      itemText(id, c.row, "processing_token"),
                  c.expected)
            << "row " << c.row;
    }
    EXPECT_EQ(count("catalogs"), 75);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM copies WHERE accession_number IN ('ACC-75', 'ACC-76')"), 1);
    const Json stopped = jobs().getCollectionImportJob(kTenant, id);
    EXPECT_EQ(stopped["summary"]["processed"], 75);
    EXPECT_EQ(stopped["summary"]["imported"], 75);

    // The next call goes on from the first pending row, and the job's counts add up.
    exec("DROP TRIGGER temp.import_hold_breaks");
    exec("DROP TRIGGER temp.import_hold_merges");
    jobs().setProcessingHoldTarget(collection::CollectionImportProcessing::kHoldTarget);
    const Json done = jobs().processCollectionImportJob(kTenant, id, 200);
    EXPECT_EQ(done["processed"], 45);
    EXPECT_EQ(done["job"]["status"], "completed");
    EXPECT_EQ(done["summary"]["processed"], 120);
    EXPECT_EQ(done["summary"]["imported"], 120);
    EXPECT_EQ(count("catalogs"), 120);
    EXPECT_EQ(count("copies"), 120);
}

TEST_F(CollectionImportJobsTest, OnlyClaimsOlderThanHalfAnHourAreTakenAgain) {
    const std::string id = startedJob(bookRows(1, 2));
    exec("UPDATE collection_import_job_items SET status = 'processing', processing_token = 'lost', updated_at = ? "
         "WHERE row_number = 1",
         {secondsAgo(1801)});
    exec("UPDATE collection_import_job_items SET status = 'processing', processing_token = 'busy', updated_at = ? "
         "WHERE row_number = 2",
         {secondsAgo(1799)});
    const Json answer = jobs().processCollectionImportJob(kTenant, id, 10);
    EXPECT_EQ(answer["processed"], 1);
    EXPECT_EQ(answer["hasMore"], true);
    EXPECT_EQ(itemText(id, 1, "status"), "imported");
    EXPECT_EQ(itemText(id, 2, "status") + "/" + itemText(id, 2, "processing_token"), "processing/busy");
}

TEST_F(CollectionImportJobsTest, ClaimsOfAnEarlierOpeningAreReleasedWhenTheStoreOpens) {
    const std::string id = startedJob(bookRows(1, 3));
    ASSERT_EQ(jobs().processCollectionImportJob(kTenant, id, 1)["processed"], 1);
    // The program ended while a chunk held rows 2 and 3, a moment ago.
    exec("UPDATE collection_import_jobs SET status = 'processing' WHERE id = ?", {id});
    exec("UPDATE collection_import_job_items SET status = 'processing', processing_token = 'gone', updated_at = ? "
         "WHERE row_number > 1",
         {secondsAgo(5)});
    // ... with the catalogue search's merges paused.
    exec("INSERT OR REPLACE INTO sys_metadata (key, value, updated_at) VALUES ('text_index_merge_pause:catalog_search_fts', "
         "'{\"token\": \"gone\", \"automerge\": 4, \"usermerge\": 4, \"crisismerge\": 16}', 0)");
    exec("INSERT INTO catalog_search_fts (catalog_search_fts, rank) VALUES ('automerge', 0)");
    _store.reset();
    auto options = testing::storeOptions(_data.root() / "store" / "s.sqlite",
                                         std::make_shared<testing::FixedKeyProvider>(testing::kKeyA));
    _store = std::make_unique<SqliteDatabase>(std::move(options));
    _store->init();
    signInAdministrator();
    EXPECT_EQ(itemText(id, 2, "status") + "/" + itemText(id, 2, "processing_token"), "pending/<null>");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM catalog_search_fts_config WHERE k = 'automerge' AND v = 4"), 1);
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM sys_metadata WHERE key LIKE 'text_index_merge_pause:%'"), 0);
    const Json answer = jobs().processCollectionImportJob(kTenant, id, 10);
    EXPECT_EQ(answer["processed"], 2);
    EXPECT_EQ(answer["summary"]["imported"], 3);
    EXPECT_EQ(row("SELECT COUNT(*) AS n FROM collection_import_job_items WHERE status = 'processing'")->at("n"), 0);
}

TEST_F(CollectionImportJobsTest, FailedRowsAreSampledAndLoggedOnlyWhileSupportLoggingIsOn) {
    Json rows = Json::array();
    for (int i = 1; i <= 12; ++i) {
        Json row = bookRow("Broken " + std::to_string(i), "B-" + std::to_string(i));
        row["importErrors"] = Json::array({"marc_title_missing"});
        rows.push_back(row);
    }
    const std::string id = startedJob(rows);
    exec("UPDATE collection_import_job_items SET row_number = 500 WHERE row_number = 12");
    if (!SupportLogger::isEnabled()) SupportLogger::toggleLogging();
    const Json answer = jobs().processCollectionImportJob(kTenant, id, 50);
    EXPECT_EQ(answer["summary"]["failed"], 12);
    EXPECT_EQ(itemText(id, 1, "error_message"), "marc_title_missing");

    const std::string log = supportLog();
    const auto samples = log.find("Collection import chunk failed rows | job=" + id + " | failed=12 | processed=12 | samples=");
    ASSERT_NE(samples, std::string::npos) << log;
    const std::string line = log.substr(samples, log.find('\n', samples) - samples);
    std::size_t count = 0;
    for (auto at = line.find("row="); at != std::string::npos; at = line.find("row=", at + 1)) ++count;
    EXPECT_EQ(count, 8u);
    EXPECT_NE(line.find("row=1 | message=marc_title_missing | title=Broken 1 | accession=B-1"), std::string::npos) << line;
    EXPECT_NE(log.find("Collection import chunk performance | job=" + id + " | rows=12 fast=0 fallback=12"),
              std::string::npos);
    // Import errors are not failures of the create path: only its failures are logged one by one.
    EXPECT_EQ(log.find("CollectionImport: row 1 failed"), std::string::npos);
}

TEST_F(CollectionImportJobsTest, CreatePathFailuresOfTheFirstTenRowsAndEveryFiveHundredthAreLogged) {
    Json rows = Json::array();
    for (int i = 1; i <= 12; ++i) rows.push_back(bookRow("  Lost \t Title " + std::to_string(i), "L-" + std::to_string(i), {"L9"}));
    const std::string id = startedJob(Json::array());
    exec("UPDATE collection_import_jobs SET status = 'draft' WHERE id = ?", {id});
    // Rows naming an unknown library are refused by the create path; they are staged directly.
    for (int i = 1; i <= 12; ++i) {
        exec("INSERT INTO collection_import_job_items (id, tenant_id, collection_import_job_id, row_number, status, "
             "attempts) VALUES (?, ?, ?, ?, 'pending', 0)",
             {"item-" + std::to_string(i), kTenant, id, i == 12 ? 500 : i});
        exec("INSERT INTO collection_import_job_item_payloads (collection_import_job_id, row_number, payload_json) "
             "VALUES (?, ?, ?)",
             {id, i == 12 ? 500 : i, rows[i - 1].dump()});
    }
    if (!SupportLogger::isEnabled()) SupportLogger::toggleLogging();
    jobs().processCollectionImportJob(kTenant, id, 50);
    const std::string log = supportLog();
    EXPECT_NE(log.find("CollectionImport: row 1 failed | title=Lost Title 1 isbn=- | Bad state: Selected library is "
                       "not available in local data."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("CollectionImport: row 10 failed"), std::string::npos);
    EXPECT_EQ(log.find("CollectionImport: row 11 failed"), std::string::npos);
    EXPECT_NE(log.find("CollectionImport: row 500 failed"), std::string::npos);
}

TEST_F(CollectionImportJobsTest, ACancelDuringAChunkClosesTheJobCancelled) {
    const std::string id = startedJob(bookRows(1, 3));
    bool cancelled = false;
    // The first catalogue write of the chunk lets a cancel in (the store lock is the caller's own).
    const auto listener = store().addChangeListener([&](std::uint64_t) {
        if (cancelled) return;
        cancelled = true;
        jobs().cancelCollectionImportJob(kTenant, id);
    });
    const Json answer = jobs().processCollectionImportJob(kTenant, id, 2);
    store().removeChangeListener(listener);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(answer["job"]["status"], "cancelled");
    EXPECT_EQ(answer["hasMore"], false);
    EXPECT_EQ(itemText(id, 3, "status"), "cancelled");
    EXPECT_EQ(answer["summary"]["requested"], 3);
    EXPECT_EQ(answer["summary"]["imported"], 2);
    EXPECT_EQ(jobs().processCollectionImportJob(kTenant, id, 2)["job"]["status"], "cancelled");
}

// The connection that copies an import's log aside lives as long as its job: a job left half done
// and then cancelled, or given up for another job, closes it.
TEST_F(CollectionImportJobsTest, AJobCancelledOrLeftForAnotherClosesItsCopyConnection) {
    // A short log, so that a chunk of a few rows already starts a copy aside.
    exec("PRAGMA wal_autocheckpoint = 4");
    const std::string first = startedJob(bookRows(1, 12));
    const int before = storeFileHandles();
    ASSERT_EQ(jobs().processCollectionImportJob(kTenant, first, 4)["hasMore"], true);
    const int paced = storeFileHandles();
    ASSERT_GT(paced, before);

    const std::string second = startedJob(bookRows(13, 24));
    ASSERT_EQ(jobs().processCollectionImportJob(kTenant, second, 4)["hasMore"], true);
    EXPECT_EQ(storeFileHandles(), paced);
    jobs().cancelCollectionImportJob(kTenant, second);
    EXPECT_EQ(storeFileHandles(), before);

    // The first job can still be taken up and finished.
    Json answer;
    do {
        answer = jobs().processCollectionImportJob(kTenant, first, 4);
    } while (answer["hasMore"] == true);
    EXPECT_EQ(answer["summary"]["imported"], 12);
    EXPECT_EQ(storeFileHandles(), before);
}

// The collections list reads what a holding holds from its copy summary: an imported holding must
// show its copies and their statuses there exactly as one entered by hand does, never "no copies".
TEST_F(CollectionImportJobsTest, ImportedHoldingsAreListedWithTheirCopiesAsHandEnteredOnesAre) {
    Json twoCopies = bookRow("Imported two", "I-2");
    twoCopies["copyRows"].push_back(copyRow("I-3"));
    twoCopies["copyRows"][1]["shelfLocation"] = "Stack A";
    Json lost = bookRow("Imported lost", "I-4");
    lost["copyRows"][0]["status"] = "Lost";
    const std::string id = startedJob(Json::array({bookRow("Imported one", "I-1"), twoCopies, lost}));
    EXPECT_EQ(jobs().processCollectionImportJob(kTenant, id, 5000)["summary"]["imported"], 3);
    Json byHand = payload("By hand", {"L1"}, Json::array({copyRow("H-1")}));
    creation().createCollectionItemRow(byHand);
    Json empty = payload("By hand empty", {"L1"}, Json::array());
    creation().createCollectionItemRow(empty);

    auto& list = collectionItems().itemList();
    collection::CollectionItemPageRequest request;
    request.tenantId = kTenant;
    request.sortKey = "title";
    std::map<std::string, std::string> shown;
    for (const auto& item : list.getCollectionItemRows(request)) {
        shown[item["title"].get<std::string>()] =
            std::to_string(item["copies"].get<long long>()) + " " + item["status"].get<std::string>();
    }
    EXPECT_EQ(shown, (std::map<std::string, std::string>{{"By hand", "1 available"},
                                                        {"By hand empty", "0 no_copies"},
                                                        {"Imported lost", "1 lost"},
                                                        {"Imported one", "1 available"},
                                                        {"Imported two", "2 available"}}));

    const auto with = [](std::optional<std::string> collection::CollectionListFilter::*field, const char* value) {
        collection::CollectionListFilter filter;
        filter.*field = value;
        return filter;
    };
    const auto titles = [&](collection::CollectionListFilter filter, const std::string& sortKey = "title") {
        request.filter = filter;
        request.sortKey = sortKey;
        std::vector<std::string> found;
        for (const auto& item : list.getCollectionItemRows(request)) found.push_back(item["title"].get<std::string>());
        EXPECT_EQ(list.countCollectionItemRows(kTenant, filter), static_cast<std::int64_t>(found.size()));
        return found;
    };
    using Filter = collection::CollectionListFilter;
    using Titles = std::vector<std::string>;
    EXPECT_EQ(titles(with(&Filter::smartList, "no_copies")), Titles{"By hand empty"});
    EXPECT_EQ(titles(with(&Filter::status, "Available")), (Titles{"By hand", "Imported one", "Imported two"}));
    EXPECT_EQ(titles(with(&Filter::status, "lost")), Titles{"Imported lost"});
    EXPECT_EQ(titles({}, "copies").front(), "By hand empty");
    EXPECT_EQ(titles(with(&Filter::libraryId, "L1"), "copies").back(), "Imported two");
}

TEST_F(CollectionImportJobsTest, CancelWritesRowsAndJobTogetherOrNotAtAll) {
    const std::string id = startedJob(bookRows(1, 3));
    jobs().processCollectionImportJob(kTenant, id, 1);
    expectNoPartialRows({"collection_import_jobs", "collection_import_job_items"},
                        [&] { jobs().cancelCollectionImportJob(kTenant, id); });
    const Json cancelled = jobs().cancelCollectionImportJob(kTenant, id);
    EXPECT_EQ(cancelled["job"]["status"], "cancelled");
    EXPECT_EQ(cancelled["summary"]["imported"], 1);
    EXPECT_EQ(itemText(id, 1, "status"), "imported");
    EXPECT_EQ(itemText(id, 2, "status"), "cancelled");
    EXPECT_EQ(jobs().cancelCollectionImportJob(kTenant, id)["job"], cancelled["job"]);
    EXPECT_EQ(errorOf([&] { jobs().startCollectionImportJob(kTenant, id); }), "This import job has been cancelled.");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
