#include <gtest/gtest.h>

#include <fstream>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "features/migration_remap/application/remap_source_package.h"
#include "support/test_environment.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = RemapSourcePackage::Json;
const std::string kFingerprint(64, 'a');
const std::string kTitle = "local_metadata_json.dataFields.basic.title";

Json header(const Json& changes = Json::object()) {
    Json h = {{"format", "shelvora-remap-v1"},
              {"source_fingerprint", kFingerprint},
              {"source_file_name", "library.sl3"},
              {"legacy_run", {{"id", "lm_run_1"}, {"status", "completed"}, {"source_fingerprint", kFingerprint}}},
              {"field_mappings", Json::array()},
              {"record_count", 2}};
    for (const auto& [key, value] : changes.items()) h[key] = value;
    return h;
}

std::string codeOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const MigrationRemapException& error) {
        return error.code();
    }
    return "(none)";
}

class RemapSourcePackageTest : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& bytes) {
        const auto path = _dir.path() / ("package-" + std::to_string(++_files) + ".jsonl");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::vector<Json> readAll(const std::filesystem::path& path) {
        std::vector<Json> objects;
        RemapSourcePackage::read(path, [&](Json&& object) {
            objects.push_back(std::move(object));
            return true;
        });
        return objects;
    }
    testing::TemporaryDirectory _dir;
    int _files = 0;
};

TEST_F(RemapSourcePackageTest, HeadersThatPromiseTooLittleOrTooMuchAreRefused) {
    Json manyMappings = Json::array();
    for (int i = 0; i < 1001; ++i) manyMappings.push_back(Json::object());
    Json caseRun = header()["legacy_run"];
    caseRun["source_fingerprint"] = std::string(64, 'A');
    const struct {
        Json header;
        const char* code;
    } cases[] = {
        {header(), "(none)"},
        {header({{"record_count", 0}}), "invalid_source_package"},
        {header({{"record_count", 5.0}}), "invalid_source_package"},
        {header({{"record_count", "5"}}), "invalid_source_package"},
        {header({{"record_count", -3}}), "invalid_source_package"},
        {header({{"field_mappings", manyMappings}}), "invalid_source_package"},
        {header({{"source_fingerprint", std::string(63, 'a')}}), "invalid_source_package"},
        {header({{"legacy_run", caseRun}}), "invalid_source_package"},
        {header({{"format", "shelvora-remap-v2"}}), "invalid_source_package"},
        {header({{"legacy_run", "completed"}}), "invalid_source_package"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(codeOf([&] { RemapSourcePackage::validateHeader(c.header); }), c.code) << c.header.dump().substr(0, 200);
    }
}

TEST_F(RemapSourcePackageTest, LinesAreReadWithinTheirLimits) {
    const std::string first = header().dump();
    // Blank lines and surrounding white space are skipped; the last line needs no line feed.
    const auto path = write("\n  \n" + first + "\r\n\n  {\"source_key\": \"1\"}  \n{\"source_key\": \"2\"}");
    const auto objects = readAll(path);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[2]["source_key"], "2");
    EXPECT_EQ(RemapSourcePackage::readHeader(path), header());

    // 1,048,576 bytes fit (the line feed is not counted); one more does not.
    const std::string padding = "{\"pad\":\"\"}";
    const auto line = [&](std::size_t size) { return "{\"pad\":\"" + std::string(size - padding.size(), 'x') + "\"}"; };
    EXPECT_EQ(readAll(write(first + "\n" + line(1048576) + "\n")).size(), 2u);
    EXPECT_EQ(codeOf([&] { readAll(write(first + "\n" + line(1048577) + "\n")); }), "invalid_source_package");
    EXPECT_EQ(codeOf([&] { readAll(write(first + "\n" + line(1048577))); }), "invalid_source_package");

    // Nesting deep enough to exhaust a recursive decoder is refused before decoding.
    std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(codeOf([&] { readAll(write(first + "\n" + deep + "\n")); }), "invalid_source_package");
    std::string nested = "{\"a\":" + std::string(63, '[') + std::string(63, ']') + "}";
    EXPECT_EQ(readAll(write(first + "\n" + nested + "\n")).size(), 2u);
    // Brackets inside texts do not count.
    EXPECT_EQ(readAll(write(first + "\n{\"a\":\"" + std::string(200, '[') + "\"}\n")).size(), 2u);

    EXPECT_EQ(codeOf([&] { readAll(write(first + "\n[1, 2]\n")); }), "invalid_source_package");
    EXPECT_THROW(readAll(write(first + "\n{\"a\": \"\xC3\x28\"}\n")), nlohmann::json::parse_error);
    EXPECT_THROW(readAll(write(first + "\n{\"a\": \n")), nlohmann::json::parse_error);
}

TEST_F(RemapSourcePackageTest, ReadingStopsWhenTheConsumerStops) {
    const auto path = write(header().dump() + "\n{\"n\":1}\nnot json at all\n");
    int seen = 0;
    RemapSourcePackage::read(path, [&](Json&&) { return ++seen < 2; });
    EXPECT_EQ(seen, 2);
}

TEST_F(RemapSourcePackageTest, ChosenColumnsGiveTheirValues) {
    const Json catalogue = {
        {"source_table", "itemDetails"},
        {"target_table", "library_catalogs"},
        {"source_values", {{kTitle, "Gitanjali"}}},
        {"source_fields", {{kTitle, "itemTitle"}}},
        {"raw_source_values", {{"itemTitle", "Gitanjali"}, {"shelfNo", 42}, {"itemCat", "Book"}, {"blank", nullptr}}},
        {"normalized_source_values", {{"material_type_key", {{"itemCat", "book"}, {"itemTitle", " "}}}}},
        {"manual_review_reason", "manual_mapping_required"}};
    const Json member = {{"source_table", "borrowerDetails"},
                         {"target_table", "members"},
                         {"source_values", Json::object()},
                         {"raw_source_values",
                          {{"brrEmail", "  Amina@Example.COM "}, {"alt", "n/a"}, {"tel", " +880 (17) 1234-5678 "},
                           {"none", ""}}}};
    const auto choose = [](const std::string& group, const std::string& field, const std::string& column) {
        return Json{{group, {{field, column}}}};
    };
    const std::string books = "itemDetails:library_catalogs";
    const std::string people = "borrowerDetails:members";

    const Json title = RemapSourcePackage::mapSourceRecord(catalogue, choose(books, kTitle, "shelfNo"));
    EXPECT_EQ(title["source_values"][kTitle], "42");
    EXPECT_EQ(title["source_fields"][kTitle], "shelfNo");
    EXPECT_EQ(title["manual_review_reason"], "manual_mapping_required");
    EXPECT_EQ(RemapSourcePackage::mapSourceRecord(catalogue, choose(books, kTitle, "blank"))["source_values"][kTitle],
              nullptr);
    EXPECT_EQ(RemapSourcePackage::mapSourceRecord(catalogue, choose(books, "material_type_key", "itemCat"))
                  ["source_values"]["material_type_key"],
              "book");
    EXPECT_EQ(RemapSourcePackage::mapSourceRecord(catalogue, Json::object()), catalogue);
    EXPECT_EQ(RemapSourcePackage::mapSourceRecord(catalogue, choose(people, "email", "brrEmail")), catalogue);

    const Json email = RemapSourcePackage::mapSourceRecord(member, choose(people, "email", "brrEmail"));
    EXPECT_EQ(email["source_values"]["email"], "amina@example.com");
    EXPECT_EQ(RemapSourcePackage::mapSourceRecord(member, choose(people, "email", "none"))["source_values"]["email"],
              nullptr);
    EXPECT_EQ(RemapSourcePackage::mapSourceRecord(member, choose(people, "phone", "tel"))["source_values"]["phone"],
              "+8801712345678");

    const struct {
        Json record;
        Json choices;
    } refused[] = {
        {member, choose(people, "email", "alt")},                      // "n/a" is no address
        {catalogue, choose(books, kTitle, "itemDescription")},         // dropped from the raw values
        {catalogue, choose(books, "material_type_key", "itemTitle")},  // a blank normalised value
    };
    for (const auto& c : refused) {
        EXPECT_EQ(codeOf([&] { RemapSourcePackage::mapSourceRecord(c.record, c.choices); }),
                  "source_mapping_value_unavailable")
            << c.choices.dump();
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
