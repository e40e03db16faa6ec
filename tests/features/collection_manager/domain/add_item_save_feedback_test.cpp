#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/localization/app_localizations.h"
#include "features/collection_manager/domain/add_item_save_feedback.h"
#include "features/collection_manager/domain/copies_dialog_texts.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

const AppLocalizations& feedbackEnglish() { return lookupAppLocalizations("en"); }

// A form with a configured title label and two copy fields.
EntrySections feedbackSections() {
    EntrySections sections;
    sections.sections.push_back({"basic", {Json{{"key", "title"}, {"label", "Title"}}}});
    sections.standardCopyFields = {Json{{"key", "barcode"}, {"label", "Barcode"}},
                                   Json{{"key", "accessionNumber"}, {"label", "Accession Number"}}};
    return sections;
}

}  // namespace

// What a refused save tells the fields: lines per named field, technical texts replaced, the
// first located field focused; a refusal naming nothing gives no feedback.
TEST(AddItemSaveFeedback, RefusalsBecomeFieldMessagesAndAFocus) {
    const EntrySections sections = feedbackSections();
    // "constraint failed" on the barcode of row index 2.
    AddItemRefusal barcode{"UNIQUE constraint failed: copy_identifiers.value", 2, "barcode", {}};
    auto feedback = addItemValidationFeedback(barcode, sections, feedbackEnglish());
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->message,
              "Fix the following field: Copy # 3 - Barcode / QR Code: Check the highlighted copy fields and save again.");
    EXPECT_EQ(feedback->fieldIssues, (std::map<std::string, std::string>{
                                         {"2.barcode", "Check the highlighted copy fields and save again."}}));
    EXPECT_EQ(feedback->focusTarget, std::optional<std::string>("copy-row:2:barcode"));

    // A technical accession message names the accession in use; field errors win over the
    // identifier field, and a data field comes with its own focus.
    AddItemRefusal errors{"refused", std::nullopt, std::nullopt,
                          {{"copyRows.0.accessionNumber", {"  ", "SQLSTATE[23000] duplicate"}},
                           {"dataFields.basic.title", {"Too long."}},
                           {"libraryIds.0", {"Unknown library."}},
                           {"copyRows.1", {"Row refused."}}}};
    feedback = addItemValidationFeedback(errors, sections, feedbackEnglish());
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->message,
              "Fix the following field: Copy # 1 - Accession Number: This accession number is already in use in this "
              "library. Enter a different accession number.; Copy # 2 - copy: Row refused.; Title: Too long.; Library: "
              "Unknown library.");
    EXPECT_EQ(feedback->fieldIssues.size(), 2u);
    EXPECT_EQ(feedback->fieldIssues.at("dataFields.basic.title"), "Too long.");
    EXPECT_EQ(feedback->focusTarget, std::optional<std::string>("copy-row:0:accessionNumber"));

    // An accession failure without field errors or identifier field, and blank messages only.
    EXPECT_FALSE(addItemValidationFeedback({"Accession number already exists.", 0, std::nullopt, {}}, sections,
                                           feedbackEnglish()));
    EXPECT_FALSE(addItemValidationFeedback({"x", std::nullopt, std::nullopt, {{"copyRows.0.barcode", {"", "  "}}}},
                                           sections, feedbackEnglish()));
    // Without a row the identifier field's refusal is the first row's.
    feedback = addItemValidationFeedback({"Barcode in use.", std::nullopt, "barcode", {}}, sections, feedbackEnglish());
    ASSERT_TRUE(feedback);
    EXPECT_EQ(feedback->focusTarget, std::optional<std::string>("copy-row:0:barcode"));
}

TEST(AddItemSaveFeedback, RepeatedIdentifiersAmongCopyRows) {
    const CopiesDialogTexts& texts = copiesDialogTexts(feedbackEnglish());
    // Each identifier on its own: an accession number equal to a barcode is no repeat.
    EXPECT_FALSE(repeatedCopyIdentifier(Json::parse(R"([{"accessionNumber": "A1", "barcode": "B1"},
        {"accessionNumber": "B1", "barcode": "A1"}, "junk", {}])"), texts));
    const auto repeated = repeatedCopyIdentifier(Json::parse(R"([{"barcode": "X-1", "rfidUid": "R"},
        {"barcode": "b2", "rfidUid": " r "}, {"barcode": " x-1 "}])"), texts);
    ASSERT_TRUE(repeated);
    EXPECT_EQ(repeated->row, 2u);
    EXPECT_EQ(repeated->key, "barcode");
    EXPECT_EQ(repeated->message, "Barcode / QR Code x-1 is already used in another copy row.");
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
