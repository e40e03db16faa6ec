#include <gtest/gtest.h>

#include "core/errors/errors.h"
#include "features/library_cards/domain/card_starters.h"
#include "core/domain/library_cards/card_template.h"
#include "features/library_cards/domain/card_template_record.h"
#include "support/fake_clock.h"
#include "support/golden_json.h"

namespace shelvora::library_cards {
namespace SHELVORA_UNIT_ID {
namespace {

// The stored form writes "show_text" for barcodes only: other kinds read back without it.
std::vector<CardElement> storedElements(const CardElements& elements) {
    std::vector<CardElement> stored = *elements;
    for (auto& element : stored) {
        if (element.type != "barcode") element.showText = false;
    }
    return stored;
}

// Equal in everything the stored form keeps (the size label and preview fields are rebuilt).
void expectSameStoredTemplate(const CardTemplate& read, const CardTemplate& written) {
    EXPECT_EQ(read.id, written.id);
    EXPECT_EQ(read.name, written.name);
    EXPECT_EQ(read.description, written.description);
    EXPECT_EQ(read.isProtected, written.isProtected);
    EXPECT_EQ(read.status, written.status);
    EXPECT_EQ(read.isSelectedDefault, written.isSelectedDefault);
    EXPECT_EQ(read.accentColor, written.accentColor);
    EXPECT_EQ(read.backgroundColor, written.backgroundColor);
    EXPECT_EQ(read.cardWidthCm, written.cardWidthCm);
    EXPECT_EQ(read.cardHeightCm, written.cardHeightCm);
    EXPECT_EQ(read.cardUnit, written.cardUnit);
    EXPECT_EQ(read.roundedCorners, written.roundedCorners);
    EXPECT_EQ(read.cornerRadiusCm, written.cornerRadiusCm);
    EXPECT_EQ(read.safeMargin, written.safeMargin);
    EXPECT_EQ(read.hasBack, written.hasBack);
    EXPECT_EQ(*read.elements, storedElements(written.elements));
    if (written.hasBack) {
        EXPECT_EQ(read.backBackgroundColor, written.backBackgroundColor);
        EXPECT_EQ(*read.backElements, storedElements(written.backElements));
    }
}

TEST(CardTemplateRecord, StartersMatchTheirGoldenRecordsAndReadBackEqual) {
    for (const auto& starter : starterCardTemplates()) {
        SCOPED_TRACE(starter.id);
        const Json record = starter.toMap();
        testing::expectMatchesGolden("library_cards/" + starter.id + ".json", record);
        const CardTemplate read = CardTemplate::fromMap(record);
        expectSameStoredTemplate(read, starter);
        EXPECT_EQ(read.sizeLabel, starter.sizeLabel);
        EXPECT_FALSE(read.isPersisted);
        // Writing what was read gives the same record again.
        EXPECT_EQ(read.toMap(), record);
    }
}

TEST(CardTemplateRecord, RecordKeysAreInTheirOrder) {
    const Json record = starterCardTemplates().front().toMap();
    std::vector<std::string> keys;
    for (const auto& [key, value] : record.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "description", "template_type", "orientation", "status",
                                              "is_default", "is_protected", "template_json", "canvas",
                                              "front_design", "back_design", "print_settings", "tags"}));
    EXPECT_EQ(record["tags"], Json::array({"starter"}));
    EXPECT_EQ(record["template_json"]["metadata"]["scope"], "default_library");
    EXPECT_EQ(record["canvas"]["height"], 638);
}

TEST(CardTemplateRecord, BlankTemplateRoundTripKeepsClearedSidesEmpty) {
    CardTemplate blank = CardTemplate::userDefined("blank-1", "Blank");
    blank.roundedCorners = false;
    blank.safeMargin = 0.35;
    Json record = blank.toMap();
    EXPECT_EQ(record["template_json"]["card"]["corner_radius_mm"], 0);
    EXPECT_TRUE(record["template_json"]["card"]["corner_radius_mm"].is_number_integer());
    record["tenant_id"] = "";
    const CardTemplate read = CardTemplate::fromMap(record);
    expectSameStoredTemplate(read, blank.copyWith({.cornerRadiusCm = 0.0}));
    EXPECT_TRUE(read.elements->empty());
    EXPECT_TRUE(read.backElements->empty());
    EXPECT_TRUE(read.isPersisted);  // an empty organization counts

    // A starter whose back the librarian cleared stays cleared.
    const CardTemplate cleared =
        starterCardTemplates().front().copyAsUserDefined("c", "Cleared").copyWithElementsForSide(PreviewSide::Back,
                                                                                                  makeCardElements());
    EXPECT_TRUE(CardTemplate::fromMap(cleared.toMap()).backElements->empty());
}

TEST(CardTemplateRecord, SidesWithoutAnElementListReadAsTheHorizontalStarter) {
    const Json record = {{"id", "x"}, {"front_design", {{"elements", "none"}}}};
    const CardTemplate read = CardTemplate::fromMap(record);
    EXPECT_EQ(read.elements, defaultFrontElements());
    EXPECT_EQ(read.backElements, defaultBackElements());
    // Entries that are not maps are skipped; what is left may be nothing.
    const CardTemplate junk = CardTemplate::fromMap({{"front_design", {{"elements", {1, "two"}}}}});
    EXPECT_TRUE(junk.elements->empty());
}

TEST(CardTemplateRecord, WithoutABackNothingOfTheBackIsWritten) {
    CardTemplate oneSided = CardTemplate::userDefined("one", "One side");
    oneSided.hasBack = false;
    oneSided.backElements = makeCardElements({CardElement::forType("kept", "text")});
    const Json record = oneSided.toMap();
    EXPECT_FALSE(record.contains("back_design"));
    EXPECT_FALSE(record["template_json"]["sides"].contains("back"));
    EXPECT_FALSE(record["template_json"]["legacy"]["sides"].contains("back"));
    EXPECT_EQ(record["template_json"]["layout"]["sides"], Json::array({"front"}));
    const CardTemplate read = CardTemplate::fromMap(record);
    EXPECT_FALSE(read.hasBack);
}

TEST(CardTemplateRecord, CanonicalOnlyElementsReadInDesignPixels) {
    const Json canonical = {
        {"schema", "shelvora.card_template"},
        {"card", {{"width_mm", 85.6}, {"height_mm", 54}}},
        {"sides",
         {{"front",
           {{"elements",
             {{{"id", "n"}, {"type", "text"}, {"x_mm", 42.8}, {"y_mm", 27}, {"width_mm", 42.8}, {"height_mm", 10.8},
               {"padding_mm", {1, 1, 1, 1}}, {"border_width_mm", 2.14}, {"font_size_pt", 12}}}}}}}}};
    const CardTemplate read = CardTemplate::fromMap({{"template_json", canonical}});
    ASSERT_EQ(read.elements->size(), 1u);
    const CardElement& element = read.elements->front();
    EXPECT_NEAR(element.x, 200, 1e-9);
    EXPECT_NEAR(element.y, 126.17, 0.005);
    EXPECT_NEAR(element.width, 200, 1e-9);
    EXPECT_NEAR(element.height, 50.47, 0.005);
    EXPECT_NEAR(element.borderWidth, 10, 1e-9);
    EXPECT_NEAR(element.fontSize, 16, 1e-9);
    EXPECT_EQ(element.fontWeight, 700);
    EXPECT_EQ(element.padding, (CardPadding{0, 0, 0, 0}));
    EXPECT_FALSE(element.borderEnabled);
    EXPECT_DOUBLE_EQ(read.cardWidthCm, 8.56);
    EXPECT_EQ(read.sizeLabel, "8.56 x 5.40 cm");
    EXPECT_EQ(read.cornerRadiusCm, 0.2);
    // A canonical element without an id is named by its place in the list.
    const Json unnamed = {{"sides", {{"front", {{"elements", {{{"type", "shape"}, {"x_mm", 0}}}}}}}}};
    EXPECT_EQ(CardTemplate::fromMap(unnamed).elements->front().id, "shape-0");
}

TEST(CardTemplateRecord, TheDesignerFormWinsOverACanonicalSideHandedBackAsDesign) {
    CardElement padded = CardElement::forType("t", "text");
    padded.padding = {3, 2, 1, 4};
    CardTemplate design = CardTemplate::userDefined("d", "Design");
    design.elements = makeCardElements({padded});
    Json record = design.toMap();
    // As the card store lists it: its design columns hold the canonical sides.
    record["front_design"] = record["template_json"]["sides"]["front"];
    record["back_design"] = record["template_json"]["sides"]["back"];
    EXPECT_EQ(CardTemplate::fromMap(record).elements->front().padding, padded.padding);

    // Without a designer form the canonical side is all there is.
    record["template_json"].erase("legacy");
    const CardTemplate canonicalOnly = CardTemplate::fromMap(record);
    EXPECT_EQ(canonicalOnly.elements->front().padding, (CardPadding{0, 0, 0, 0}));
    EXPECT_NEAR(canonicalOnly.elements->front().x, padded.x, 1e-9);
}

TEST(CardTemplateRecord, ProtectionPersistenceAndDefault) {
    const Json record = {{"id", "t"}, {"is_default", 1}, {"tenant_id", "org-1"}, {"template_json", Json::object()}};
    CardTemplate read = CardTemplate::fromMap(record);
    EXPECT_TRUE(read.isSelectedDefault);
    EXPECT_TRUE(read.isPersisted);
    EXPECT_FALSE(read.isProtected);

    Json scoped = record;
    scoped["template_json"]["metadata"] = {{"scope", "default_library"}};
    read = CardTemplate::fromMap(scoped);
    EXPECT_TRUE(read.isProtected);
    EXPECT_FALSE(read.isPersisted);

    Json text = record;
    text["is_default"] = "1";
    text.erase("tenant_id");
    read = CardTemplate::fromMap(text);
    EXPECT_FALSE(read.isSelectedDefault);
    EXPECT_FALSE(read.isPersisted);
    EXPECT_EQ(read.id, "t");
    EXPECT_EQ(read.name, "Card Template");
    EXPECT_TRUE(CardTemplate::fromMap({{"is_starter", true}}).isProtected);
    EXPECT_EQ(CardTemplate::fromMap(Json::object()).id, "template");
}

TEST(CardTemplateRecord, PortraitCanvasHeight) {
    CardTemplate portrait = CardTemplate::userDefined("p", "Portrait");
    portrait.cardWidthCm = 5.40;
    portrait.cardHeightCm = 8.56;
    const Json record = portrait.toMap();
    EXPECT_EQ(record["canvas"]["height"], 1604);
    EXPECT_EQ(record["template_type"], "vertical");
    EXPECT_EQ(record["orientation"], "portrait");
}

TEST(CardTemplateRecord, ReadsTheOlderFieldsAndTheAccentFallbacks) {
    const Json record = {{"color", "#AA0000"},
                         {"size_label", "Custom"},
                         {"template_json",
                          {{"card_width_cm", "9"}, {"card_height_cm", 6}, {"corner_radius_cm", 0},
                           {"metadata", {{"accent_color", "bad"}}}, {"layout", {{"sides", {"back", "front"}}}}}}};
    const CardTemplate read = CardTemplate::fromMap(record);
    EXPECT_EQ(read.cardWidthCm, 9);
    EXPECT_EQ(read.cardHeightCm, 6);
    EXPECT_FALSE(read.roundedCorners);
    EXPECT_EQ(read.cornerRadiusCm, 0);
    EXPECT_EQ(read.accentColor, 0xFFAA0000u);
    EXPECT_EQ(read.sizeLabel, "Custom");
    EXPECT_TRUE(read.hasBack);
}

TEST(CardTemplateRecord, MalformedRecordsThrowFormatErrorOnly) {
    const Json cases[] = {
        Json::array(),
        Json("text"),
        {{"template_json", "{}"}},
        {{"template_json", {{"canvas", 5}}}},
        {{"template_json", {{"canvas", {{"card_size", "big"}}}}}},
        {{"template_json", {{"card", Json::array()}}}},
        {{"template_json", {{"sides", "front"}}}},
        {{"template_json", {{"sides", {{"front", Json::array()}}}}}},
        {{"template_json", {{"legacy", {{"sides", 1}}}}}},
        {{"template_json", {{"metadata", "x"}}}},
        {{"template_json", {{"layout", "front"}}}},
        {{"template_json", {{"layout", {{"sides", "front"}}}}}},
        {{"front_design", "x"}},
        {{"back_design", Json::array()}},
        {{"front_design", {{"background", "#FFFFFF"}}}},
        {{"template_json", {{"sides", {{"front", {{"background", 1}, {"elements", {{{"x_mm", 1}}}}}}}}}}},
    };
    for (const auto& record : cases) {
        SCOPED_TRACE(record.dump());
        EXPECT_THROW(CardTemplate::fromMap(record), FormatError);
    }
}

TEST(CardTemplateRecord, OddValuesNeverRefuseARecord) {
    const Json record = {{"id", 12},
                         {"is_default", "yes"},
                         {"template_json",
                          {{"canvas", {{"card_width_cm", "wide"}, {"unit", 3}}},
                           {"sides", {{"front", {{"elements", {{{"type", "barcode"}, {"value", Json::array()}}}}}}}}}}};
    const CardTemplate read = CardTemplate::fromMap(record);
    EXPECT_EQ(read.id, "12");
    EXPECT_EQ(read.cardWidthCm, 8.56);
    EXPECT_EQ(read.cardUnit, "3");
    ASSERT_EQ(read.elements->size(), 1u);
    EXPECT_EQ(read.elements->front().value, "");
}

TEST(CardTemplateRecord, ElementsWithoutIdsAreNamedByTheClock) {
    testing::FakeClock clock;
    const Json record = {{"front_design", {{"elements", {{{"type", "shape"}}}}}}};
    const CardTemplate read = CardTemplate::fromMap(record, clock);
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(clock.now().time_since_epoch()).count();
    EXPECT_EQ(read.elements->front().id, "shape-" + std::to_string(micros));
}

TEST(CardTemplateRecord, AZeroWidthCannotBeWritten) {
    CardTemplate flat = CardTemplate::userDefined("f", "Flat");
    flat.cardWidthCm = 0;
    EXPECT_THROW(flat.toMap(), FormatError);
}

TEST(CardTemplateRecord, BindingsCollectTheKeysTheTemplateUses) {
    CardTemplate custom = CardTemplate::userDefined("c", "Custom");
    CardElement text = CardElement::forType("t", "text");
    text.value = "Roll {{ roll_number }} / {{card.note}}";
    CardElement barcode = CardElement::forType("b", "barcode");
    barcode.value = "student_id";
    custom.elements = makeCardElements({text, barcode});
    CardElement photo = CardElement::forType("p", "member_photo");
    custom.backElements = makeCardElements({photo});
    const Json bindings = custom.toMap()["template_json"]["data"]["bindings"];
    ASSERT_EQ(bindings.size(), 15u);
    EXPECT_EQ(bindings[12], "roll_number");
    EXPECT_EQ(bindings[13], "card.note");
    EXPECT_EQ(bindings[14], "student_id");

    // Read back, the canonical barcode's own "binding" names the card number before the plain key.
    const CardTemplate read = CardTemplate::fromMap(custom.toMap());
    ASSERT_EQ(read.previewFields.size(), 16u);
    EXPECT_EQ(std::vector<std::string>(read.previewFields.begin() + 12, read.previewFields.end()),
              (std::vector<std::string>{"roll_number", "card.note", "library_card_number", "student_id"}));
    const Json canonicalBarcode = custom.toMap()["template_json"]["sides"]["front"]["elements"][1];
    EXPECT_EQ(canonicalBarcode["binding"], "library_card_number");
    EXPECT_EQ(canonicalBarcode["symbology"], "code128");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora::library_cards
