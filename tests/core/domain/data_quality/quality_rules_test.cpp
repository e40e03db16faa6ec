#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/database/sqlite/sqlite_connection.h"
#include "core/errors/errors.h"
#include "core/localization/app_language.h"
#include "core/domain/data_quality/quality_diagnostic_cause.h"
#include "features/data_quality/domain/quality_page_rules.h"
#include "core/domain/data_quality/quality_rules.h"
#include "features/data_quality/domain/quality_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// "category/rule" of every spec, in order.
std::vector<std::string> rulesOf(const std::vector<Json>& specs) {
    std::vector<std::string> rules;
    for (const auto& spec : specs) rules.push_back(spec["category"].get<std::string>() + "/" + spec["rule"].get<std::string>());
    return rules;
}

const Json* specOf(const std::vector<Json>& specs, const std::string& rule) {
    for (const auto& spec : specs) {
        if (spec["rule"] == rule) return &spec;
    }
    return nullptr;
}

Json member(const std::string& id, Json values) {
    Json row = {{"id", id}, {"full_name", nullptr}, {"email", nullptr}, {"phone_identity", nullptr},
                {"library_card_number", nullptr}, {"library_id", "L1"}};
    for (const auto& [key, value] : values.items()) row[key] = value;
    return row;
}

Json catalog(const std::string& id, Json values) {
    Json row = {{"id", id}, {"library_id", "L1"}, {"catalog_id", "cat-" + id}, {"material_type_key", "book"},
                {"local_metadata_json", nullptr}, {"tenant_metadata", nullptr}, {"primary_title", nullptr},
                {"publisher_name", nullptr}, {"isbn_10", nullptr}, {"isbn_13", nullptr}, {"cover_url", "cover.jpg"}};
    for (const auto& [key, value] : values.items()) row[key] = value;
    return row;
}

std::string basic(const Json& fields) { return Json{{"dataFields", {{"basic", fields}}}}.dump(); }

TEST(QualityRules, AMemberWithOnlyACardNumberYieldsOneConfirmedIdConflict) {
    const auto specs = qualityFindingSpecs("members", member("m1", {{"library_card_number", "C-7"}, {"email", "  "}}));
    ASSERT_EQ(rulesOf(specs), std::vector<std::string>{"duplicate_members/member_id_conflict"});
    const Json& spec = specs[0];
    EXPECT_EQ(spec["confidence"], "confirmed");
    EXPECT_EQ(spec["severity"], "error");
    EXPECT_EQ(spec["minimum_count"], 2);
    EXPECT_EQ(spec["require_variants"], false);
    EXPECT_EQ(spec["key_hash"], qualityHash("c-7"));
    EXPECT_EQ(spec["entity_key"], "m1");
    EXPECT_EQ(spec["entity"], (Json{{"type", "member"}, {"id", "m1"}, {"libraryId", "L1"}, {"label", ""}, {"identifier", "C-7"}}));
    EXPECT_EQ(Json::parse(spec["evidence_json"].get<std::string>()),
              (Json{{"field", "library_card_number"}, {"value", "C-7"}, {"comparisonValue", "c-7"}}));
    std::vector<std::string> keys;
    for (const auto& [key, value] : spec.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"category", "rule", "key_hash", "confidence", "severity", "minimum_count",
                                              "require_variants", "first_variant_hash", "evidence_json", "entity_key",
                                              "entity"}));
}

TEST(QualityRules, NamesDifferingInCaseOrSpacingShareKeysButNotVariantHashes) {
    const auto first = qualityFindingSpecs("members", member("m1", {{"full_name", "Anna  Karim"}, {"email", "A@x.org"}}));
    const auto second = qualityFindingSpecs("members", member("m2", {{"full_name", "anna\u00a0karim\u3000"}}));
    EXPECT_EQ(rulesOf(first), (std::vector<std::string>{"duplicate_members/member_email_match",
                                                        "duplicate_members/member_name_match",
                                                        "inconsistent_names/member_name_variants"}));
    for (const char* rule : {"member_name_match", "member_name_variants"}) {
        const Json* a = specOf(first, rule);
        const Json* b = specOf(second, rule);
        ASSERT_TRUE(a && b) << rule;
        EXPECT_EQ((*a)["key_hash"], (*b)["key_hash"]) << rule;
        EXPECT_NE((*a)["first_variant_hash"], (*b)["first_variant_hash"]) << rule;
        EXPECT_EQ((*a)["confidence"], "candidate");
        EXPECT_EQ((*a)["severity"], "warning");
    }
    EXPECT_EQ((*specOf(first, "member_name_variants"))["require_variants"], true);
}

TEST(QualityRules, ComparisonCollapsesEveryWhiteSpaceAndLowerCasesAnyScript) {
    EXPECT_EQ(qualityComparison("\t ÀNNA\u0085\u2028Çelik\ufeff "), "ànna çelik");
    EXPECT_EQ(qualityComparison("ΣΟΦΙΑ"), "σοφια");
    EXPECT_EQ(qualityComparison(" \u200a "), "");
}

TEST(QualityRules, IsbnAndIssnChecks) {
    struct Case {
        const char* text;
        std::optional<std::string> isbn;
    };
    const std::vector<Case> isbns = {
        {"0-306-40615-2", "9780306406157"},
        {"978-0-306-40615-7", "9780306406157"},
        {"0 8044 2957 x", "9780804429573"},
        {"0-306-40615-3", std::nullopt},
        {"9771234567898", std::nullopt},   // valid EAN-13, not a book prefix
        {"979-10-90636-07-1", "9791090636071"},
        {"978030640615", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : isbns) EXPECT_EQ(qualityIsbn(c.text), c.isbn) << c.text;

    EXPECT_TRUE(qualityValidIssn("0317-8471"));
    EXPECT_TRUE(qualityValidIssn("2434-561x"));
    EXPECT_FALSE(qualityValidIssn("0317-8472"));
    EXPECT_FALSE(qualityValidIssn("317-8471"));
}

TEST(QualityRules, CatalogIdentifiersShareOneKeyOrAreInvalidPerRecord) {
    const auto both = qualityFindingSpecs(
        "catalog", catalog("lc1", {{"primary_title", "Atlas"}, {"isbn_10", "0-306-40615-2"}, {"isbn_13", "978-0-306-40615-7"}}));
    EXPECT_EQ(rulesOf(both), (std::vector<std::string>{"duplicate_bibliography/catalog_title_match",
                                                       "duplicate_bibliography/catalog_isbn_match",
                                                       "duplicate_bibliography/catalog_isbn_match"}));
    // Same key and the same record key: the store counts the record once.
    EXPECT_EQ(both[1]["key_hash"], both[2]["key_hash"]);
    EXPECT_EQ(both[1]["entity_key"], "cat-lc1");
    EXPECT_EQ(both[0]["entity"]["identifier"], "978-0-306-40615-7");

    const auto invalid = qualityFindingSpecs(
        "catalog", catalog("lc2", {{"isbn_10", "0-306-40615-3"}, {"isbn_13", "9771234567898"},
                                   {"local_metadata_json", basic({{"issn", "0317-8472"}})}}));
    ASSERT_EQ(rulesOf(invalid), (std::vector<std::string>{"invalid_identifiers/invalid_isbn",
                                                          "invalid_identifiers/invalid_isbn",
                                                          "invalid_identifiers/invalid_issn"}));
    EXPECT_EQ(invalid[0]["key_hash"], qualityHash("lc2:isbn10"));
    EXPECT_EQ(invalid[1]["key_hash"], qualityHash("lc2:isbn13"));
    EXPECT_EQ(invalid[2]["key_hash"], qualityHash("lc2:issn"));
    EXPECT_EQ(invalid[0]["entity_key"], "lc2");
    EXPECT_EQ(invalid[0]["severity"], "error");

    const auto valid = qualityFindingSpecs("catalog", catalog("lc3", {{"local_metadata_json", basic({{"issn", "2434-561x"}})}}));
    EXPECT_TRUE(valid.empty());
}

TEST(QualityRules, TheLibraryRecordsBasicFieldsWinAndTheFirstPresentCoverKeyDecides) {
    struct Case {
        const char* name;
        Json local;
        Json coverUrl;
        bool missing;
    };
    const std::vector<Case> cases = {
        {"null cover key hides a later path", {{"coverImage", nullptr}, {"itemImage", "item.jpg"}}, nullptr, true},
        {"null cover key falls back to cover_url", {{"coverImage", nullptr}, {"itemImage", "item.jpg"}}, "c.jpg", false},
        {"first non-null entry of a map decides", {{"coverImage", {{"localPath", ""}, {"url", "u.jpg"}}}}, " ", true},
        {"a map path counts", {{"primaryImage", {{"localPath", nullptr}, {"storagePath", " s.jpg "}}}}, nullptr, false},
        {"a number is no cover", {{"image", 5}}, nullptr, true},
        {"no key, no url", Json::object(), "  ", true},
    };
    for (const auto& c : cases) {
        const auto specs = qualityFindingSpecs("catalog", catalog("lc", {{"local_metadata_json", basic(c.local)}, {"cover_url", c.coverUrl}}));
        EXPECT_EQ(specOf(specs, "missing_cover") != nullptr, c.missing) << c.name;
    }
    const auto cover = qualityFindingSpecs("catalog", catalog("lc", {{"cover_url", nullptr}}));
    ASSERT_NE(specOf(cover, "missing_cover"), nullptr);
    EXPECT_EQ((*specOf(cover, "missing_cover"))["severity"], "warning");
    EXPECT_EQ((*specOf(cover, "missing_cover"))["confidence"], "confirmed");

    // Organization-level title and publisher, the library's title over it; an empty title does not fall back.
    const auto layered = qualityFindingSpecs(
        "catalog", catalog("lc", {{"tenant_metadata", basic({{"title", "Org title"}, {"publisher", "Org Press"}})},
                                  {"local_metadata_json", basic({{"title", "Local title"}})},
                                  {"primary_title", "Row title"}}));
    EXPECT_EQ(Json::parse((*specOf(layered, "catalog_title_match"))["evidence_json"].get<std::string>())["value"], "Local title");
    EXPECT_EQ(Json::parse((*specOf(layered, "publisher_name_variants"))["evidence_json"].get<std::string>())["value"], "Org Press");
    const auto empty = qualityFindingSpecs("catalog", catalog("lc", {{"local_metadata_json", basic({{"title", ""}})},
                                                                     {"primary_title", "Row title"}}));
    EXPECT_EQ(specOf(empty, "catalog_title_match"), nullptr);
}

TEST(QualityRules, MalformedMetadataReadsAsAnEmptyObject) {
    for (const char* metadata : {"{not json", "[1, 2]", "\"text\""}) {
        std::vector<Json> specs;
        EXPECT_NO_THROW(specs = qualityFindingSpecs("catalog", catalog("lc", {{"local_metadata_json", metadata},
                                                                               {"primary_title", "Atlas"}})))
            << metadata;
        EXPECT_EQ(rulesOf(specs), std::vector<std::string>{"duplicate_bibliography/catalog_title_match"}) << metadata;
    }
    EXPECT_EQ(qualityMap(Json("{\"a\":1}")), (Json{{"a", 1}}));
    EXPECT_EQ(qualityMap(Json(3)), Json::object());
}

TEST(QualityRules, CopiesLinkedElsewhereOrToAMissingRecordAreUnlinked) {
    auto copy = [](Json values) {
        Json row = {{"id", "cp1"}, {"tenant_id", "org"}, {"library_id", "L1"}, {"accession_number", "A-1"},
                    {"parent_id", "lc1"}, {"parent_tenant", "org"}, {"parent_library", "L1"}, {"catalog_id", "cat1"}};
        for (const auto& [key, value] : values.items()) row[key] = value;
        return qualityFindingSpecs("copies", row);
    };
    EXPECT_TRUE(copy(Json::object()).empty());
    EXPECT_EQ(rulesOf(copy({{"parent_library", "L2"}})), std::vector<std::string>{"unlinked_copies/copy_library_mismatch"});
    EXPECT_EQ(rulesOf(copy({{"parent_tenant", "other"}})), std::vector<std::string>{"unlinked_copies/copy_library_mismatch"});
    EXPECT_EQ(rulesOf(copy({{"catalog_id", nullptr}})), std::vector<std::string>{"unlinked_copies/copy_catalog_missing"});
    const auto orphan = copy({{"parent_id", nullptr}, {"parent_tenant", nullptr}, {"parent_library", nullptr}});
    ASSERT_EQ(rulesOf(orphan), std::vector<std::string>{"unlinked_copies/copy_parent_missing"});
    EXPECT_EQ(orphan[0]["entity"], (Json{{"type", "copy"}, {"id", "cp1"}, {"libraryId", "L1"}, {"label", "A-1"}, {"identifier", "A-1"}}));
    EXPECT_TRUE(qualityFindingSpecs("loans", Json::object()).empty());
}

TEST(QualityDiagnosticCause, CutsStatementsAndQuotedValues) {
    const auto sql = sqlite::SqliteError(19, 2067, "UNIQUE constraint failed: members.email Causing statement: INSERT INTO x VALUES('a@b')");
    EXPECT_EQ(qualityDiagnosticCause(sql), "SqliteError: UNIQUE constraint failed: members.email ");
    EXPECT_EQ(qualityDiagnosticCause(StateError("Member \"Anna\" has 'open' loans, parameters: [1]")),
              "StateError: Member [value] has [value] loans, ");
    EXPECT_EQ(qualityDiagnosticCause(std::runtime_error("line one\nline two sql 'x'")), "Error: line one");
    EXPECT_EQ(qualityDiagnosticCause(std::invalid_argument("it's open")), "ArgumentError: it's open");
    const std::string cut = qualityDiagnosticCause(FormatError(std::string(1000, 'e')));
    EXPECT_EQ(cut, "FormatError: " + std::string(400, 'e'));
    EXPECT_EQ(qualityDiagnosticCause(std::make_exception_ptr(std::runtime_error("Args [1] ARGUMENTS: x"))), "Error: Args [1] ");
    EXPECT_EQ(qualityDiagnosticCause(std::exception_ptr()), "Error: ");
}

TEST(QualityTexts, KnownKeysInEveryLanguageAndReviewOtherwise) {
    EXPECT_EQ(qualityCategoryText(AppLanguage::English, "missing_covers"), "Missing covers");
    EXPECT_EQ(qualityRuleText(AppLanguage::English, "copy_library_mismatch"), "Copy library mismatch");
    EXPECT_EQ(qualityRuleText(AppLanguage::English, "catalog_isbn_match"), "Matching ISBNs");
    EXPECT_EQ(qualityStatusText(AppLanguage::English, "cancelled"), "Checks stopped. Results may be incomplete.");
    for (const auto language : {AppLanguage::English, AppLanguage::Bengali, AppLanguage::Arabic}) {
        const std::string review = qualityCategoryText(language, "covers");
        EXPECT_EQ(qualityRuleText(language, "nope"), review);
        EXPECT_EQ(qualityGuidanceText(language, "nope"), review);
        EXPECT_EQ(qualityStatusText(language, "paused"), review);
        for (const auto category : kQualityCategories) {
            EXPECT_NE(qualityCategoryText(language, category), review);
            EXPECT_NE(qualityGuidanceText(language, category), review);
        }
    }
    EXPECT_EQ(qualityCategoryText(AppLanguage::English, "covers"), "Review");
}

TEST(QualityPageRules, PagerLabelsAndRecordActions) {
    for (const auto& [total, pages] : std::vector<std::pair<long long, long long>>{
             {0, 1}, {25, 1}, {26, 2}, {60, 3}, {-5, 1}, {1000000000LL, 1000000}}) {
        EXPECT_EQ(QualityPager::pages(total), pages) << total;
    }
    EXPECT_FALSE(QualityPager::nextEnabled(3, 60, false));
    EXPECT_TRUE(QualityPager::nextEnabled(2, 60, false));
    EXPECT_FALSE(QualityPager::nextEnabled(2, 60, true));
    EXPECT_FALSE(QualityPager::previousEnabled(1, false));

    const Json summary = Json::array({{{"category", "missing_covers"}, {"total", 7}}});
    EXPECT_EQ(qualityCategoryLabel(AppLanguage::English, "missing_covers", &summary), "Missing covers (7)");
    EXPECT_EQ(qualityCategoryLabel(AppLanguage::English, "unlinked_copies", &summary), "Unlinked copies (0)");
    EXPECT_EQ(qualityCategoryLabel(AppLanguage::English, "unlinked_copies", nullptr), "Unlinked copies");

    EXPECT_EQ(qualityProgress(Json{{"processed", 5}, {"total", 0}}), std::nullopt);
    EXPECT_EQ(qualityProgress(Json{{"processed", 150}, {"total", 100}}), 1.0);

    EXPECT_TRUE(qualityRecordActions(AppLanguage::English, Json{{"type", "copy"}, {"allowedActions", {"review", "edit"}}}).empty());
    const auto member = qualityRecordActions(AppLanguage::English, Json{{"type", "member"}, {"allowedActions", {"review"}}});
    ASSERT_EQ(member.size(), 1u);
    EXPECT_EQ(member[0].label, "Open record");
    EXPECT_FALSE(member[0].edit);
    EXPECT_EQ(qualityRecordLabel(AppLanguage::English, Json{{"label", ""}}), "Unnamed record");

    QualityScopeInputs inputs{"u1", "local", "org", "L1", true, true, false, true};
    const std::string before = qualityScopeSignature(inputs);
    inputs.collectionsUpdate = false;
    EXPECT_NE(qualityScopeSignature(inputs), before);
    EXPECT_EQ(before, "u1|local|org|L1|1|1|0|1");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
