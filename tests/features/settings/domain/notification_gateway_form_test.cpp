#include "features/settings/domain/notification_gateway_form.h"

#include <gtest/gtest.h>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using namespace notification_management;

TEST(NotificationGatewayFormTest, TypesAreOfferedByChannelAndMode) {
    using Types = std::vector<std::string>;
    EXPECT_EQ(gatewayTypesFor("email", false), (Types{"smtp", "api"}));
    EXPECT_EQ(gatewayTypesFor("email", true), (Types{"platform", "smtp", "api"}));
    EXPECT_EQ(gatewayTypesFor("sms", false), (Types{"api"}));
    EXPECT_EQ(gatewayTypesFor("sms", true), (Types{"platform", "api"}));
    EXPECT_EQ(gatewayTypesFor("whatsapp", true), (Types{"meta_cloud"}));
    EXPECT_EQ(gatewayTypesFor("whatsapp", false), (Types{"meta_cloud"}));
}

TEST(NotificationGatewayFormTest, TheOpeningTypeFollowsTheRecordAndLocalModeHasNoPlatform) {
    struct Case {
        Map record;
        const char* channel;
        bool cloud;
        const char* type;
    };
    const Case cases[] = {
        {Map(), "email", false, "smtp"},
        {Map(), "sms", false, "api"},
        {Map(), "email", true, "platform"},
        {Map(), "whatsapp", true, "meta_cloud"},
        {{{"type", "platform"}}, "email", false, "smtp"},
        {{{"gateway_type", "platform"}}, "sms", false, "api"},
        {{{"type", "platform"}}, "sms", true, "platform"},
        {{{"type", "api"}, {"gateway_type", "smtp"}}, "email", false, "api"},
        {{{"gateway_type", "smtp"}}, "email", true, "smtp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(initialGatewayType(c.record, c.channel, c.cloud), c.type) << c.record.dump() << c.channel;
    }
}

TEST(NotificationGatewayFormTest, ANewGatewayOpensWithTheDefaults) {
    const GatewayFields fields = initialGatewayFields(Map());
    ASSERT_EQ(fields.size(), kGatewayFieldKeys.size());
    EXPECT_EQ(fields.at("port"), "587");
    EXPECT_EQ(fields.at("encryption"), "tls");
    EXPECT_EQ(fields.at("method"), "POST");
    EXPECT_EQ(fields.at("recipientParameter"), "to");
    EXPECT_EQ(fields.at("messageParameter"), "message");
    EXPECT_EQ(fields.at("subjectParameter"), "subject");
    EXPECT_EQ(fields.at("headersJson"), "{}");
    EXPECT_EQ(fields.at("templatesJson"), "{}");
    EXPECT_EQ(fields.at("host"), "");
}

TEST(NotificationGatewayFormTest, AStoredGatewayOpensWithItsPublicSettingsAndNoSecrets) {
    const Map record{{"channel", "email"}, {"provider", "Mailer"}, {"type", "smtp"}, {"secret_configured", true},
                     {"config", {{"host", "mail.example.org"}, {"port", 465}, {"encryption", "ssl"},
                                 {"headers", {{"X-Tag", "desk"}}}, {"username", "should-not-show"}}}};
    const GatewayFields fields = initialGatewayFields(record);
    EXPECT_EQ(fields.at("provider"), "Mailer");
    EXPECT_EQ(fields.at("host"), "mail.example.org");
    EXPECT_EQ(fields.at("port"), "465");
    EXPECT_EQ(fields.at("encryption"), "ssl");
    EXPECT_EQ(fields.at("headersJson"), "{\n  \"X-Tag\": \"desk\"\n}");
    EXPECT_EQ(fields.at("password"), "");
    EXPECT_EQ(fields.at("recipient"), "");
    EXPECT_TRUE(gatewayHasSecret(record));
}

TEST(NotificationGatewayFormTest, TheFingerprintCountsHiddenFieldsTrimmedButNotTheRecipient) {
    GatewayFields fields = initialGatewayFields(Map());
    const std::string opened = gatewayFingerprint("platform", fields);
    fields["recipient"] = "ada@example.org";
    EXPECT_EQ(gatewayFingerprint("platform", fields), opened);
    fields["host"] = "  ";
    EXPECT_EQ(gatewayFingerprint("platform", fields), opened);
    fields["host"] = "mail";
    EXPECT_NE(gatewayFingerprint("platform", fields), opened);
    fields["host"] = "";
    EXPECT_NE(gatewayFingerprint("smtp", fields), opened);
    EXPECT_EQ(opened.substr(0, 24), "platform|provider:|host:");
}

TEST(NotificationGatewayFormTest, EachTypeShowsItsFieldsAndRequiresItsOwn) {
    const auto keys = [](std::string_view type, std::string_view channel) {
        std::vector<std::string> shown;
        for (const auto& entry : gatewayFormFields(type, channel)) shown.emplace_back(entry.key);
        return shown;
    };
    using Keys = std::vector<std::string>;
    EXPECT_TRUE(keys("platform", "email").empty());
    EXPECT_EQ(keys("smtp", "email"),
              (Keys{"provider", "host", "port", "encryption", "fromName", "fromEmail", "username", "password"}));
    EXPECT_EQ(keys("meta_cloud", "whatsapp"),
              (Keys{"provider", "phoneNumberId", "businessAccountId", "apiVersion", "token", "templatesJson"}));
    const Keys api = keys("api", "sms");
    EXPECT_EQ(std::count(api.begin(), api.end(), "subjectParameter"), 0);
    const Keys apiMail = keys("api", "email");
    EXPECT_EQ(std::count(apiMail.begin(), apiMail.end(), "subjectParameter"), 1);

    GatewayFields fields = initialGatewayFields(Map());
    EXPECT_EQ(missingGatewayFields("smtp", "email", fields), (Keys{"provider", "host", "fromEmail"}));
    fields["port"] = " ";
    fields["provider"] = "Desk";
    EXPECT_EQ(missingGatewayFields("smtp", "email", fields), (Keys{"host", "port", "fromEmail"}));
    EXPECT_EQ(missingGatewayFields("api", "sms", fields), (Keys{"url"}));
    EXPECT_TRUE(missingGatewayFields("platform", "sms", fields).empty());
}

TEST(NotificationGatewayFormTest, SecretsAreSentOnlyWhenTyped) {
    GatewayFields fields = initialGatewayFields(Map());
    EXPECT_EQ(gatewaySavePayload("email", "smtp", fields)["secrets"], Map::object());
    fields["password"] = "   ";
    fields["username"] = "   ";
    EXPECT_EQ(gatewaySavePayload("email", "smtp", fields)["secrets"], (Map{{"password", "   "}}));
    fields["username"] = " desk ";
    fields["token"] = " t0k ";
    fields["apiKey"] = "k";
    EXPECT_EQ(gatewaySavePayload("email", "api", fields)["secrets"],
              (Map{{"username", "desk"}, {"password", "   "}, {"apiKey", "k"}, {"token", " t0k "}}));
    const Map meta = gatewaySavePayload("whatsapp", "meta_cloud", fields)["secrets"];
    EXPECT_EQ(meta["token"], " t0k ");
    EXPECT_EQ(meta["accessToken"], " t0k ");
    EXPECT_FALSE(gatewaySavePayload("email", "api", fields)["secrets"].contains("accessToken"));
}

TEST(NotificationGatewayFormTest, TheConfigurationIsBuiltByType) {
    GatewayFields fields = initialGatewayFields(Map());
    fields["provider"] = "  Mailer ";
    fields["host"] = " mail.example.org ";
    fields["port"] = "ab";
    fields["fromEmail"] = "desk@example.org";
    const Map smtp = gatewaySavePayload("email", "smtp", fields);
    EXPECT_EQ(smtp.dump(),
              R"({"channel":"email","type":"smtp","provider":"Mailer","config":{"host":"mail.example.org",)"
              R"("port":null,"encryption":"tls","fromName":"","fromEmail":"desk@example.org"},"secrets":{}})");
    fields["port"] = " 2525 ";
    EXPECT_EQ(gatewaySavePayload("email", "smtp", fields)["config"]["port"], 2525);

    fields["method"] = " PaTcH ";
    fields["headersJson"] = "  ";
    const Map api = gatewaySavePayload("sms", "api", fields)["config"];
    EXPECT_EQ(api["method"], "patch");
    EXPECT_EQ(api["headers"], Map::object());
    EXPECT_EQ(api["subjectParameter"], "subject");  // hidden on SMS, still sent
    EXPECT_EQ(api.size(), 10u);

    EXPECT_EQ(gatewaySavePayload("sms", "platform", fields)["config"], Map::object());
}

TEST(NotificationGatewayFormTest, PortTextsThatAreNotWholeNumbersAreNull) {
    for (const char* text : {"", "ab", "5a", "5.0", "++5", "+-5", "99999999999999999999"}) {
        EXPECT_TRUE(gatewayPort(text).is_null()) << text;
    }
    EXPECT_EQ(gatewayPort(" +25 "), 25);
    EXPECT_EQ(gatewayPort("-1"), -1);
}

TEST(NotificationGatewayFormTest, JsonFieldsMustHoldObjects) {
    GatewayFields fields = initialGatewayFields(Map());
    for (const char* text : {"[1, 2]", "{\"a\": ", "\"text\"", "12"}) {
        fields["headersJson"] = text;
        EXPECT_THROW(gatewaySavePayload("sms", "api", fields), GatewayJsonError) << text;
    }
    fields["headersJson"] = "{}";
    fields["templatesJson"] = "[]";
    EXPECT_THROW(gatewaySavePayload("whatsapp", "meta_cloud", fields), GatewayJsonError);
    // A field the type does not send is not read.
    EXPECT_NO_THROW(gatewaySavePayload("email", "smtp", fields));
    fields["templatesJson"] = " {\"gateway_test\": {\"name\": \"hello\"}} ";
    EXPECT_EQ(gatewaySavePayload("whatsapp", "meta_cloud", fields)["config"]["templates"]["gateway_test"]["name"],
              "hello");
}

TEST(NotificationGatewayFormTest, TilesReadTheRecord) {
    const Map gateways = Map::array({{{"channel", "sms"}, {"gateway_type", "api"}, {"active", 1}},
                                     {{"channel", "sms"}, {"provider", "Second"}},
                                     {{"channel", "email"}, {"provider", "Mailer"}, {"type", "smtp"},
                                      {"active", false}, {"verified_at", "2026-01-05T10:00:00Z"}}});
    const Map* sms = gatewayOfChannel(gateways, "sms");
    ASSERT_NE(sms, nullptr);
    EXPECT_EQ(gatewayTileName(*sms), "api");
    EXPECT_TRUE(gatewayIsActive(*sms));
    EXPECT_FALSE(gatewayWasVerified(*sms));
    const Map* email = gatewayOfChannel(gateways, "email");
    EXPECT_EQ(gatewayTileName(*email), "Mailer");
    EXPECT_FALSE(gatewayIsActive(*email));
    EXPECT_TRUE(gatewayWasVerified(*email));
    EXPECT_EQ(gatewayOfChannel(gateways, "whatsapp"), nullptr);
    EXPECT_EQ(gatewayOfChannel(Map(), "sms"), nullptr);
}

TEST(NotificationGatewayFormTest, ActionsFollowBusySavedPermissionVerificationAndRecipient) {
    using B = SendTestBlocker;
    struct Case {
        bool busy, saved, mayTest;
        const char* recipient;
        bool changed, active;
        GatewayDialogActions expected;
    };
    const Case cases[] = {
        {false, true, true, "ada@example.org", false, true, {true, true, true, false, B::none}},
        {false, true, true, "  ", false, true, {true, true, false, false, B::recipient}},
        {false, false, true, "ada@example.org", true, true, {true, false, false, true, B::unsaved}},
        {false, true, false, "ada@example.org", false, true, {true, false, false, false, B::permission}},
        {true, true, true, "ada@example.org", true, true, {false, false, false, false, B::busy}},
        // Saved but not yet through its connection test: the test message would be refused.
        {false, true, true, "ada@example.org", false, false, {true, true, false, false, B::unverified}},
    };
    for (const Case& c : cases) {
        const GatewayDialogActions a =
            gatewayDialogActions(c.busy, c.saved, c.mayTest, c.recipient, c.changed, c.active);
        EXPECT_EQ(a.cancel, c.expected.cancel);
        EXPECT_EQ(a.testConnection, c.expected.testConnection);
        EXPECT_EQ(a.sendTest, c.expected.sendTest);
        EXPECT_EQ(a.save, c.expected.save);
        EXPECT_EQ(a.sendTestBlocker, c.expected.sendTestBlocker);
    }
    EXPECT_EQ(gatewayFieldChoices("encryption"), (std::vector<std::string_view>{"none", "ssl", "tls"}));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
