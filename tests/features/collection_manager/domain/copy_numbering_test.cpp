#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/copy_numbering.h"
#include "features/collection_manager/domain/entry_numbering_settings.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

EntryAccessionSettings workedExample() {
    return EntryAccessionSettings{}.copyWith({.autoGenerate = true,
                                              .startingNumber = 7,
                                              .totalDigits = 4,
                                              .prefix = "LIB",
                                              .useCategoryCode = true,
                                              .categoryCodeCharacters = 3,
                                              .separator = "-"});
}

}  // namespace

TEST(CopyNumberingTest, AccessionWorkedExamples) {
    const EntryAccessionSettings base = workedExample();
    struct Case {
        const char* name;
        EntryAccessionSettings settings;
        long long offset;
        const char* category;
        const char* expected;
    };
    const Case cases[] = {
        {"first", base, 0, "Science Fiction", "LIB-SCI-0007"},
        {"second", base, 1, "Science Fiction", "LIB-SCI-0008"},
        {"no category code", base.copyWith({.useCategoryCode = false}), 0, "Science Fiction", "LIB-0007"},
        {"empty separator", base.copyWith({.separator = ""}), 0, "Science Fiction", "LIBSCI0007"},
        {"spaced separator", base.copyWith({.separator = " / "}), 0, "Science Fiction", "LIB / SCI / 0007"},
        {"longer than digits", base.copyWith({.startingNumber = 12345}), 0, "Science Fiction", "LIB-SCI-12345"},
        {"blank prefix, empty category", base.copyWith({.prefix = "  "}), 0, "", "0007"},
        {"non-Latin category", base, 0, "বিজ্ঞান", "LIB-0007"},
        {"postfix trimmed", base.copyWith({.postfix = " X "}), 0, "sci", "LIB-SCI-0007-X"},
        {"manual", base.copyWith({.autoGenerate = false}), 0, "Science Fiction", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(buildAccessionNumber(c.settings, c.offset, c.category), c.expected) << c.name;
    }
    EXPECT_EQ(accessionCategoryCode("a-b c!d9", 9), "ABCD");
    EXPECT_EQ(accessionCategoryCode("ab", 4), "AB");
}

TEST(CopyNumberingTest, BarcodeWorkedExamples) {
    const auto sequence = EntryBarcodeSettings{}.copyWith(
        {.autoGenerate = true, .source = "sequence", .startingNumber = 42, .totalDigits = 6, .prefix = "BC"});
    EXPECT_EQ(buildBarcodeNumber(sequence, 2), "BC-000044");
    EXPECT_EQ(buildBarcodeNumber(sequence), "BC-000042");
    // The builder itself ignores the generation flag; its callers decide.
    EXPECT_EQ(buildBarcodeNumber(sequence.copyWith({.autoGenerate = false, .separator = "  "})), "BC-000042");
}

TEST(CopyNumberingTest, ReadingAccessionMaps) {
    EXPECT_EQ(EntryAccessionSettings::fromMap(Json::object()), EntryAccessionSettings{});
    EXPECT_TRUE(EntryAccessionSettings::fromMap(Json{{"mode", " AUTO "}}).autoGenerate);
    EXPECT_FALSE(EntryAccessionSettings::fromMap(Json{{"mode", "manual"}, {"autoGenerate", true}}).autoGenerate);
    EXPECT_TRUE(EntryAccessionSettings::fromMap(Json{{"mode", "weird"}, {"autoGenerate", true}}).autoGenerate);
    struct NumberCase {
        Json value;
        long long starting;
    };
    const NumberCase numbers[] = {{0, 1},   {-5, 1},   {"x1", 1},  {1'500'000'000LL, 999'999'999},
                                  {12.9, 12}, {"25", 25}, {nullptr, 1}, {"1,500", 1}};
    for (const auto& c : numbers) {
        EXPECT_EQ(EntryAccessionSettings::fromMap(Json{{"startingNumber", c.value}}).startingNumber, c.starting)
            << c.value.dump();
    }
    EXPECT_EQ(EntryAccessionSettings::fromMap(Json{{"totalDigits", 20}}).totalDigits, 12);
    EXPECT_TRUE(EntryAccessionSettings::fromMap(Json{{"useCategoryCode", "false"}}).useCategoryCode);
    EXPECT_FALSE(EntryAccessionSettings::fromMap(Json{{"useCategoryCode", false}}).useCategoryCode);
    EXPECT_EQ(EntryAccessionSettings::fromMap(Json{{"separator", ""}}).separator, "");
    EXPECT_EQ(EntryAccessionSettings::fromMap(Json{{"separator", " / "}}).separator, " / ");
    EXPECT_EQ(workedExample().toMap().dump(),
              R"({"mode":"auto","startingNumber":7,"totalDigits":4,"prefix":"LIB","postfix":"","useCategoryCode":true,"categoryCodeCharacters":3,"separator":"-"})");
}

TEST(CopyNumberingTest, ReadingBarcodeMaps) {
    EXPECT_FALSE(EntryBarcodeSettings::fromMap(Json{{"mode", " AUTO "}}).autoGenerate);
    EXPECT_FALSE(EntryBarcodeSettings::fromMap(Json{{"mode", "Auto"}}).autoGenerate);
    EXPECT_TRUE(EntryBarcodeSettings::fromMap(Json{{"mode", "auto"}}).autoGenerate);
    EXPECT_TRUE(EntryBarcodeSettings::fromMap(Json{{"mode", "manual"}, {"autoGenerate", true}}).autoGenerate);
    EXPECT_EQ(EntryBarcodeSettings::fromMap(Json{{"totalDigits", 20}}).totalDigits, 20);
    EXPECT_EQ(EntryBarcodeSettings::fromMap(Json{{"totalDigits", 30}}).totalDigits, 24);
    EXPECT_EQ(EntryBarcodeSettings::fromMap(Json{{"separator", "  "}}).separator, "-");
    EXPECT_EQ(EntryBarcodeSettings::fromMap(Json{{"separator", " / "}}).separator, "/");
    EXPECT_EQ(EntryBarcodeSettings::fromMap(Json{{"autoSource", "accession"}}).source, "accession");
    EXPECT_EQ(EntryBarcodeSettings::fromMap(Json{{"source", "Accession"}}).source, "sequence");
    EXPECT_EQ(EntryBarcodeSettings::fromMap(Json{{"source", "sequence"}, {"autoSource", "accession"}}).source,
              "sequence");
}

TEST(CopyNumberingTest, CopiesDialogCategorySource) {
    struct Case {
        const char* dataFields;
        const char* typeName;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"category": {"code": " ", "name": " Science "}})", "Book", "Science"},
        {R"({"category": "History"})", "Book", "History"},
        {R"({"category": {}})", " Book ", "Book"},
        {R"({"category": {"code": "", "other": "x"}})", "", "GEN"},
        {R"({})", "", "GEN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(copiesDialogCategorySource(Json::parse(c.dataFields), c.typeName), c.expected) << c.dataFields;
    }
}

TEST(CopyNumberingTest, ChangesComparisonAndTenantMode) {
    const EntryAccessionSettings base = workedExample();
    EXPECT_EQ(base.copyWith({.startingNumber = -3}).startingNumber, 1);
    EXPECT_EQ(base.copyWith({.totalDigits = 15}).totalDigits, 12);
    EXPECT_EQ(base.copyWith({.categoryCodeCharacters = 5}).categoryCodeCharacters, 4);
    EXPECT_EQ(base.copyWith({.prefix = " LIB "}).prefix, " LIB ");
    EXPECT_EQ(EntryBarcodeSettings{}.copyWith({.totalDigits = 30}).totalDigits, 24);

    EXPECT_TRUE(sameAccessionSettings(base, base.copyWith({.prefix = "LIB  ", .separator = " - "})));
    EXPECT_FALSE(sameAccessionSettings(base, base.copyWith({.separator = "/"})));
    EXPECT_FALSE(sameAccessionSettings(base, base.copyWith({.categoryCodeCharacters = 2})));

    const auto itemManual = base.copyWith({.autoGenerate = false});
    EXPECT_TRUE(withGlobalAccessionMode(itemManual, "auto").autoGenerate);
    EXPECT_FALSE(withGlobalAccessionMode(base, "manual").autoGenerate);
    EXPECT_FALSE(withGlobalAccessionMode(base, "AUTO").autoGenerate);
    EXPECT_EQ(withGlobalAccessionMode(base, "manual").prefix, "LIB");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
