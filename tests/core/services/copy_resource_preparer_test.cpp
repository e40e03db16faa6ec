#include "core/services/copy_resource_preparer.h"

#include <fstream>

#include <gtest/gtest.h>

#include "support/error_text.h"
#include "support/fake_cloud_api.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

const Json& ebookDefinitions() {
    static const Json definitions = Json::parse(R"({"standard": [{"key": "chooseFile", "type": "File",
        "acceptedExtensions": [".PDF", "epub", ".pdf"], "blockedExtensions": [".exe"]}], "custom": []})");
    return definitions;
}

void writeFile(const fs::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

Json newFile(const fs::path& path, const char* resourceKey = "replacement-1") {
    return Json{{"name", path.filename().string()}, {"sourcePath", path.string()}, {"resourceKey", resourceKey}};
}

// The value of a text part of a multipart body.
std::string partValue(const std::string& body, const std::string& name) {
    const auto header = body.find("name=\"" + name + "\"");
    const auto start = body.find("\r\n\r\n", header) + 4;
    return body.substr(start, body.find("\r\n", start) - start);
}

std::string refusal(const std::function<void()>& fn) { return testing::messageOf<CopyResourceError>(fn); }

struct LocalFixture {
    LocalFixture() { context.localDataDirectory = data.path(); }
    std::unique_ptr<PreparedReplacementCopy> prepare(const Json& value, const std::string& type = "ebook",
                                                     const std::string& key = "return-T1") {
        return CopyResourcePreparer::prepareReplacementCopy(context, ebookDefinitions(), type, key, "org-1",
                                                            Json{{"libraryId", "L1"}, {"chooseFile", value}});
    }
    testing::TemporaryDirectory data;
    testing::TemporaryDirectory sources;
    ReplacementResourceContext context;
};

}  // namespace

TEST(CopyResourcePreparerTest, StoredPathsMustNameOneFileInTheLibraryFolder) {
    LocalFixture local;
    struct Case {
        const char* path;
        bool passes;
    };
    const Case cases[] = {
        {"Local/Collections/eBooks/a.pdf", true},
        {"/Local/Collections/eBooks/a.pdf", true},
        {"Local\\Collections\\eBooks\\a.pdf", true},
        {"Local/Collections/eBooks/../x.pdf", false},
        {"Local/Collections/eBooks/sub/a.pdf", false},
        {"Local/Collections/Videos/a.pdf", false},
        {"C:/Local/Collections/eBooks/a.pdf", false},
        {"Local/Collections/eBooks/CON.pdf", false},
        {"local/Collections/eBooks/a.pdf", false},
        {"Local/Collections/eBooks/a\x01.pdf", false},
    };
    for (const Case& c : cases) {
        const std::string message = refusal([&] { local.prepare(Json(c.path)); });
        EXPECT_EQ(message, c.passes ? "<no error>" : "The stored replacement copy path is invalid.") << c.path;
    }
    const auto kept = local.prepare(Json::parse(R"({"storagePath": " Local/Collections/eBooks/b.pdf "})"));
    EXPECT_EQ(kept->replacementCopy()["chooseFile"], "Local/Collections/eBooks/b.pdf");
}

TEST(CopyResourcePreparerTest, OwnerLibraryAndRetryKeyAreCheckedOnlyWhenThereIsAFileField) {
    ReplacementResourceContext context;
    const Json values = Json::parse(R"({"status": "Available", "nested": [{"sourcePath": "/tmp/x"}]})");
    const auto plain = CopyResourcePreparer::prepareReplacementCopy(
        context, Json::parse(R"({"standard": [{"key": "status"}]})"), "book", "", "bad.tenant", values);
    EXPECT_EQ(plain->replacementCopy(), Json::parse(R"({"status": "Available", "nested": [{}]})"));

    auto attempt = [&](const std::string& tenant, const std::string& library, const std::string& key) {
        return refusal([&] {
            CopyResourcePreparer::prepareReplacementCopy(context, ebookDefinitions(), "ebook", key, tenant,
                                                         Json{{"libraryId", library}});
        });
    };
    EXPECT_EQ(attempt("org.1", "L1", "k"), "The resource owner is invalid.");
    EXPECT_EQ(attempt(std::string(129, 'a'), "L1", "k"), "The resource owner is invalid.");
    EXPECT_EQ(attempt("org-1", "  ", "k"), "The resource library is invalid.");
    EXPECT_EQ(attempt("org-1", "L1", std::string(120, 'k')), "<no error>");
    EXPECT_EQ(attempt("org-1", "L1", std::string(121, 'k')), "The resource retry key is invalid.");
}

TEST(CopyResourcePreparerTest, NewFilesAreCheckedAndGetRepeatableOpaqueNames) {
    LocalFixture local;
    const fs::path book = local.sources.path() / "Book.PDF";
    writeFile(book, "content");
    const auto prepared = local.prepare(newFile(book));
    const Json& values = prepared->replacementCopy();
    const std::string name = values["digitalResourceFileName"];
    EXPECT_EQ(name.size(), 68u);
    EXPECT_TRUE(name.ends_with(".pdf"));
    EXPECT_EQ(values["chooseFile"], "Local/Collections/eBooks/" + name);
    EXPECT_EQ(values["digitalStorageProvider"], "local");
    EXPECT_FALSE(values["chooseFile"].is_object());
    EXPECT_EQ(local.prepare(newFile(book))->replacementCopy(), values);

    Json rotated = Json{{"chooseFile", newFile(book)}};
    CopyResourcePreparer::rotateReplacementSourceAttempts(rotated);
    EXPECT_NE(local.prepare(rotated["chooseFile"])->replacementCopy()["digitalResourceFileName"], name);

    const fs::path empty = local.sources.path() / "empty.pdf";
    writeFile(empty, "");
    const fs::path script = local.sources.path() / "run.exe";
    writeFile(script, "x");
    const fs::path noExtension = local.sources.path() / "README";
    writeFile(noExtension, "x");
    const fs::path video = local.sources.path() / "clip.mp4";
    writeFile(video, "x");
    Json misnamed = newFile(book);
    misnamed["name"] = "Book.docx";
    EXPECT_EQ(refusal([&] { local.prepare(misnamed); }),
              "The selected replacement copy file type does not match its name.");
    EXPECT_EQ(refusal([&] { local.prepare(newFile(noExtension)); }),
              "The selected replacement copy file type does not match its name.");
    EXPECT_EQ(refusal([&] { local.prepare(newFile(empty)); }),
              "The selected replacement copy file must not exceed 500 MB.");
    EXPECT_EQ(refusal([&] { local.prepare(newFile(script)); }), "The selected replacement copy file type is blocked.");
    EXPECT_EQ(refusal([&] { local.prepare(newFile(video)); }),
              "The selected replacement copy file type is not allowed.");
    EXPECT_EQ(refusal([&] { local.prepare(newFile(local.sources.path() / "gone.pdf")); }),
              "The selected replacement copy file is unavailable.");
    EXPECT_EQ(refusal([&] { local.prepare(Json(7)); }), "The replacement copy file value is invalid.");
}

TEST(CopyResourcePreparerTest, LocalMaterializeCopiesCheckedContentAndRollbackRemovesIt) {
    LocalFixture local;
    const fs::path book = local.sources.path() / "book.pdf";
    writeFile(book, "first");
    auto prepared = local.prepare(newFile(book));
    const fs::path target = local.data.path() / "Collections" / "eBooks" /
                            prepared->replacementCopy()["digitalResourceFileName"].get<std::string>();
    prepared->materialize();
    prepared->materialize();  // once only
    EXPECT_EQ(prepared->createdLocalFilesForTesting(), std::vector<fs::path>{target});
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "first");
    prepared->rollback();
    EXPECT_FALSE(fs::exists(target));

    auto committed = local.prepare(newFile(book));
    committed->materialize();
    committed->commit();
    committed->rollback();
    EXPECT_TRUE(fs::exists(target));  // commit keeps the file

    // The same plan again finds its target taken and writes nothing.
    auto again = local.prepare(newFile(book));
    EXPECT_EQ(refusal([&] { again->materialize(); }), "The replacement copy resource already exists.");

    // A source changed after planning is refused before anything is written.
    auto changed = local.prepare(newFile(book, "replacement-2"));
    writeFile(book, "second");
    EXPECT_EQ(refusal([&] { changed->materialize(); }), "The selected replacement copy file has changed.");
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator{}), 1);
}

TEST(CopyResourcePreparerTest, ExtensionListsAndFolders) {
    EXPECT_EQ(CopyResourcePreparer::acceptedReplacementFileExtensions(ebookDefinitions()["standard"][0]),
              (std::vector<std::string>{"pdf", "epub"}));
    EXPECT_TRUE(CopyResourcePreparer::isReplacementFileAllowed(ebookDefinitions()["standard"][0], "A.Pdf"));
    EXPECT_FALSE(CopyResourcePreparer::isReplacementFileAllowed(ebookDefinitions()["standard"][0], "a.exe"));
    EXPECT_TRUE(CopyResourcePreparer::isReplacementFileAllowed(Json::object(), "notes.txt"));
    const std::pair<const char*, const char*> folders[] = {
        {"ebook", "eBooks"},  {"e-book_collection", "eBooks"}, {"audiobook", "AudioBooks"},
        {"video", "Videos"}, {"documentary film", "Videos"},   {"thesis", "Documents"}};
    for (const auto& [type, folder] : folders) EXPECT_EQ(CopyResourcePreparer::storageFolderFor(type), folder) << type;
}

TEST(CopyResourcePreparerTest, UploadRepeatsOnceWithTheSameKeyWithoutACleanupToken) {
    testing::FakeCloudApi cloud;
    cloud.signIn();
    testing::TemporaryDirectory sources;
    const fs::path book = sources.path() / "book.pdf";
    writeFile(book, "pages");
    ReplacementResourceContext context{
        .cloudMode = true, .cloudApi = cloud.client(), .localDataDirectory = {}, .stagingDirectory = sources.path()};
    auto prepare = [&] {
        return CopyResourcePreparer::prepareReplacementCopy(context, ebookDefinitions(), "ebook", "return-T1", "org-1",
                                                            Json{{"libraryId", "L1"}, {"chooseFile", newFile(book)}});
    };
    std::string token;
    std::vector<std::string> keys;
    std::string storagePath;
    std::string answeredPath;  // the path the server claims; the planned one when empty
    cloud.server.on("POST", "/collection/items/digital-resources", [&](const testing::FakeHttpRequest& request) {
        keys.push_back(partValue(request.body, "idempotency_key"));
        const std::string planned = partValue(request.body, "storage_path");
        EXPECT_EQ(planned, storagePath);
        Json answer{{"storage_path", "/" + (answeredPath.empty() ? planned : answeredPath)}};
        if (!token.empty()) answer["cleanup_token"] = token;
        return testing::FakeHttpResponse::json(200, answer.dump());
    });
    std::vector<std::string> cleaned;
    cloud.server.on("POST", "/collection/items/digital-resources/cleanup", [&](const testing::FakeHttpRequest& request) {
        cleaned.push_back(Json::parse(request.body)["cleanup_token"]);
        return testing::FakeHttpResponse::json(200, "{}");
    });

    auto unmanaged = prepare();
    storagePath = unmanaged->replacementCopy()["digitalStoragePath"];
    EXPECT_EQ(unmanaged->replacementCopy()["chooseFile"], "/" + storagePath);
    EXPECT_TRUE(storagePath.starts_with("org-1/Collections/eBooks/"));
    EXPECT_EQ(refusal([&] { unmanaged->materialize(); }),
              "The uploaded replacement resource cannot be safely managed.");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], keys[1]);

    token = "tok-1";
    auto managed = prepare();
    managed->materialize();
    EXPECT_EQ(keys.size(), 3u);
    managed->rollback(false);
    EXPECT_TRUE(cleaned.empty());
    EXPECT_EQ(managed->uploadedStoragePathsForTesting(), std::vector<std::string>{storagePath});
    managed->rollback();
    EXPECT_EQ(cleaned, std::vector<std::string>{"tok-1"});

    answeredPath = "org-1/Collections/eBooks/other.pdf";
    auto misplaced = prepare();
    EXPECT_EQ(refusal([&] { misplaced->materialize(); }), "The uploaded replacement resource is invalid.");
    misplaced->rollback();
    EXPECT_EQ(cleaned.size(), 2u);
}

TEST(CopyResourcePreparerTest, WithoutADataFolderAFileIsRefusedAndNothingIsWrittenElsewhere) {
    LocalFixture local;
    local.context.localDataDirectory.clear();
    const fs::path book = local.sources.path() / "Book.pdf";
    writeFile(book, "content");
    const auto prepared = local.prepare(newFile(book));
    const bool stray = fs::exists(fs::current_path() / "Collections");
    EXPECT_EQ(refusal([&] { prepared->materialize(); }), "The replacement copy file could not be prepared.");
    EXPECT_EQ(fs::exists(fs::current_path() / "Collections"), stray);
    EXPECT_TRUE(prepared->createdLocalFilesForTesting().empty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
