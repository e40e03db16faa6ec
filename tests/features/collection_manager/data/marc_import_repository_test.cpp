#include "features/collection_manager/data/marc_import_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/modules/collection_items/collection_import_jobs.h"
#include "core/database/sqlite/modules/collection_items/create_seed.h"
#include "core/errors/errors.h"
#include "core/services/implementations/cloud/cloud_request.h"
#include "support/collection_repository_backends.h"
#include "support/error_text.h"
#include "support/fake_cloud_api.h"
#include "support/marc_record_writer.h"
#include "core/utils/sha256_stream.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using testing::FakeCloudApi;
using testing::FakeHttpRequest;
using testing::FakeHttpResponse;
using testing::marcBookRecord;
using testing::marcDataField;
using testing::marcIsoRecord;
using testing::messageOf;

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string books(int count, int firstNumber = 1) {
    std::string file;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(firstNumber + i);
        file += marcBookRecord("n" + number, "Book " + number);
    }
    return file;
}

// A book record without a title field: staged, but with "marc_title_missing" among its errors.
std::string untitledRecord() {
    return marcIsoRecord({{"001", "untitled"}, {"100", marcDataField("1 ", {{'a', "Nobody"}})}});
}

class LocalMarcImportRepositoryTest : public testing::ItemCreationStoreTest {
protected:
    LocalMarcImportRepositoryTest() {
        repository = std::make_unique<MarcImportRepository>(testing::localCollectionBackend(
            [this]() -> SqliteDatabase& { return store(); },
            [this](std::string_view key) { return allowed && key == "collections.import"; }));
    }

    std::filesystem::path file(const std::string& bytes, const std::string& name = "records.mrc") {
        const auto path = folder.path() / name;
        writeFile(path, bytes);
        return path;
    }

    Json stage(const std::filesystem::path& path, const MarcImportRepository::CancelCheck& cancel = {}) {
        return repository->stage(cancel, path, "L1", "book", [this](const Json& report) { reports.push_back(report); });
    }

    std::string jobStatus(const std::string& id) {
        return row("SELECT status FROM collection_import_jobs WHERE id = ?", {id})->at("status").get<std::string>();
    }
    long long stagedRows(const std::string& id) {
        return countWhere("SELECT COUNT(*) FROM collection_import_job_items WHERE collection_import_job_id = ?", {id});
    }
    std::string onlyJobId() {
        return row("SELECT id FROM collection_import_jobs ORDER BY created_at DESC LIMIT 1")->at("id").get<std::string>();
    }

    testing::TemporaryDirectory folder;
    bool allowed = true;
    std::vector<Json> reports;
    std::unique_ptr<MarcImportRepository> repository;
};

}  // namespace

TEST_F(LocalMarcImportRepositoryTest, AnEmptyFileIsStagedAsFatalAndTheJobFailsValidation) {
    const Json staged = stage(file(""));
    EXPECT_EQ(staged["staging"], Json::parse(R"({"total":1,"valid":0,"invalid":1,"warnings":0,"fatal":true,"fatalIssue":"marc_empty_file"})"));
    EXPECT_EQ(staged["job"]["status"], "failed");
    EXPECT_EQ(staged["job"]["phase"], "validation_failed");
    EXPECT_EQ(messageOf<StateError>([&] { repository->start(staged["job"]["id"]); }),
              "The MARC file contains a fatal parsing error.");
}

TEST_F(LocalMarcImportRepositoryTest, BatchesHoldAtMostTwentyFiveRows) {
    stage(file(books(25)));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0]["phase"], "reading");
    EXPECT_EQ(reports[0]["total"], 25);

    reports.clear();
    const Json staged = stage(file(books(26)));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0]["total"], 25);
    EXPECT_EQ(reports[1]["total"], 26);
    EXPECT_EQ(reports[1]["jobId"], staged["job"]["id"]);
    EXPECT_EQ(staged["job"]["status"], "ready");
    EXPECT_EQ(staged["job"]["phase"], "uploaded");
    EXPECT_EQ(staged["staging"]["valid"], 26);
    EXPECT_EQ(stagedRows(staged["job"]["id"]), 26);
}

TEST_F(LocalMarcImportRepositoryTest, AStopWhileReadingCancelsTheJobWithTheRowsAppended) {
    int asked = 0;
    EXPECT_THROW(stage(file(books(40)), [&] { return ++asked > 30; }), MarcImportCancelled);
    EXPECT_EQ(asked, 31);
    const std::string id = onlyJobId();
    EXPECT_EQ(jobStatus(id), "cancelled");
    EXPECT_EQ(stagedRows(id), 25);
    EXPECT_EQ(reports.size(), 1u);

    // A stop after the last record is seen too, before the last batch goes out.
    EXPECT_THROW(stage(file(books(3)), [&] { return ++asked > 34; }), MarcImportCancelled);
    EXPECT_EQ(jobStatus(onlyJobId()), "cancelled");

    // A file that cannot be read fails the staging and cancels its job as well.
    EXPECT_THROW(stage(folder.path() / "missing.mrc"), std::runtime_error);
    EXPECT_EQ(jobStatus(onlyJobId()), "cancelled");
}

TEST_F(LocalMarcImportRepositoryTest, RecordsWithErrorsAreStagedCountedAndReported) {
    const Json staged = stage(file(books(2) + untitledRecord()));
    EXPECT_EQ(staged["staging"]["total"], 3);
    EXPECT_EQ(staged["staging"]["valid"], 2);
    EXPECT_EQ(staged["staging"]["invalid"], 1);
    EXPECT_EQ(staged["staging"]["fatal"], false);
    const std::string id = staged["job"]["id"];

    const Json page = repository->page(id, 0);
    EXPECT_EQ(page["total"], 3);
    ASSERT_EQ(page["items"].size(), 3u);
    EXPECT_EQ(page["items"][0]["title"], "Book 1");
    const Json detail = repository->detail(id, 3);
    EXPECT_EQ(detail["payload"]["marcSource"]["record"]["fields"][0]["value"], "untitled");

    const auto report = folder.path() / "marc-import-report.csv";
    repository->exportErrors(id, report);
    EXPECT_EQ(readAll(report),
              "\xEF\xBB\xBF" "rowNumber,title,status,warnings,errors\r\n"
              "\"1\",\"Book 1\",\"pending\",\"\",\"\"\r\n"
              "\"2\",\"Book 2\",\"pending\",\"\",\"\"\r\n"
              "\"3\",\"\",\"failed\",\"marc_title_missing\",\"marc_title_missing\"\r\n");

    // The whole road: start, steps of 25 rows, and a finished job answered as it is.
    repository->start(id);
    const Json first = repository->process(id);
    EXPECT_EQ(first["job"]["status"], "completed");
    EXPECT_EQ(first["summary"]["imported"], 2);
    EXPECT_EQ(first["summary"]["failed"], 1);
    const Json again = repository->process(id);
    EXPECT_EQ(again["job"]["status"], "completed");
    EXPECT_EQ(again["processed"], 0);
    EXPECT_EQ(again["summary"], first["summary"]);
}

TEST_F(LocalMarcImportRepositoryTest, TheReportReadsEveryPageAndAJobWithoutRowsGivesTheHeader) {
    // Two full pages end at the empty page after them; a short page ends the report itself.
    for (const int records : {50, 60}) {
        const Json staged = stage(file(books(records)));
        const auto report = folder.path() / "report.csv";
        repository->exportErrors(staged["job"]["id"], report);
        const std::string text = readAll(report);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), records + 1);
        const std::string last = std::to_string(records);
        EXPECT_NE(text.find("\r\n\"" + last + "\",\"Book " + last + "\",\"pending\",\"\",\"\"\r\n"), std::string::npos);
    }
    const auto report = folder.path() / "report.csv";

    const Json empty = collectionItems().importJobs().createCollectionImportJob(
        kTenant, false, std::nullopt, "", "create");
    repository->exportErrors(empty["job"]["id"], report);
    EXPECT_EQ(readAll(report), "\xEF\xBB\xBF" "rowNumber,title,status,warnings,errors\r\n");
}

TEST_F(LocalMarcImportRepositoryTest, EveryCallNeedsTheImportPermissionAndStagingALibraryAndType) {
    const auto path = file(books(1));
    EXPECT_EQ(messageOf<StateError>([&] { repository->stage({}, path, " ", "book", {}); }),
              "Material type and library are required.");
    EXPECT_EQ(messageOf<StateError>([&] { repository->stage({}, path, "L1", "", {}); }),
              "Material type and library are required.");
    allowed = false;
    const std::vector<std::function<void()>> calls = {
        [&] { repository->stage({}, path, "L1", "book", {}); },
        [&] { repository->start("job"); },
        [&] { repository->process("job"); },
        [&] { repository->cancel("job"); },
        [&] { repository->page("job", 0); },
        [&] { repository->detail("job", 1); },
        [&] { repository->exportErrors("job", folder.path() / "x.csv"); },
    };
    for (const auto& call : calls) EXPECT_EQ(messageOf<StateError>(call), "Permission denied.");
    EXPECT_EQ(countWhere("SELECT COUNT(*) FROM collection_import_jobs"), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "x.csv"));
}

TEST(MarcCsvCellTest, CellsAreQuotedAndFormulaStartsGuarded) {
    const std::vector<std::pair<Json, std::string>> cases = {
        {Json("Dune"), "\"Dune\""},
        {Json(nullptr), "\"\""},
        {Json(12), "\"12\""},
        {Json("\t=SUM(A1)"), "\"'\t=SUM(A1)\""},
        {Json("  +1"), "\"'  +1\""},
        {Json("-"), "\"'-\""},
        {Json("@here"), "\"'@here\""},
        {Json("a=b"), "\"a=b\""},
        {Json("say \"hi\""), "\"say \"\"hi\"\"\""},
        {Json("\xC2\xA0=x"), "\"'\xC2\xA0=x\""},
    };
    for (const auto& [value, cell] : cases) EXPECT_EQ(marcCsvCell(value), cell) << value.dump();
}

namespace {

class CloudMarcImportRepositoryTest : public ::testing::Test {
protected:
    CloudMarcImportRepositoryTest() {
        cloud.signIn();
        repository = std::make_unique<MarcImportRepository>(testing::cloudCollectionBackend(cloud, folder.path(), " org 7 "));
        path = folder.path() / "records.mrc";
        writeFile(path, books(2));
    }

    std::vector<FakeHttpRequest> requestsTo(const std::string& target) const {
        std::vector<FakeHttpRequest> matching;
        for (const auto& request : cloud.server.requests()) {
            if (request.path == target) matching.push_back(request);
        }
        return matching;
    }

    FakeCloudApi cloud;
    testing::TemporaryDirectory folder;
    std::filesystem::path path;
    std::unique_ptr<MarcImportRepository> repository;
};

}  // namespace

TEST_F(CloudMarcImportRepositoryTest, TheFileIsUploadedAndAStopDuringTheUploadCancelsTheServersJob) {
    cloud.server.on("POST", "/collection/items/marc-import-jobs",
                    FakeHttpResponse::json(200, R"({"job":{"id":"j 1","phase":"uploaded"},"summary":{"total":2}})"));
    cloud.server.on("POST", "/collection/items/import-jobs/j%201/cancel", FakeHttpResponse::json(200, "{}"));
    std::vector<Json> reports;
    const Json staged = repository->stage({}, path, "L1", "book", [&](const Json& report) { reports.push_back(report); });
    EXPECT_EQ(staged["job"]["id"], "j 1");
    EXPECT_EQ(reports, (std::vector<Json>{Json{{"phase", "uploading"}}}));
    const std::string body = requestsTo("/collection/items/marc-import-jobs").at(0).body;
    for (const char* part : {"name=\"tenant_id\"\r\n\r\norg 7\r\n", "name=\"material_type_key\"\r\n\r\nbook\r\n",
                             "name=\"library_id\"\r\n\r\nL1\r\n", "name=\"idempotencyKey\"\r\n\r\nmarc-",
                             "name=\"file\"; filename=\"records.mrc\""}) {
        EXPECT_NE(body.find(part), std::string::npos) << part;
    }
    EXPECT_TRUE(requestsTo("/collection/items/import-jobs/j%201/cancel").empty());

    bool stop = false;
    EXPECT_THROW(repository->stage([&] { return stop; }, path, "L1", "book",
                                   [&](const Json&) { stop = true; }),
                 MarcImportCancelled);
    EXPECT_EQ(requestsTo("/collection/items/import-jobs/j%201/cancel").size(), 1u);

    cloud.server.on("POST", "/collection/items/marc-import-jobs",
                    FakeHttpResponse::json(422, R"({"message":"The file holds no MARC records."})"));
    EXPECT_EQ(messageOf<cloud::CloudServiceError>([&] { repository->stage({}, path, "L1", "book", {}); }),
              "The file holds no MARC records.");
}

TEST_F(CloudMarcImportRepositoryTest, PagesAndRowsAreReadFromTheJobsRowResource) {
    cloud.server.on("GET", "/collection/items/import-jobs/j%2F1/rows",
                    FakeHttpResponse::json(200, R"({"items":[{"rowNumber":26}],"total":26,"offset":25,"limit":25})"));
    const Json page = repository->page("j/1", 25);
    EXPECT_EQ(page["total"], 26);
    const auto request = cloud.lastRequest();
    EXPECT_EQ(request.query, "tenant_id=org%207&offset=25&limit=25&errorsOnly=0");

    cloud.server.on("GET", "/collection/items/import-jobs/j%2F1/rows/26",
                    FakeHttpResponse::json(200, R"({"rowNumber":26,"payload":{"dataFields":{}}})"));
    EXPECT_EQ(repository->detail("j/1", 26)["rowNumber"], 26);
    EXPECT_EQ(cloud.lastRequest().query, "tenant_id=org%207");

    cloud.server.on("GET", "/collection/items/import-jobs/j%2F1/rows/27",
                    FakeHttpResponse::json(409, R"({"message":"The import job was cancelled."})"));
    EXPECT_EQ(messageOf<cloud::CloudServiceError>([&] { repository->detail("j/1", 27); }),
              "The import job was cancelled.");

    // The report pages by offset in cloud mode and stops at the total.
    cloud.server.on("GET", "/collection/items/import-jobs/j%2F1/rows",
                    FakeHttpResponse::json(200, R"({"items":[{"rowNumber":1,"title":"A","status":"imported",
                      "warnings":["w1","w2"],"errors":[]}],"total":1})"));
    repository->exportErrors("j/1", folder.path() / "r.csv");
    EXPECT_EQ(readAll(folder.path() / "r.csv"),
              "\xEF\xBB\xBF" "rowNumber,title,status,warnings,errors\r\n\"1\",\"A\",\"imported\",\"w1; w2\",\"\"\r\n");
}

namespace {

// A small file of both encodings and every kind of entry the reader gives: accented MARC-8 with
// East Asian text, UTF-8, field 066, local fields kept and dropped, refused records and a last
// record cut off.
std::string mixedEncodingMarcFile() {
    const std::string eastAsian = "\x1B$1\x21\x30\x21\x21\x30\x22\x1B(B";
    std::string file;
    file += marcIsoRecord({{"001", "m8"},
                           {"008", "990101s1999    enk           000 0 eng d"},
                           {"020", marcDataField("  ", {{'a', "0-306-40615-2 (pbk.)"}, {'a', "9780306406157"}})},
                           {"100", marcDataField("1 ", {{'a', "Garc\xE2" "ia, Mar\xE2" "ia,"}, {'d', "1950-"}})},
                           {"245", marcDataField("10", {{'a', "Caf\xE2" "e society :"}, {'b', "a history /"}})},
                           {"264", marcDataField(" 1", {{'a', "London :"}, {'b', "Penguin,"}, {'c', "c1999."}})},
                           {"650", marcDataField(" 0", {{'a', "Coffeehouses"}, {'x', "History."}})},
                           {"856", marcDataField("40", {{'u', "https://example.org/cafe"}})},
                           {"880", marcDataField("10", {{'6', "245-01"}, {'a', eastAsian}})}});
    file += marcIsoRecord({{"001", "u8"},
                           {"041", marcDataField("0 ", {{'a', "rus"}})},
                           {"245", marcDataField("00", {{'a', "\xD0\x92\xD0\xBE\xD0\xB9\xD0\xBD\xD0\xB0 "}, {'n', "1"}})},
                           {"260", marcDataField("  ", {{'c', "[199-?]"}})},
                           {"490", marcDataField("1 ", {{'a', "Series"}, {'v', "2"}})},
                           {"CAT", marcDataField("  ", {{'a', "cataloguer"}})}},
                          {.encoding = 'a'});
    file += marcIsoRecord({{"066", marcDataField("  ", {{'a', "(N"}})},
                           {"245", marcDataField("00", {{'a', "ab"}})},
                           {"CAT", "x"}});
    file += marcIsoRecord({{"245", marcDataField("00", {{'a', "bad \xC3"}})}}, {.encoding = 'a'});
    file += marcIsoRecord({{"001", "untitled"}, {"100", marcDataField("1 ", {{'a', "Nobody"}})}},
                          {.status = 'd', .type = 'z'});
    file += marcIsoRecord({{"245", "10$aDollar :$bsigns"}});
    const std::string last = marcBookRecord("cut", "Cut off");
    return file + last.substr(0, last.size() / 2);
}

std::string mixedMarcXmlFile() {
    const std::string leader = "<leader>00000nam a2200000 a 4500</leader>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection xmlns=\"http://www.loc.gov/MARC21/slim\">\n"
           "<record>" + leader +
           "<controlfield tag=\"001\">x1</controlfield>"
           "<datafield tag=\"245\" ind1=\"1\" ind2=\"0\"><subfield code=\"a\">Caf\xC3\xA9 &amp; co</subfield></datafield>"
           "<datafield tag=\"CAT\" ind1=\"0\"/></record>\n"
           "<record>" + leader + "<datafield tag=\"001\" ind1=\" \" ind2=\" \"/></record>\n"
           "<record type=\"Authority\">" + leader +
           "<datafield tag=\"245\" ind1=\"0\" ind2=\"0\"><subfield code=\"a\">T</subfield></datafield></record>\n"
           "<record>" + leader + "<datafield tag=\"245\" ind1=\"0\" ind2=\"0\"><subfield code=\"a\">Cut";
}

}  // namespace

// The rows staged from these files, as stored (payloads, titles, statuses), are the ones the
// reader staged when it built JSON per field: the digests were taken from that reader.
TEST_F(LocalMarcImportRepositoryTest, StagedRowsOfBothEncodingsAndOfMarcXmlStayByteForByteTheSame) {
    struct Case {
        const char* name;
        std::string bytes;
        long long rows;
        const char* digest;
    };
    const Case cases[] = {{"mixed.mrc", mixedEncodingMarcFile(), 7, "bfa12a99d28971496081011acf49ec93d8a4b254387328ec85af64d8fe4ee042"},
                          {"mixed.xml", mixedMarcXmlFile(), 4, "9206a7eb54737665d6ba3279c2546760cecd02e10bba3556fdb3e72aa4ee2ea6"}};
    for (const Case& c : cases) {
        const Json staged = stage(file(c.bytes, c.name));
        const std::string id = staged["job"]["id"];
        std::string stored;
        long long stagedCount = 0;
        for (const Json& item : rows("SELECT i.row_number, i.status, p.payload_json FROM collection_import_job_items i "
                                      "JOIN collection_import_job_item_payloads p ON p.collection_import_job_id = "
                                      "i.collection_import_job_id AND p.row_number = i.row_number "
                                      "WHERE i.collection_import_job_id = ? ORDER BY i.row_number",
                                      {id})) {
            stored += item.dump() + "\n";
            ++stagedCount;
        }
        stored += staged["staging"].dump();
        Sha256Stream digest;
        digest.update(stored);
        EXPECT_EQ(stagedCount, c.rows) << c.name;
        EXPECT_EQ(digest.hexDigest(), c.digest) << c.name << "\n" << stored;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
