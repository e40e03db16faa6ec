#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/digital_resource_files.h"
#include "features/collection_manager/domain/digital_resource_storage.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

CollectionMaterialTypePreset digitalType(const char* key, const char* name, const char* nature = "Digital") {
    return CollectionMaterialTypePreset::fromJson(Json{{"key", key}, {"name", name}, {"nature", nature}});
}

class DigitalStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        _root = _folder.path();
        fs::create_directories(_root / "picked");
        _source = _root / "picked" / "Report.pdf";
        std::ofstream(_source) << "pdf bytes";
    }

    DigitalResourceContext localContext() {
        DigitalResourceContext context;
        context.localDataDirectory = _root / "data";
        context.failureMessage = "The digital file could not be uploaded.";
        return context;
    }
    Json chosen(const char* key) const {
        return Json{{"name", "Report.pdf"}, {"extension", "pdf"}, {"resourceKey", key}, {"sourcePath", _source.string()}};
    }

    shelvora::testing::TemporaryDirectory _folder;
    fs::path _root;
    fs::path _source;
};

}  // namespace

TEST(DigitalResourceFilesTest, NamesFoldersAndReadings) {
    struct NameCase {
        const char* accession;
        const char* extension;
        const char* key;
        const char* expected;
    };
    const NameCase names[] = {
        {"LIB/2026 01", "pdf", "k-1", "LIB-2026-01-k-1.pdf"},
        {"", ".PDF", "9b2f 4c", "digital-9b2f-4c.pdf"},
        {"--A--", "epub", "", "A.epub"},
        {"", "pdf", "", ""},
        {"A-1", "", "k", ""},
    };
    for (const auto& c : names) {
        EXPECT_EQ(digitalResourceFileName(c.accession, c.extension, c.key), c.expected) << c.accession;
    }
    EXPECT_EQ(digitalResourceExtension(Json{{"name", "archive.toolongextension1"}}), "");
    EXPECT_EQ(digitalResourceExtension(Json("https://x.org/a/b.MP3?sig=1")), "mp3");
    EXPECT_EQ(digitalResourceExtension(Json{{"extension", ".EPUB"}}), "epub");

    EXPECT_EQ(digitalUploadIdempotencyKey(" k 1 ", "x"), "collection-digital:k-1");
    EXPECT_EQ(digitalUploadIdempotencyKey("", "/t/Collections/eBooks/a.pdf"),
              "collection-digital:t-Collections-eBooks-a.pdf");
    EXPECT_EQ(digitalUploadIdempotencyKey(std::string(200, 'a'), "").size(), 120u);
    EXPECT_EQ(digitalUploadIdempotencyKey("", "///"), "");

    EXPECT_EQ(displayDigitalFileValue(Json{{"storagePath", "Local\\Collections\\eBooks\\a.pdf?x#y"}}), "a.pdf");
    EXPECT_EQ(storedDigitalFilePath(Json("Report.pdf")), "");
    EXPECT_EQ(storedDigitalFilePath(Json("//Local/x.pdf")), "//Local/x.pdf");
    EXPECT_EQ(storedDigitalFilePath(Json{{"storageKey", " k/x.pdf "}}), "k/x.pdf");

    EXPECT_EQ(digitalResourceFolderForMaterial(digitalType("ebook", "eBook")), "eBooks");
    EXPECT_EQ(digitalResourceFolderForMaterial(digitalType("x", "My E-Book")), "eBooks");
    EXPECT_EQ(digitalResourceFolderForMaterial(digitalType("audiobook", "Audio Book")), "AudioBooks");
    EXPECT_EQ(digitalResourceFolderForMaterial(digitalType("filmreel", "Reel")), "Videos");
    EXPECT_EQ(digitalResourceFolderForMaterial(digitalType("thesis", "Thesis")), "Documents");
}

TEST(DigitalResourceFilesTest, ReadableReferencesStayInsideTheDataFolderOrUseHttps) {
    const shelvora::testing::TemporaryDirectory folder;
    const fs::path data = folder.path();
    EXPECT_TRUE(readableResourceReference("https://cdn.example.org/rack.png", data)->remote);
    EXPECT_FALSE(readableResourceReference("http://cdn.example.org/rack.png", data));
    EXPECT_FALSE(readableResourceReference("/etc/passwd", data));
    EXPECT_FALSE(readableResourceReference("Local/../../etc/passwd", data));
    EXPECT_FALSE(readableResourceReference("relative/file.png", data));
    const auto inside = readableResourceReference("Local/Collections/eBooks/a.pdf", data);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->localFile.filename(), "a.pdf");
    EXPECT_TRUE(readableResourceReference((data / "racks" / "r.png").string(), data));
}

TEST_F(DigitalStorageTest, LocalFilesAreCopiedUnderUniqueNamesAndRowsRecordThem) {
    Json payload = {{"title", "kept"},
                    {"copyFields", {{"standard", {{"chooseFile", "https://cdn.example.org/a.pdf"}}}}},
                    {"copyRows", Json::array({Json{{"accessionNumber", "LIB/1 2"}, {"chooseFile", chosen("k1")}},
                                              Json{{"uploadFile", chosen("")}},
                                              Json{{"digitalFile", "//Local/Collections/eBooks/old.pdf"}},
                                              Json{{"chooseFile", "Report.pdf"}}, "not a row"})}};
    DigitalResourceContext context = localContext();
    context.newResourceKey = [] { return std::string("fresh"); };
    const Json stored = normalizeDigitalResourceStorage(context, digitalType("ebook", "eBook"), payload);
    EXPECT_EQ(stored["title"], "kept");
    EXPECT_EQ(stored["copyFields"]["standard"]["chooseFile"], "https://cdn.example.org/a.pdf");
    EXPECT_FALSE(stored["copyFields"]["standard"].contains("digitalStoragePath"));
    ASSERT_EQ(stored["copyRows"].size(), 4u);
    const Json& first = stored["copyRows"][0];
    EXPECT_EQ(first["chooseFile"], "Local/Collections/eBooks/LIB-1-2-k1.pdf");
    EXPECT_EQ(first["digitalStorageProvider"], "local");
    EXPECT_TRUE(fs::exists(_root / "data" / "Collections" / "eBooks" / "LIB-1-2-k1.pdf"));
    // Without a resource key and a number the file still gets a name of its own.
    EXPECT_EQ(stored["copyRows"][1]["uploadFile"], "Local/Collections/eBooks/digital-fresh.pdf");
    EXPECT_EQ(stored["copyRows"][2]["digitalStoragePath"], "Local/Collections/eBooks/old.pdf");
    EXPECT_EQ(stored["copyRows"][3]["chooseFile"], "Report.pdf");
    EXPECT_FALSE(stored["copyRows"][3].contains("digitalStoragePath"));

    // A physical type passes through unchanged and creates no folder.
    fs::remove_all(_root / "data");
    EXPECT_EQ(normalizeDigitalResourceStorage(context, digitalType("book", "Book", "Physical"), payload), payload);
    EXPECT_FALSE(fs::exists(_root / "data"));
}

TEST_F(DigitalStorageTest, CloudUploadsNeedAnOrganizationAndCarryTheirKeys) {
    std::vector<DigitalUploadRequest> sent;
    DigitalResourceContext context;
    context.cloudMode = true;
    context.failureMessage = "The digital file could not be uploaded.";
    context.upload = [&](const DigitalUploadRequest& request) { sent.push_back(request); };
    const Json payload = {{"copyRows", Json::array({Json{{"accessionNumber", "A1"}, {"chooseFile", chosen("k1")}},
                                                    Json{{"libraryId", "L1"}, {"chooseFile", chosen("k2")}}})}};
    EXPECT_THROW(normalizeDigitalResourceStorage(context, digitalType("ebook", "eBook"), payload), DigitalResourceError);
    EXPECT_TRUE(sent.empty());

    context.organizationId = "org-7";
    const Json stored = normalizeDigitalResourceStorage(context, digitalType("ebook", "eBook"), payload);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].fields, (std::vector<std::pair<std::string, std::string>>{
                                  {"tenant_id", "org-7"}, {"storage_path", "org-7/Collections/eBooks/A1-k1.pdf"}}));
    EXPECT_EQ(sent[1].fields.back(), (std::pair<std::string, std::string>{"idempotency_key", "collection-digital:k2"}));
    EXPECT_EQ(stored["copyRows"][0]["chooseFile"], "/org-7/Collections/eBooks/A1-k1.pdf");
    EXPECT_EQ(stored["copyRows"][0]["digitalStoragePath"], "org-7/Collections/eBooks/A1-k1.pdf");

    context.upload = [](const DigitalUploadRequest&) { throw std::runtime_error("Quota exceeded."); };
    try {
        normalizeDigitalResourceStorage(context, digitalType("ebook", "eBook"), payload);
        ADD_FAILURE() << "a refused upload must fail";
    } catch (const DigitalResourceError& error) {
        EXPECT_STREQ(error.what(), "The digital file could not be uploaded.");
    }

    // Storing off: the keys are written but nothing is sent.
    sent.clear();
    context.upload = [&](const DigitalUploadRequest& request) { sent.push_back(request); };
    context.storeFiles = false;
    EXPECT_EQ(normalizeDigitalResourceStorage(context, digitalType("ebook", "eBook"), payload)["copyRows"][1]["chooseFile"],
              "/org-7/Collections/eBooks/digital-k2.pdf");
    EXPECT_TRUE(sent.empty());
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
