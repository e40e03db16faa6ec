#include <gtest/gtest.h>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/database/sqlite/modules/migration_remap/remap_values.h"
#include "core/utils/sha256_stream.h"
#include "core/domain/migration_remap/collection_field_recovery.h"
#include "core/domain/migration_remap/remap_comparison.h"

namespace shelvora::remap {
namespace {

std::string sha256(const std::string& text) {
    Sha256Stream digest;
    digest.update(text);
    return digest.hexDigest();
}

std::string codeOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const MigrationRemapException& error) {
        return error.code();
    }
    return "(none)";
}

TEST(RemapValues, HashesTheCanonicalCompactJson) {
    const Json first = Json::parse(R"({"b": 1, "a": {"d": [1, {"z": true, "y": null}], "c": "x"}})");
    const Json second = Json::parse(R"({"a": {"c": "x", "d": [1, {"y": null, "z": true}]}, "b": 1})");
    EXPECT_EQ(hash(first), hash(second));
    EXPECT_EQ(hash(first), sha256(R"({"a":{"c":"x","d":[1,{"y":null,"z":true}]},"b":1})"));
    EXPECT_EQ(hash(Json("abc")), sha256("\"abc\""));
    // List order counts; keys sort by UTF-16 code unit, so U+1F600 (a surrogate pair) sorts before U+FF21.
    EXPECT_NE(hash(Json::array({1, 2})), hash(Json::array({2, 1})));
    const Json keys = Json::parse("{\"\xEF\xBC\xA1\": 1, \"\xF0\x9F\x98\x80\": 2}");
    EXPECT_EQ(sorted(keys).begin().key(), "\xF0\x9F\x98\x80");
}

TEST(RemapValues, ValueMapsOfColumnsAndDataFieldPaths) {
    const Json row = {{"shelf_location", nullptr},
                      {"list", "[1, 2]"},
                      {"local_metadata_json", R"({"dataFields": {"basic": {"title": null, "isbn": "123"}, "other": 5}})"}};
    struct Case {
        std::string field;
        Json expected;
    };
    const std::vector<Case> cases = {
        {"shelf_location", present(nullptr)},
        {"barcode", absent()},
        {"local_metadata_json.dataFields.basic.title", present(nullptr)},
        {"local_metadata_json.dataFields.basic.isbn", present("123")},
        {"local_metadata_json.dataFields.basic", present(Json{{"title", nullptr}, {"isbn", "123"}})},
        {"local_metadata_json.dataFields.other.key", absent()},
        {"local_metadata_json.dataFields.publication.edition", absent()},
        {"list.0", absent()},  // a JSON list decodes as no map
        {"missing.key", absent()},
    };
    for (const auto& c : cases) EXPECT_EQ(valueOf(row, c.field), c.expected) << c.field;
    EXPECT_EQ(valueOf(Json{{"local_metadata_json", "[1]"}}, "local_metadata_json.dataFields.basic.title"), absent());
    EXPECT_THROW(valueOf(Json{{"local_metadata_json", "{broken"}}, "local_metadata_json.dataFields.basic.title"),
                 std::exception);
}

TEST(RemapValues, ComparisonIsStrictAboutKinds) {
    struct Case {
        Json a;
        Json b;
        bool same;
    };
    const std::vector<Case> cases = {
        {present(1), present("1"), false},
        {present(1), present(1.0), false},
        {present(1.5), present(1.5), true},
        {present(nullptr), present(nullptr), true},
        {present(nullptr), present(""), false},
        {present(false), present(0), false},
        {Json{{"present", false}, {"value", 1}}, Json{{"present", false}, {"value", 2}}, true},
        {Json{{"present", "true"}, {"value", 1}}, absent(), true},  // "present" must be exactly true
        {present(1), absent(), false},
        {present(Json{{"a", 1}, {"b", Json::array({1, 2})}}), present(Json{{"b", Json::array({1, 2})}, {"a", 1}}), true},
        {present(Json{{"a", 1}}), present(Json{{"a", 1}, {"b", 2}}), false},
        {present(Json::array({1, 2})), present(Json::array({2, 1})), false},
        {present(Json::parse("18446744073709551615")), present(-1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(RemapComparison::same(c.a, c.b), c.same) << c.a.dump() << " " << c.b.dump();
    EXPECT_EQ(RemapComparison::checkCurrent(present("B"), "r2", present("A"), "r1", present("B")), "already_applied");
    EXPECT_EQ(RemapComparison::checkCurrent(present("A"), "r1", present("A"), "r1", present("B")), "ready");
    EXPECT_EQ(RemapComparison::checkCurrent(present("A"), "r2", present("A"), "r1", present("B")), "stale_preview");
}

TEST(RemapValues, TextChecksLengthNulAndBlank) {
    EXPECT_EQ(text(Json("  org  ")), "org");
    EXPECT_EQ(text(Json(12)), "12");
    EXPECT_EQ(text(Json(std::string(250, 'x'))), std::string(250, 'x'));
    // 250 characters of Bengali script: three bytes each, still within the limit.
    std::string bengali;
    for (int i = 0; i < 250; ++i) bengali += "\xE0\xA6\x95";
    EXPECT_EQ(text(Json(bengali)), bengali);
    for (const Json& bad : {Json(std::string(251, 'x')), Json(std::string("a\0b", 3)), Json("   "), Json()}) {
        EXPECT_EQ(codeOf([&] { text(bad); }), "remap_invalid_request") << bad.dump();
    }
    EXPECT_EQ(text(Json(), 250, false), "");
    EXPECT_EQ(integer(Json("42"), -1), 42);
    EXPECT_EQ(integer(Json("4x"), -1), -1);
    EXPECT_EQ(integer(Json(2.5), -1), -1);
    EXPECT_EQ(integer(Json("99999999999999999999"), 7), 7);
    EXPECT_EQ(alias("  AB\t  12 "), "ab 12");
    EXPECT_EQ(alias(" NuLL "), "");
}

TEST(RemapValues, AllowListAnswer) {
    const Json answer = allowlistAnswer();
    EXPECT_EQ(answer.size(), 22u);
    EXPECT_EQ(answer["member_type_fields"], Json::array());
    const Json& holdings = answer["library_catalogs"];
    ASSERT_EQ(holdings.size(), 24u);
    EXPECT_EQ(holdings[0], "material_type_key");
    EXPECT_EQ(holdings[1], "local_metadata_json.dataFields.basic.title");
    EXPECT_EQ(holdings[23], "local_metadata_json.dataFields.category.category");
    EXPECT_TRUE(isAllowed("copies", "shelf_location"));
    EXPECT_FALSE(isAllowed("copies", "barcode"));
    EXPECT_FALSE(isAllowed("library_catalogs", "local_metadata_json"));
    EXPECT_FALSE(isAllowed("library_catalogs", "local_metadata_json.dataFields.basic.price"));
    EXPECT_FALSE(isAllowed("library_catalogs", "local_metadata_json.dataFields.basic.title.more"));
    EXPECT_FALSE(isAllowed("catalogs", "local_metadata_json.dataFields.basic.title"));
}

TEST(RemapValues, DateRules) {
    struct Case {
        Json value;
        bool valid;
    };
    const std::vector<Case> cases = {
        {nullptr, true},
        {"2024-02-29", true},
        {"2023-02-29", false},
        {"2024-02-30", false},
        {"2024-13-01", false},
        {"2024-01-05T10:30:00Z", true},
        {"2024-01-05 10:30", true},
        {"2024-01-05T1030", true},
        {"2024-01-05T10:30:00.123+05:30", true},
        {"2024-01-05T10:30:00,5-0800", true},
        {"2024-01-05T10", true},
        {"2024-01-05T", false},
        {"2024-01-05X", false},
        {"2024-1-05", false},
        {"05-01-2024", false},
        {"", false},
        {20240105, false},
        {"2024-01-05T10:30:00Zjunk", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidDate(c.value), c.valid) << c.value.dump();
    for (const char* field : {"due_at", "membership_expiry_date", "start_date", "due_before",
                              "local_metadata_json.dataFields.publication.publicationDate"}) {
        EXPECT_TRUE(isDateField(field)) << field;
    }
    EXPECT_FALSE(isDateField("shelf_location"));
}

TEST(RemapValues, CollectionFieldRecoveryRules) {
    const std::string title = "local_metadata_json.dataFields.basic.title";
    const std::string pages = "local_metadata_json.dataFields.basic.numberOfPages";
    struct Case {
        std::string field;
        Json proposed;
        Json current;
        std::optional<Json> baseline;
        std::optional<Json> canonical;
        std::optional<std::string> reason;
    };
    const std::vector<Case> cases = {
        {title, present("Gitanjali"), absent(), std::nullopt, std::nullopt, std::nullopt},
        {title, present(" Gitanjali "), absent(), std::nullopt, present("Gitanjali"), std::nullopt},
        {title, present("Gitanjali"), absent(), std::nullopt, present("Gitanjali: Song Offerings"), "post_migration_edit"},
        {title, present("Gitanjali"), present(""), std::nullopt, std::nullopt, "post_migration_edit"},
        {title, present("Gitanjali"), absent(), present("Old"), std::nullopt, "post_migration_edit"},
        {title, present("   "), absent(), std::nullopt, std::nullopt, "unmapped_field"},
        {title, present(nullptr), absent(), std::nullopt, std::nullopt, "unmapped_field"},
        {pages, present(350), absent(), std::nullopt, std::nullopt, std::nullopt},
        {pages, present("100000"), absent(), std::nullopt, std::nullopt, std::nullopt},
        {pages, present(0), absent(), std::nullopt, std::nullopt, "invalid_number"},
        {pages, present(100001), absent(), std::nullopt, std::nullopt, "invalid_number"},
        {pages, present("many"), absent(), std::nullopt, std::nullopt, "invalid_number"},
        {"material_type_key", present("book"), absent(), std::nullopt, std::nullopt, "protected_field"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CollectionFieldRecovery::blockedReason(c.baseline, c.canonical, c.current, c.field, c.proposed,
                                                         "library_catalogs"),
                  c.reason)
            << c.field << " " << c.proposed.dump();
    }
    const Json projected = CollectionFieldRecovery::project(
        {{"target_table", "library_catalogs"},
         {"source_values", {{"material_type_key", "book"}, {title, "T"}}},
         {"source_fields", {{"material_type_key", "type"}, {title, "title"}}}});
    EXPECT_EQ(projected["recover_collection_fields"], true);
    EXPECT_EQ(projected["source_values"], Json({{title, "T"}}));
    EXPECT_EQ(projected["source_fields"], Json({{title, "title"}}));
}

}  // namespace
}  // namespace shelvora::remap
