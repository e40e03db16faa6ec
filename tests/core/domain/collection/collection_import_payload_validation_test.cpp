#include <gtest/gtest.h>

#include "core/domain/collection/collection_import_payload_validation.h"
#include "core/domain/collection/collection_material_type_preset.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// A book row that passes in either accession mode: a title and one shelved copy with an accession.
Json bookRow() {
    return Json{{"materialTypeKey", "book"},
                {"libraryIds", {"lib-1"}},
                {"dataFields", {{"basic", {{"title", "Gitanjali"}}}}},
                {"copyRows", {{{"accessionNumber", "A-1"}, {"shelfLocation", "R1"}}}}};
}

// The issues the row raises (an empty list when it passes).
Json issuesOf(Json row, const std::string& mode = "manual", const Json& definition = Json()) {
    try {
        validateCollectionImportPayload(row, mode, definition);
    } catch (const CollectionImportPayloadException& error) {
        return error.issues();
    }
    return Json::array();
}

Json codes(const Json& issues) {
    Json list = Json::array();
    for (const auto& issue : issues) list.push_back(issue["code"]);
    return list;
}

TEST(CollectionImportPayloadValidation, CopyCountIsReadStrictlyAndComparedWithTheCopyRows) {
    struct Case {
        Json copyCount;
        Json expected;
    };
    const std::vector<Case> cases = {
        {1, Json::array()},
        {"1", Json::array()},
        {"2.0", Json{{{"code", "copy_count_accession_mismatch"}, {"fieldKey", "copyCount"}, {"count", 2},
                      {"accessionCount", 1}}}},
        {2, Json{{{"code", "copy_count_accession_mismatch"}, {"fieldKey", "copyCount"}, {"count", 2},
                  {"accessionCount", 1}}}},
        {"2.5", Json{{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}, {"rawValue", "2.5"}}}},
        {"0", Json{{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}, {"rawValue", "0"}}}},
        {"1001", Json{{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}, {"rawValue", "1001"}}}},
        {"two", Json{{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}, {"rawValue", "two"}}}},
        {"+1", Json{{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}, {"rawValue", "+1"}}}},
        {nullptr, Json{{{"code", "invalid_copy_count"}, {"fieldKey", "copyCount"}}}},
    };
    for (const auto& c : cases) {
        Json row = bookRow();
        row["copyCount"] = c.copyCount;
        EXPECT_EQ(issuesOf(row), c.expected) << c.copyCount.dump();
    }
    // None given: no count is compared.
    EXPECT_EQ(issuesOf(bookRow()), Json::array());
}

TEST(CollectionImportPayloadValidation, AccessionsAreRequiredOnlyInManualModeAndMustHoldNoControlCharacter) {
    Json row = bookRow();
    row["copyRows"] = Json{{{"shelfLocation", "R1"}}, {{"shelfLocation", "R1"}}};
    EXPECT_EQ(codes(issuesOf(row, "manual")), Json({"manual_accession_required", "manual_accession_required"}));
    EXPECT_EQ(issuesOf(row, "manual")[1]["copyIndex"], 1);
    EXPECT_EQ(issuesOf(row, "auto"), Json::array());

    row["copyRows"] = Json{{{"accessionNumber", "A-1"}, {"shelfLocation", "R1"}},
                           {{"accessionNumber", "  A\t2  "}, {"shelfLocation", "R1"}}};
    EXPECT_EQ(issuesOf(row, "auto"), Json({{{"code", "malformed_accession"},
                                            {"fieldKey", "accessionNumber"},
                                            {"copyIndex", 1},
                                            {"rawValue", "A\t2"}}}));
}

TEST(CollectionImportPayloadValidation, PeriodicalAndMarcRowsSkipTheCopyChecks) {
    // No copy row and no accession: the copy checks would refuse it; the field checks still run.
    Json journal = Json{{"materialTypeKey", "journal"}, {"dataFields", {{"basic", {{"title", ""}}}}}};
    EXPECT_EQ(codes(issuesOf(journal)), Json({"required_import_field"}));
    Json serial = Json{{"materialTypeKey", "bulletin"}, {"dataFields", {{"basic", {{"title", "Bulletin"}}}}}};
    EXPECT_EQ(issuesOf(serial, "manual", Json{{"nature", "Serial"}}), Json::array());
    EXPECT_EQ(issuesOf(serial, "manual", Json{{"recordFlow", "Periodical"}}), Json::array());

    Json marc = Json{{"materialTypeKey", "book"},
                     {"copyRows", Json::array()},
                     {"copyCount", 0},
                     {"dataFields", {{"basic", {{"title", ""}}}}},
                     {"marcSource", {{"recordIndex", 0}}}};
    const Json before = marc;
    validateCollectionImportPayload(marc, "manual", Json());
    EXPECT_EQ(marc, before) << "a MARC row gets no defaults";
}

TEST(CollectionImportPayloadValidation, MaterialTypeMustBeKnownWithoutADefinition) {
    Json periodical = Json{{"materialTypeKey", " periodical "}, {"dataFields", {{"basic", {{"title", "Weekly"}}}}}};
    EXPECT_EQ(issuesOf(periodical), Json::array());
    Json unknown = bookRow();
    unknown["materialTypeKey"] = " scroll ";
    EXPECT_EQ(issuesOf(unknown, "auto"), Json({{{"code", "invalid_import_material_type"},
                                                {"fieldKey", "materialTypeKey"},
                                                {"rawValue", "scroll"}}}));
    EXPECT_EQ(issuesOf(unknown, "auto", Json{{"nature", "Physical"}}), Json::array());
}

TEST(CollectionImportPayloadValidation, FieldChecksFollowTheMergedDefinitions) {
    const Json definition = {
        {"dataFields",
         {{"basic",
           {{{"key", "pages"}, {"label", "Pages"}, {"type", "Number"}, {"visible", true}},
            {{"key", "keywords"}, {"label", "Keywords"}, {"required", true}},
            {{"key", "series"}, {"label", "Series"}, {"required", true}, {"visible", false}}}}}},
        {"copyFields", {{"custom", {{{"key", "grade"}, {"label", "Grade"}, {"defaultValue", "A"}}}}}}};
    struct Case {
        Json pages;
        Json keywords;
        Json expectedCodes;
    };
    const std::vector<Case> cases = {
        {"12abc", Json::array({"x"}), Json({"invalid_import_field"})},
        {" 12.5 ", Json::array({"x"}), Json::array()},
        {"-1e3", "x", Json::array()},
        {"1e999", "x", Json({"invalid_import_field"})},
        {"12", "   ", Json({"required_import_field"})},
        {"12", Json::array(), Json({"required_import_field"})},
    };
    for (const auto& c : cases) {
        Json row = bookRow();
        row["dataFields"]["basic"]["pages"] = c.pages;
        row["dataFields"]["basic"]["keywords"] = c.keywords;
        EXPECT_EQ(codes(issuesOf(row, "auto", definition)), c.expectedCodes) << c.pages << " " << c.keywords;
    }

    Json row = bookRow();
    row["dataFields"]["basic"]["keywords"] = "verse";
    validateCollectionImportPayload(row, "auto", definition);
    // Defaults of the built-in book copy table and of the organization's own copy field.
    EXPECT_EQ(row["copyRows"][0]["status"], "Available");
    EXPECT_EQ(row["copyRows"][0]["grade"], "A");
}

TEST(CollectionImportPayloadValidation, AFailedRowIsLeftUnchangedAndNamesEveryProblem) {
    Json row = Json{{"materialTypeKey", "book"}, {"dataFields", {{"basic", {{"title", " "}}}}}};
    const Json before = row;
    try {
        validateCollectionImportPayload(row, "manual", Json());
        FAIL() << "no exception";
    } catch (const CollectionImportPayloadException& error) {
        EXPECT_STREQ(error.what(), "Collection import validation: copyCount, Title");
        EXPECT_EQ(codes(error.issues()), Json({"invalid_copy_count", "required_import_field"}));
    }
    EXPECT_EQ(row, before);

    // A book's copies need a shelf location; "copyRows" that is not a list is reported as such.
    Json shelfless = bookRow();
    shelfless["copyRows"][0].erase("shelfLocation");
    EXPECT_EQ(issuesOf(shelfless), Json({{{"code", "required_import_field"},
                                           {"fieldKey", "shelfLocation"},
                                           {"label", "Shelf Location"},
                                           {"copyIndex", 0}}}));
    Json malformed = bookRow();
    malformed["copyRows"] = "A-1";
    EXPECT_EQ(codes(issuesOf(malformed)), Json({"invalid_import_field", "invalid_copy_count"}));
}

TEST(CollectionImportPayloadValidation, RequiredDefaultsCoverEveryBuiltInType) {
    const Json& table = collectionImportRequiredDefaults();
    EXPECT_EQ(table.size(), 23u);
    auto requiredCopyKeys = [&](const std::string& key) {
        Json keys = Json::array();
        for (const auto& field : table[key]["copyFields"]["standard"]) keys.push_back(field["key"]);
        return keys;
    };
    EXPECT_EQ(requiredCopyKeys("book"), Json({"accessionNumber", "shelfLocation", "status"}));
    EXPECT_EQ(requiredCopyKeys("journal"), Json({"shelfLocation"}));
    EXPECT_EQ(requiredCopyKeys("ebook"), Json({"accessionNumber"}));
    EXPECT_EQ(requiredCopyKeys("map"), Json({"accessionNumber", "condition", "status"}));
    for (const auto& [key, entry] : table.items()) {
        ASSERT_FALSE(entry["dataFields"]["basic"].empty()) << key;
        EXPECT_EQ(entry["dataFields"]["basic"][0]["key"], "title") << key;
    }
}

// A row of each type is checked against its required copy fields worked out once for the type,
// and must come out as when the definition's own copy fields make them be merged for the row.
TEST(CollectionImportPayloadValidation, EveryTypesRequiredCopyFieldsCheckAsWhenMergedForTheRow) {
    const Json hidden = {{"copyFields", {{"custom", {{{"key", "unusedCheck"}, {"visible", false}}}}}}};
    const Json& defaults = collectionImportRequiredDefaults();
    for (const auto& [key, entry] : defaults.items()) {
        for (const Json& copies : {Json::array({Json::object()}),
                                   Json::array({{{"accessionNumber", "A-1"}, {"status", ""}}, {{"condition", "Good"}}})}) {
            Json row = bookRow();
            row["materialTypeKey"] = key;
            row["copyRows"] = copies;
            Json merged = row;
            // A type key outside the built-in ones passes only with a definition.
            Json issues = Json::array();
            for (const auto& issue : issuesOf(row, "auto")) {
                if (issue["code"] != "invalid_import_material_type") issues.push_back(issue);
            }
            EXPECT_EQ(issuesOf(merged, "auto", hidden), issues) << key;
            if (issues.empty() && isBuiltInMaterialTypeKey(key)) {
                validateCollectionImportPayload(row, "auto", Json());
                validateCollectionImportPayload(merged, "auto", hidden);
                EXPECT_EQ(merged, row) << key;
            }
        }
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
