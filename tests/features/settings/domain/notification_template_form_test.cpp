#include "features/settings/domain/notification_template_form.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace notification_management;

std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(NotificationSmsPartsTest, CountsCodePointsAgainstTheGsmAndUnicodeLimits) {
    const std::string e = "\xC3\xA9";  // é: one code point, not GSM
    struct Case {
        std::string text;
        int parts;
    };
    const Case cases[] = {
        {"", 0},
        {repeat("a", 160), 1},
        {repeat("a", 161), 2},
        {repeat("a", 306), 2},
        {repeat("a", 307), 3},
        {e + repeat("a", 69), 1},
        {e + repeat("a", 70), 2},
        {e + repeat("a", 133), 2},
        {e + repeat("a", 134), 3},
        // An emoji is one code point (two UTF-16 units) and makes the text Unicode.
        {"\xF0\x9F\x98\x80" + repeat("a", 69), 1},
        {"\xF0\x9F\x98\x80" + repeat("a", 70), 2},
        // Braces, brackets, tilde, caret, bar and backslash are single GSM code points here.
        {repeat("{}[]~^|\\", 20), 1},
        {repeat("{}[]~^|\\", 20) + "x", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(smsParts(c.text), c.parts) << codePointCount(c.text) << " code points";
    }
}

TEST(NotificationSmsPartsTest, ACombiningAccentIsOneCharacterButTwoCodePoints) {
    const std::string accented = "e\xCC\x81";  // e + combining acute
    EXPECT_EQ(userPerceivedCharacters(accented), 1u);
    EXPECT_EQ(codePointCount(accented), 2u);
    EXPECT_EQ(userPerceivedCharacters(""), 0u);
    EXPECT_EQ(userPerceivedCharacters("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD ok"), 4u);  // thumbs up + skin tone, blank, o, k
    EXPECT_EQ(userPerceivedCharacters("বই"), 2u);
}

TEST(NotificationTemplateFormTest, SaveEnablesOnlyForARealChange) {
    Map stored = newTemplate("item_issued", "sms");
    EXPECT_FALSE(isDirty(stored, formValuesOf(stored)));
    TemplateFormValues values = formValuesOf(stored);
    values.name = "   ";
    EXPECT_FALSE(isDirty(stored, values)) << "blanks in the name alone";
    values = formValuesOf(stored);
    values.body = "  ";
    EXPECT_TRUE(isDirty(stored, values)) << "blanks in the message count";

    // A template stored without a status opens as active; inactive and back.
    Map noStatus = Map{{"id", "t1"}, {"name", "Issued"}, {"event_key", "item_issued"}, {"channel", "email"},
                       {"title", "Heading"}, {"actionUrl", "/loans"}, {"body", "Hi"}};
    values = formValuesOf(noStatus);
    EXPECT_EQ(values.status, "active");
    EXPECT_EQ(values.subject, "Heading");
    EXPECT_EQ(values.actionUrl, "/loans");
    values.status = "inactive";
    EXPECT_TRUE(isDirty(noStatus, values));
    values.status = "active";
    EXPECT_FALSE(isDirty(noStatus, values));
    values.name = "  Issued ";
    EXPECT_FALSE(isDirty(noStatus, values));
    values.description = "x";
    EXPECT_TRUE(isDirty(noStatus, values));
}

TEST(NotificationTemplateFormTest, PayloadsCarryTheChannelsFieldsAndTheOpenedVersion) {
    const Map email = Map{{"id", "t1"},           {"name", "Issued"}, {"event_key", "item_issued"},
                          {"channel", "email"},   {"version", 4},     {"subject", "Loan"},
                          {"body", "Hello"},      {"status", "active"}};
    TemplateFormValues values = formValuesOf(email);
    values.name = "  Issued mail ";
    values.description = " desk ";
    values.actionUrl = " /x ";
    EXPECT_EQ(savePayload(email, values),
              (Map{{"id", "t1"}, {"name", "Issued mail"}, {"eventKey", "item_issued"}, {"channel", "email"},
                   {"status", "active"}, {"subject", "Loan"}, {"title", nullptr}, {"body", "Hello"},
                   {"description", "desk"}, {"actionUrl", nullptr}, {"version", 4}}));
    EXPECT_EQ(testPayload(email, values),
              (Map{{"id", "t1"}, {"name", "Issued mail"}, {"eventKey", "item_issued"}, {"channel", "email"},
                   {"status", "active"}, {"subject", "Loan"}, {"body", "Hello"}}));

    const Map app = newTemplate("item_issued", "app");
    EXPECT_TRUE(app["subject"].is_null());
    EXPECT_EQ(app["title"], "");
    EXPECT_FALSE(app.contains("id"));
    values = formValuesOf(app);
    values.subject = "Heading";
    values.actionUrl = " /account/loans ";
    const Map created = savePayload(app, values);
    EXPECT_TRUE(created["id"].is_null());
    EXPECT_FALSE(created.contains("version")) << "a new template has no version to compare";
    EXPECT_TRUE(created["subject"].is_null());
    EXPECT_EQ(created["title"], "Heading");
    EXPECT_EQ(created["actionUrl"], "/account/loans");
    EXPECT_EQ(previewPayload(app, values),
              (Map{{"name", ""}, {"eventKey", "item_issued"}, {"channel", "app"}, {"subject", nullptr}, {"title", "Heading"},
                   {"body", ""}, {"actionUrl", "/account/loans"}}));
}

TEST(NotificationTemplateFormTest, PlaceholdersPreviewAndListRows) {
    EXPECT_EQ(withPlaceholder("", "due_date"), "{due_date}");
    EXPECT_EQ(withPlaceholder("Due", "due_date"), "Due {due_date}");
    EXPECT_EQ(withPlaceholder("Due ", "due_date"), "Due  {due_date}");

    const Map events = Map::array({{{"key", "item_issued"}, {"variables", {"member_name", "item_title", "item_status"}}}});
    const auto variables = eventVariables(events, "item_issued");
    ASSERT_EQ(variables.size(), 3u);
    EXPECT_TRUE(eventVariables(events, "unknown").empty());
    EXPECT_EQ(previewText("{item_title} for {item_status}, {item_title}. {due_date}", variables),
              "Clean Code for Sample item status, Clean Code. {due_date}");

    const Map row = Map{{"name", "Issued"}, {"channel", "sms"}, {"event_key", "item_issued"}, {"version", 3}};
    EXPECT_EQ(templateSubtitle(row, AppLanguage::English), "SMS - Item issued - v3");
    EXPECT_EQ(templateSubtitle(row, AppLanguage::Arabic), "رسالة نصية - إعارة مادة - v3");
    EXPECT_EQ(templateShownName(row, AppLanguage::Bengali), "Issued");
    const Map given = Map{{"name", "circulation exception notice - APP"}, {"channel", "app"},
                          {"event_key", "circulation_exception_notice"}, {"version", 1}};
    EXPECT_EQ(templateShownName(given, AppLanguage::English), "Circulation exception notice - In-app");
    const Map templates = Map::array({row, Map{{"channel", "email"}}, Map{{"channel", "sms"}, {"name", "b"}}});
    EXPECT_EQ(templatesOfChannel(templates, "sms").size(), 2u);
    EXPECT_TRUE(templatesOfChannel(Map(), "sms").empty());
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
