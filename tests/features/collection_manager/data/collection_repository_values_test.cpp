#include "features/collection_manager/data/collection_repository_values.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace collection_repository;

Json rowsWith(const char* key, std::vector<std::string> values) {
    Json rows = Json::array();
    for (const auto& value : values) rows.push_back(Json{{key, value}});
    return rows;
}

}  // namespace

TEST(CollectionRepositoryValuesTest, BytesNeverLeaveAndAnImageGivenOnlyAsBytesBecomesADataUrl) {
    Json image = Json::object();
    image["bytes"] = Json::binary({1, 2, 3});
    image["extension"] = "PNG";
    image["nested"] = Json::array({Json{{"bytes", Json::binary({9})}, {"dataUrl", "data:image/gif;base64,AA=="}}});
    const Json safe = jsonSafeValue(image);
    EXPECT_FALSE(safe.contains("bytes"));
    EXPECT_EQ(safe["dataUrl"], "data:image/png;base64,AQID");
    // A nested map keeps its own data URL and still loses its bytes.
    EXPECT_EQ(safe["nested"][0].dump(), R"({"dataUrl":"data:image/gif;base64,AA=="})");
    EXPECT_EQ(jsonSafeValue(Json::binary({0xff})), "/w==");
    EXPECT_EQ(imageMimeType("jpg"), "image/jpeg");
    EXPECT_EQ(imageMimeType(".png"), "image/jpeg");
}

// A value counted as safe as it is must come back from jsonSafeValue unchanged; one with bytes
// anywhere must not be counted so.
TEST(CollectionRepositoryValuesTest, OnlyValuesTheSafeFormLeavesUnchangedCountAsSafeAsTheyAre) {
    const Json withBinary = Json{{"dataFields", Json{{"basic", Json{{"coverImage", Json{{"data", Json::binary({1})}}}}}}}};
    const Json withBytesKey = Json{{"copyRows", Json::array({Json{{"bytes", "text"}}})}};
    const Json deepList = Json{{"a", Json::array({Json::array({Json{{"bytes", nullptr}}})})}};
    const struct {
        Json value;
        bool asIs;
    } cases[] = {
        {Json{{"title", "Dune"}, {"copyRows", Json::array({Json{{"n", 1}}, nullptr, 2.5, true})}}, true},
        {Json::object(), true},
        {Json::array({"x", Json{{"dataUrl", "data:image/png;base64,AA=="}}}), true},
        {"text", true},
        {withBinary, false},
        {withBytesKey, false},
        {deepList, false},
        {Json::binary({7}), false},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(jsonSafeAsIs(entry.value), entry.asIs) << entry.value.dump();
        if (entry.asIs) EXPECT_EQ(jsonSafeValue(entry.value).dump(), entry.value.dump());
        if (!entry.asIs) EXPECT_NE(jsonSafeValue(entry.value), entry.value) << entry.value.dump();
    }
}

TEST(CollectionRepositoryValuesTest, MaterialTypeKeysAndCategoryValues) {
    EXPECT_EQ(materialTypeKeysParam({" book", "book", "", "map"}), "book,map");
    EXPECT_EQ(materialTypeKeysParam({}), "");
    EXPECT_EQ(collectionCategoryValue(Json{{"code", " "}, {"name", " Science "}}), "Science");
    EXPECT_EQ(collectionCategoryValue(" Art "), "Art");
    EXPECT_EQ(collectionCategoryValue(nullptr), "");
}

TEST(CollectionRepositoryValuesTest, TheValidationFailureNamesTheFieldAndTheRowOfAWholeToken) {
    struct Case {
        const char* message;
        std::vector<std::string> barcodes;
        std::optional<int> row;
    };
    const std::vector<Case> cases = {
        // "B-1" is part of "B-17" but not the identifier the message names.
        {"Barcode B-17 is already used.", {"B-1", "B-17"}, 1},
        {"Barcode B-17 is already used.", {"A-1", "B-17"}, 1},
        {"Barcode B-1 is already used.", {"B-17", "B-1"}, 1},
        // Without a whole token the first row the message contains still counts.
        {"Barcode XB-17Y is already used.", {"B-17"}, 0},
        {"Barcode C-9 is already used.", {"B-17"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto failure = copyValidationException(c.message, rowsWith("barcode", c.barcodes));
        EXPECT_EQ(failure.field, "barcode") << c.message;
        EXPECT_EQ(failure.rowIndex, c.row) << c.message;
    }
    const auto accession = copyValidationException("Accession ACC-2 exists in this library.",
                                                   rowsWith("accessionNumber", {"ACC-1", "ACC-2"}));
    EXPECT_EQ(accession.field, "accessionNumber");
    EXPECT_EQ(accession.rowIndex, 1);
    EXPECT_FALSE(copyValidationException("Server busy", Json::array()).field.has_value());
}

TEST(CollectionRepositoryValuesTest, CountsAndDiagnosticTexts) {
    EXPECT_EQ(readCount("42"), 42);
    EXPECT_EQ(readCount(Json(7)), 7);
    EXPECT_EQ(readCount("4x"), 0);
    EXPECT_EQ(readCountOr(nullptr, 10), 10);
    EXPECT_EQ(diagnosticText(std::string("  ")), "-");
    EXPECT_EQ(diagnosticText(std::string(81, 'a')), std::string(80, 'a') + "...");
    EXPECT_EQ(cleanIds({" a ", "", "a", "b"}, true), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(cleanIds({" a ", "", "a"}, false), (std::vector<std::string>{"a", "a"}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
