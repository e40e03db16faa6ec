#include <gtest/gtest.h>

#include "core/localization/library_card_texts.h"
#include "features/library_cards/domain/card_binding_fields.h"
#include "core/domain/library_cards/card_element_labels.h"
#include "features/library_cards/domain/card_starters.h"
#include "core/domain/library_cards/preview_sample.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

CardTemplate namedTemplate(std::string id, std::string name) { return CardTemplate::userDefined(std::move(id), std::move(name)); }

std::vector<std::string> idsOf(const std::vector<CardTemplate>& templates) {
    std::vector<std::string> ids;
    for (const auto& cardTemplate : templates) ids.push_back(cardTemplate.id);
    return ids;
}

const std::vector<std::string> kStarterIds{"horizontal-id-card",   "vertical-id-card",    "badge-visitor-card",
                                           "temporary-card",       "membership-card",     "barcode-only-533x158",
                                           "barcode-only-400x200"};

TEST(CardStarters, SevenProtectedStartersInOrder) {
    const auto& starters = starterCardTemplates();
    EXPECT_EQ(idsOf(starters), kStarterIds);
    for (const auto& starter : starters) {
        SCOPED_TRACE(starter.id);
        EXPECT_TRUE(starter.isProtected);
        EXPECT_FALSE(starter.isPersisted);
        EXPECT_EQ(starter.backBackgroundColor, kCardWhite);
        EXPECT_EQ(starter.previewFields.size(), 12u);
    }
    EXPECT_EQ(starters[2].backElements.get(), starters[1].backElements.get());  // the badge uses the vertical back
    EXPECT_EQ(starters[3].elements->size(), starters[0].elements->size() + 1);
    EXPECT_EQ(starters[3].elements->back().id, "temporary-label");
    EXPECT_FALSE(starters[4].hasBack);
    EXPECT_EQ(starters[5].cardHeightCm, 1.58);
    EXPECT_TRUE(starters[0].backElements->back().showText);
    EXPECT_TRUE(starters[0].backElements->at(1).multiline);
}

// A starter prints the library's own name and address, an address it lacks as nothing, and the
// designer shows where they go.
TEST(CardStarters, OrganizationNameAndAddressComeFromTheOrganization) {
    const Json member{{"id", "m-1"}, {"name", "Anita Roy"}};
    const PreviewSample printed =
        PreviewSample::fromMember(member, {.name = "City Public Library", .address = "", .logoUrl = ""});
    const PreviewSample designed = PreviewSample::canonicalFallback(PreviewDataMode::Ideal, AppLanguage::Arabic);
    for (const auto& starter : starterCardTemplates()) {
        for (const auto& element : *starter.elements) {
            SCOPED_TRACE(starter.id + " " + element.id);
            if (element.id == "org-name") {
                EXPECT_EQ(resolvePreviewBinding(element.value, printed), "City Public Library");
                EXPECT_EQ(resolvePreviewBinding(element.value, designed),
                          libraryCardTexts(AppLanguage::Arabic).sampleOrganizationName);
            }
            if (element.id == "org-address") EXPECT_EQ(resolvePreviewBinding(element.value, printed), "");
        }
    }
}

TEST(CardStarters, MergeCases) {
    EXPECT_EQ(idsOf(mergeStarterTemplateFallback({})), kStarterIds);

    const auto ownOnly = mergeStarterTemplateFallback({namedTemplate("mine", "  horizontal id card "), namedTemplate("b", "B")});
    EXPECT_EQ(idsOf(ownOnly), (std::vector<std::string>{"mine", "b"}));

    const auto byId = mergeStarterTemplateFallback({namedTemplate("Vertical-ID-Card", "Mine")});
    EXPECT_EQ(idsOf(byId), (std::vector<std::string>{"Vertical-ID-Card"}));

    const auto duplicates = mergeStarterTemplateFallback(
        {namedTemplate("a", "Club"), namedTemplate("b", "CLUB"), namedTemplate("c", "Other"), namedTemplate("C ", "x"),
         namedTemplate("", ""), namedTemplate("", "")});
    std::vector<std::string> expected = kStarterIds;
    expected.insert(expected.end(), {"a", "c", "", ""});
    EXPECT_EQ(idsOf(duplicates), expected);
}

MemberTypeField typeField(std::string key, std::string label, long long order, bool enabled = true) {
    MemberTypeField field;
    field.fieldKey = std::move(key);
    field.label = std::move(label);
    field.displayOrder = order;
    field.enabled = enabled;
    return field;
}

TEST(CardDataFields, FixedFieldsThenMemberTypeFieldsByLabel) {
    MemberType students;
    students.fields = {typeField("roll_number", "Roll", 2), typeField("email", "School mail", 1),
                       typeField("guardian", "", 3), typeField("hidden", "Hidden", 0, false), typeField("", "No key", 0),
                       typeField("class", "class", 4)};
    MemberType staff;
    staff.fields = {typeField("roll_number", "Staff roll", 0), typeField("desk", "Desk", 1)};
    const auto fields = libraryCardDataFields(AppLanguage::English, {students, staff});
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& field : fields) pairs.emplace_back(field.key, field.label);
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{
                         {"desk", "Desk"},
                         {"email", "Email"},
                         {"expiry_date", "Expiry Date"},
                         {"library_card_number", "Member ID"},
                         {"member_type", "Member Type"},
                         {"membership_plan", "Membership Plan"},
                         {"full_name", "Name"},
                         {"phone", "Phone"},
                         {"profile_image", "Profile Image"},
                         {"roll_number", "Roll"},
                         {"class", "class"},
                         {"guardian", "guardian"},
                     }));
    EXPECT_EQ(memberFieldLabel(AppLanguage::Bengali, "full_name", "x"), libraryCardTextsBengali().fieldName);
    EXPECT_EQ(memberFieldLabel(AppLanguage::Arabic, "roll", "Roll"), "Roll");
}

TEST(CardElementLabels, TypeAndObjectLabels) {
    EXPECT_EQ(elementTypeLabel(AppLanguage::English, "qr_code"), "QR Code");
    EXPECT_EQ(elementTypeLabel(AppLanguage::English, "logo"), "Text");
    EXPECT_EQ(elementTypeLabel(AppLanguage::Arabic, "barcode"), libraryCardTextsArabic().elementBarcode);

    CardElement field = CardElement::forType("f", "data_field");
    field.value = " {{full_name}} ";
    EXPECT_EQ(elementObjectLabel(AppLanguage::English, field), "Data Field: full_name");
    field.value = "Name: {{full_name}}";
    EXPECT_EQ(elementObjectLabel(AppLanguage::English, field), "Data Field: Name: {{full_name}}");
    CardElement text = CardElement::forType("t", "text");
    text.value = "  Library Rules ";
    EXPECT_EQ(elementObjectLabel(AppLanguage::English, text), "Library Rules");
    text.value = "  ";
    EXPECT_EQ(elementObjectLabel(AppLanguage::English, text), "Text");
    EXPECT_EQ(elementObjectLabel(AppLanguage::English, CardElement::forType("s", "shape")), "Shape");

    EXPECT_EQ(elementIcon("static_image"), CardElementIcon::StaticImage);
    EXPECT_EQ(elementIcon("unknown"), CardElementIcon::Text);
}

TEST(CardElementLabels, FontWeightsAndPadding) {
    const std::pair<int, int> weights[] = {{649, 600}, {650, 700}, {450, 500}, {0, 100}, {-300, 100}, {1000, 900}, {900, 900}};
    for (const auto& [weight, drawn] : weights) EXPECT_EQ(fontWeightFromInt(weight), drawn) << weight;
    EXPECT_EQ(scaledPadding({2, -1, 4, 0.5}, 2), (CardPadding{4, 0, 8, 1}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
