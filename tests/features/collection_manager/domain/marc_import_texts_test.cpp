#include "features/collection_manager/domain/marc_import_texts.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

const AppLocalizations& english() { return lookupAppLocalizations("en"); }

}  // namespace

TEST(MarcImportTextsTest, IssuesAreReadByCodeThenByPatternAndAnythingElseGetsTheGeneralAdvice) {
    const std::vector<std::pair<Json, std::string_view>> cases = {
        {Json("marc_invalid_isbn"), "The ISBN is invalid. Check it against the source before importing."},
        {Json{{"code", "marc_title_missing"}, {"field", "title"}},
         "The record has no usable title. Correct field 245 before importing."},
        {Json("marc_xml_entities_forbidden"),
         "External XML entities are not allowed. Export a self-contained MARCXML file."},
        {Json("marc8_unknown_escape"), "The character encoding is invalid or unsupported. Re-export the source record."},
        {Json("marc_invalid_utf8"), "The character encoding is invalid or unsupported. Re-export the source record."},
        {Json("marc_invalid_leader"), "The MARC structure is invalid. Correct or re-export this record."},
        {Json("marc_missing_record_terminator"), "The MARC structure is invalid. Correct or re-export this record."},
        {Json("marc_unsupported_entry_kind"), "The MARC structure is invalid. Correct or re-export this record."},
        {Json("marc_unsupported_record_type"), "This record type is not supported by bibliographic import."},
        {Json("Bad state: Selected library is not available in local data."),
         "Review the source record and its MARC details before importing."},
        {Json(nullptr), "Review the source record and its MARC details before importing."},
    };
    for (const auto& [issue, text] : cases) EXPECT_EQ(marcIssueText(english(), issue), text) << issue.dump();
}

TEST(MarcImportTextsTest, StatusesAndPhasesHaveTheirLabelsInEveryLanguage) {
    EXPECT_EQ(marcStatusText(english(), "partial_duplicate"), "Partly duplicated");
    EXPECT_EQ(marcStatusText(english(), "cancelled"), "Stopped");
    EXPECT_EQ(marcStatusText(english(), "pending"), "Ready for import");
    EXPECT_EQ(marcStatusText(english(), "anything"), "Ready for import");
    EXPECT_EQ(marcPhaseText(english(), "cancelled"), "Import stopped. Records already imported remain available.");
    EXPECT_TRUE(marcPhaseText(english(), "").empty());
    EXPECT_TRUE(marcPhaseText(english(), "ready").empty());
    for (const char* language : {"bn", "ar"}) {
        const AppLocalizations& localizations = lookupAppLocalizations(language);
        EXPECT_NE(marcStatusText(localizations, "imported"), marcStatusText(english(), "imported")) << language;
        EXPECT_FALSE(marcIssueText(localizations, Json("marc_link_preserved")).empty()) << language;
        EXPECT_NE(marcImportTexts(localizations).title, marcImportTextsEnglish().title) << language;
    }
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
