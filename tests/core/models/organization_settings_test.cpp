#include "core/models/organization_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;
using Fields = std::vector<std::pair<std::string, std::string>>;

TEST(OrganizationSettingsTest, MissingValuesTakeTheirDefaults) {
    const auto settings = OrganizationSettings::fromJson(Json::object());
    EXPECT_FALSE(settings.id);
    EXPECT_EQ(settings.name, "");
    EXPECT_EQ(settings.country, "USA");
    EXPECT_EQ(settings.countryIso, "us");
    EXPECT_EQ(settings.dialingCode, "+1");
    EXPECT_EQ(settings.currencyCode, "USD");
    EXPECT_EQ(settings.currencyName, "US Dollar");
    EXPECT_EQ(settings.currencySymbol, "$");
    EXPECT_EQ(settings.currencySafeSymbol, "USD");
    EXPECT_EQ(settings.timezone, "UTC");
    EXPECT_EQ(settings.dateFormat, "d/m/Y");
    EXPECT_EQ(settings.timeFormat, "h:i A");
    EXPECT_EQ(settings.subdomainChangeCount, 0);
    EXPECT_EQ(settings.subdomainChangeLimit, 1);
    EXPECT_FALSE(settings.canChangeSubdomain);
    EXPECT_FALSE(settings.canChangeDomain);
}

TEST(OrganizationSettingsTest, ReadsFallbackKeysAndCapabilities) {
    const auto settings = OrganizationSettings::fromJson(
        Json::parse(R"({"tenant_id":42,"name":"City Library","logo":"l.png","country_name":"Bangladesh",
                        "country_iso":"BD","dialing_code":"+880","currency_code":"BDT","organization_type_id":3,
                        "subdomain":"city"})"),
        Json::parse(R"({"subdomain_change_count":"2","subdomain_change_limit":3,"can_change_subdomain":true,
                        "can_change_domain":"1"})"));
    EXPECT_EQ(settings.id, "42");
    EXPECT_EQ(settings.logoUrl, "l.png");
    EXPECT_EQ(settings.country, "Bangladesh");
    EXPECT_EQ(settings.countryIso, "bd");
    EXPECT_EQ(settings.organizationTypeId, "3");
    EXPECT_EQ(settings.subdomainChangeCount, 2);
    EXPECT_EQ(settings.subdomainChangeLimit, 3);
    EXPECT_TRUE(settings.canChangeSubdomain);
    EXPECT_TRUE(settings.canChangeDomain);

    // The organization's own count wins over the capabilities'; unreadable numbers keep defaults.
    const auto own = OrganizationSettings::fromJson(Json::parse(R"({"id":"t1","subdomain_change_count":1})"),
                                                    Json::parse(R"({"subdomain_change_count":5,
                                                                    "subdomain_change_limit":"many",
                                                                    "can_change_subdomain":"yes"})"));
    EXPECT_EQ(own.id, "t1");
    EXPECT_EQ(own.subdomainChangeCount, 1);
    EXPECT_EQ(own.subdomainChangeLimit, 1);
    EXPECT_FALSE(own.canChangeSubdomain);
}

// Each row: the settings map, the capabilities, and what the record must read.
TEST(OrganizationSettingsTest, KeysFallBackOnlyWhenAbsentOrNull) {
    struct Case {
        const char* settings;
        const char* capabilities;
        std::function<void(const OrganizationSettings&)> check;
    };
    const std::vector<Case> cases = {
        {R"({"logo_url":"https://x/l.png","logo":"/tmp/l.png"})", "null",
         [](const auto& s) { EXPECT_EQ(s.logoUrl, "https://x/l.png"); }},
        {R"({"logo_url":null,"logo":"/data/org_logo.jpg"})", "null",
         [](const auto& s) { EXPECT_EQ(s.logoUrl, "/data/org_logo.jpg"); }},
        {R"({"tenant_id":42})", "null", [](const auto& s) { EXPECT_EQ(s.id, "42"); }},
        {R"({})", "null",
         [](const auto& s) {
             EXPECT_FALSE(s.id);
             for (const auto& [key, value] : s.toFormFields()) EXPECT_NE(key, "tenant_id");
         }},
        {R"({"country_name":"Bangladesh"})", "null", [](const auto& s) { EXPECT_EQ(s.country, "Bangladesh"); }},
        {R"({})", "null", [](const auto& s) { EXPECT_EQ(s.country, "USA"); }},
        {R"({"country_iso":"BD"})", "null", [](const auto& s) { EXPECT_EQ(s.countryIso, "bd"); }},
        {R"({"currency_code":""})", "null", [](const auto& s) { EXPECT_EQ(s.currencyCode, ""); }},
        {R"({"subdomain_change_count":3})", R"({"subdomain_change_count":5})",
         [](const auto& s) { EXPECT_EQ(s.subdomainChangeCount, 3); }},
        {R"({})", R"({"subdomain_change_count":5})", [](const auto& s) { EXPECT_EQ(s.subdomainChangeCount, 5); }},
        {R"({"subdomain_change_count":"x"})", R"({"subdomain_change_count":5})",
         [](const auto& s) { EXPECT_EQ(s.subdomainChangeCount, 0); }},
        {R"({"subdomain_change_limit":4})", "null", [](const auto& s) { EXPECT_EQ(s.subdomainChangeLimit, 1); }},
        {R"({"name":"No portal"})", "null",
         [](const auto& s) {
             const auto fields = s.toFormFields();
             const auto subdomain = std::find_if(fields.begin(), fields.end(),
                                                 [](const auto& field) { return field.first == "subdomain"; });
             ASSERT_NE(subdomain, fields.end());
             EXPECT_EQ(subdomain->second, "");
             EXPECT_TRUE(s.toLocalMap().at("subdomain").is_null());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " / " + c.capabilities);
        c.check(OrganizationSettings::fromJson(Json::parse(c.settings), Json::parse(c.capabilities)));
    }
    const auto text = SubdomainCheckResult::fromJson(Json::parse(R"({"available":"true"})"));
    EXPECT_FALSE(text.available);
    EXPECT_EQ(text.message, "");
}

TEST(OrganizationSettingsTest, FormFieldsFollowTheFixedOrder) {
    auto settings = OrganizationSettings::fromJson(Json::parse(R"({"name":"City","email":"a@example.org"})"));
    const Fields withoutId = {{"name", "City"},
                              {"email", "a@example.org"},
                              {"tax_id", ""},
                              {"organization_type_id", ""},
                              {"organization_type", ""},
                              {"organization_id", ""},
                              {"subdomain", ""},
                              {"domain", ""},
                              {"address", ""},
                              {"website", ""},
                              {"country", "USA"},
                              {"country_iso", "us"},
                              {"dialing_code", "+1"},
                              {"phone", ""},
                              {"currency_code", "USD"},
                              {"currency_name", "US Dollar"},
                              {"currency_symbol", "$"},
                              {"currency_safe_symbol", "USD"},
                              {"timezone", "UTC"},
                              {"date_format", "d/m/Y"},
                              {"time_format", "h:i A"}};
    EXPECT_EQ(settings.toFormFields(), withoutId);

    settings.id = "t1";
    auto withId = withoutId;
    withId.emplace_back("tenant_id", "t1");
    EXPECT_EQ(settings.toFormFields(), withId);
}

TEST(SubdomainCheckResultTest, OnlyATrueAnswerIsAvailable) {
    struct Case {
        const char* object;
        bool available;
        std::string message;
    };
    for (const auto& c : std::vector<Case>{{R"({"available":true,"message":"Free."})", true, "Free."},
                                           {R"({"available":"true"})", false, ""},
                                           {R"({"available":1,"message":5})", false, "5"},
                                           {R"({})", false, ""}}) {
        SCOPED_TRACE(c.object);
        const auto result = SubdomainCheckResult::fromJson(Json::parse(c.object));
        EXPECT_EQ(result.available, c.available);
        EXPECT_EQ(result.message, c.message);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
