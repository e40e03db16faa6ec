#include "features/settings/domain/organization_settings_form.h"

#include <gtest/gtest.h>

#include "features/settings/domain/organization_selection_options.h"
#include "support/fake_clock.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

OrganizationSettings storedRecord() {
    OrganizationSettings record;
    record.id = "local-organization";
    record.name = "City Library";
    record.email = "desk@city.example";
    record.subdomain = "city";
    record.domain = "library.city.example";
    record.address = "1 Main Road";
    record.phone = "1712345678";
    record.countryIso = "bd";
    record.dialingCode = "+880";
    record.country = "Bangladesh";
    record.currencyCode = "BDT";
    record.currencyName = "Bangladeshi Taka";
    record.currencySymbol = "৳";
    record.currencySafeSymbol = "Tk";
    record.timezone = "Asia/Dhaka";
    record.dateFormat = "d/m/Y";
    record.timeFormat = "h:i A";
    return record;
}

OrganizationSettingsForm completeForm() {
    auto form = OrganizationSettingsForm::fromRecord(storedRecord());
    form.pendingLogoPath = "/tmp/org_logo_1.jpg";
    return form;
}

TEST(OrganizationSettingsFormTest, SignatureIgnoresBlanksLetterCaseAndTheDomainsSchemeAndPath) {
    const auto loaded = OrganizationSettingsForm::fromRecord(storedRecord());
    const std::string baseline = loaded.signature();

    auto same = loaded;
    same.name = "  City Library ";
    same.email = "DESK@City.example";
    same.subdomain = " CITY";
    same.domain = "HTTPS://Library.City.Example/opac/home";
    EXPECT_EQ(same.signature(), baseline);

    for (auto change : std::vector<std::function<void(OrganizationSettingsForm&)>>{
             [](auto& f) { f.name += "s"; },
             [](auto& f) { f.chooseType("school"); },
             [](auto& f) { f.currency = currencyForChoice("USD"); },
             [](auto& f) { f.timezone = "UTC"; },
             [](auto& f) { f.pendingLogoPath = "/tmp/logo.jpg"; },
             [](auto& f) { f.country = CountryService::getByCode("IN"); },
         }) {
        auto changed = loaded;
        change(changed);
        EXPECT_NE(changed.signature(), baseline);
    }
    // An undone change is no change.
    auto undone = loaded;
    undone.name += "x";
    undone.name.pop_back();
    EXPECT_EQ(undone.signature(), baseline);
    // Before the first load the baseline is empty, so a default form counts as changed.
    EXPECT_NE(OrganizationSettingsForm().signature(), "");
}

TEST(OrganizationSettingsFormTest, OrganizationTypesResolveAndSaveTheirEnglishLabel) {
    struct Case {
        std::optional<std::string_view> value;
        std::optional<std::string_view> label;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{
             {" SCHOOL ", std::nullopt, "school"},
             {"42", "Public Library", "public_library"},
             {"unknown", "Village reading club", "others"},
             {std::nullopt, std::nullopt, ""},
             {"", "  ", ""},
         }) {
        EXPECT_EQ(resolveOrganizationTypeId(c.value, c.label), c.expected) << c.expected;
    }
    EXPECT_EQ(organizationTypeCanonical("others"), std::nullopt);
    EXPECT_EQ(organizationTypeCanonical("home_library"), "Home Library");

    OrganizationSettingsForm form;
    form.chooseType("others");
    EXPECT_EQ(form.organizationType, "");
    EXPECT_TRUE(form.showsOwnTypeField());
    form.organizationType = " Village reading club ";
    EXPECT_EQ(form.typeValueForSave(), "Village reading club");
    form.chooseType("school");
    EXPECT_FALSE(form.showsOwnTypeField());
    EXPECT_EQ(form.organizationType, "School");
    // A Bengali screen may show another label; the saved text is the English one.
    form.organizationType = "বিদ্যালয়";
    EXPECT_EQ(form.typeValueForSave(), "School");
}

TEST(OrganizationSettingsFormTest, ChecksRunInOrderAndStopAtTheFirstFailure) {
    using Problem = OrganizationFormProblem;
    struct Case {
        const char* what;
        std::function<void(OrganizationSettingsForm&)> change;
        std::optional<Problem> problem;
        std::optional<OrganizationTab> tab;
    };
    const std::vector<Case> cases = {
        {"complete", [](auto&) {}, std::nullopt, std::nullopt},
        {"blank name and bad e-mail", [](auto& f) { f.name = "  "; f.email = "x"; }, Problem::NameRequired, std::nullopt},
        {"no point after the at sign", [](auto& f) { f.email = "desk@city"; }, Problem::InvalidEmail, std::nullopt},
        {"e-mail of blanks", [](auto& f) { f.email = "   "; }, std::nullopt, std::nullopt},
        {"empty zone and formats take defaults", [](auto& f) { f.timezone = f.dateFormat = f.timeFormat = ""; },
         std::nullopt, std::nullopt},
        {"unknown zone", [](auto& f) { f.timezone = "Asia/Dacca_x"; }, Problem::InvalidTimezone, OrganizationTab::DateTime},
        {"unknown date format", [](auto& f) { f.dateFormat = "Y/d"; }, Problem::InvalidDateFormat,
         OrganizationTab::DateTime},
        {"unknown time format", [](auto& f) { f.timeFormat = "hh"; }, Problem::InvalidTimeFormat,
         OrganizationTab::DateTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = completeForm();
        c.change(form);
        const auto refusal = validateOrganizationForm(form, false, storedRecord(), std::nullopt);
        ASSERT_EQ(refusal.has_value(), c.problem.has_value());
        if (refusal) {
            EXPECT_EQ(refusal->problem, *c.problem);
            EXPECT_EQ(refusal->tab, c.tab);
        }
    }
    // Cloud mode: a new Library ID refused by the check stops the save on the Portal tab; a
    // check still running or never made does not.
    auto form = completeForm();
    form.subdomain = "town";
    const SubdomainCheckResult taken{false, "This Library ID is taken."};
    const auto refusal = validateOrganizationForm(form, true, storedRecord(), taken);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->tab, OrganizationTab::Cloud);
    EXPECT_EQ(refusal->message, "This Library ID is taken.");
    EXPECT_FALSE(validateOrganizationForm(form, true, storedRecord(), std::nullopt));
    EXPECT_FALSE(validateOrganizationForm(form, false, storedRecord(), taken));
}

TEST(OrganizationSettingsFormTest, TheSavedRecordKeepsThePortalInLocalModeAndAppliesDefaults) {
    auto form = completeForm();
    form.subdomain = "Other";
    form.domain = "https://NEW.example/path";
    form.email = "  ";
    form.timezone = form.dateFormat = form.timeFormat = " ";
    const auto local = organizationRecordToSave(form, false, storedRecord(), "t", "/branding/org_logo.jpg");
    EXPECT_EQ(local.id, "local-organization");
    EXPECT_EQ(local.subdomain, "city");
    EXPECT_EQ(local.domain, "library.city.example");
    EXPECT_EQ(local.email, "");
    EXPECT_EQ(local.timezone, "UTC");
    EXPECT_EQ(local.dateFormat, "d/m/Y");
    EXPECT_EQ(local.timeFormat, "h:i A");
    EXPECT_EQ(local.logoUrl, "/branding/org_logo.jpg");
    EXPECT_EQ(local.countryIso, "bd");
    EXPECT_EQ(local.currencyCode, "BDT");

    const auto cloud = organizationRecordToSave(form, true, std::nullopt, "t-9", std::nullopt);
    EXPECT_EQ(cloud.id, "t-9");
    EXPECT_EQ(cloud.subdomain, "other");
    EXPECT_EQ(cloud.domain, "new.example");

    // Local mode never shows or keeps a web address as the logo.
    auto web = storedRecord();
    web.logoUrl = " https://cdn.example/logo.png ";
    EXPECT_EQ(savedLogoForMode(web, false), std::nullopt);
    EXPECT_EQ(savedLogoForMode(web, true), "https://cdn.example/logo.png");
}

TEST(OrganizationSettingsFormTest, ReadinessCountsElevenChecksLocallyAndThirteenInTheCloud) {
    auto form = completeForm();
    const auto noLogo = organizationSetupReadiness(form, false, false);
    EXPECT_EQ(noLogo.total, 11);
    EXPECT_EQ(noLogo.complete, 10);
    EXPECT_EQ(noLogo.percent, 91);
    EXPECT_EQ(noLogo.missingGroups, std::vector<ReadinessGroup>{ReadinessGroup::General});

    form.domain = "";
    const auto cloud = organizationSetupReadiness(form, true, true);
    EXPECT_EQ(cloud.total, 13);
    EXPECT_EQ(cloud.percent, 92);
    EXPECT_EQ(cloud.missingGroups, std::vector<ReadinessGroup>{ReadinessGroup::Portal});

    const auto complete = organizationSetupReadiness(completeForm(), false, true);
    EXPECT_EQ(complete.percent, 100);
    EXPECT_TRUE(complete.missingGroups.empty());

    for (auto change : std::vector<std::function<void(OrganizationSettingsForm&)>>{
             [](auto& f) { f.email = "desk.city.example"; },  // filled but no at sign
             [](auto& f) { f.timezone = ""; },                // the tab shows UTC, readiness does not count it
             [](auto& f) { f.currency.symbol = ""; },
         }) {
        auto incomplete = completeForm();
        change(incomplete);
        EXPECT_EQ(organizationSetupReadiness(incomplete, false, true).missingGroups.size(), 1u);
    }
}

TEST(OrganizationSettingsFormTest, PortalAddressAndTheLibraryIdCheck) {
    OrganizationSettingsForm form;
    EXPECT_EQ(organizationPortalUrl(form, "portal.example"), "");
    form.subdomain = " city ";
    EXPECT_EQ(organizationPortalUrl(form, "portal.example"), "https://city.portal.example");
    form.domain = "http://books.example";
    EXPECT_EQ(organizationPortalUrl(form, "portal.example"), "http://books.example");
    form.domain = "books.example";
    EXPECT_EQ(organizationPortalUrl(form, "portal.example"), "https://books.example");

    const auto stored = storedRecord();
    EXPECT_EQ(subdomainToCheck(" CITY ", stored), std::nullopt);  // the saved one typed back
    EXPECT_EQ(subdomainToCheck("  ", stored), std::nullopt);
    EXPECT_EQ(subdomainToCheck("Town ", stored), "town");
}

TEST(OrganizationSelectionOptionsTest, CurrencyAndZoneSearches) {
    const auto currencies = currencySelectionOptions();
    const auto value = [&](const std::vector<std::size_t>& rows, std::size_t i) { return currencies[rows[i]].value; };
    for (const char* query : {"taka", "BDT", " bdt "}) {
        const auto rows = filterSelectionOptions(currencies, query, currencyOptionMatches);
        ASSERT_EQ(rows.size(), 1u) << query;
        EXPECT_EQ(value(rows, 0), "BDT");
    }
    EXPECT_TRUE(filterSelectionOptions(currencies, "৳", currencyOptionMatches).empty());
    const auto dollars = filterSelectionOptions(currencies, "dollar", currencyOptionMatches);
    ASSERT_GT(dollars.size(), 3u);
    EXPECT_EQ(value(dollars, 0), "USD");
    EXPECT_EQ(currencyForChoice("XYZ").code, "USD");

    testing::FakeClock clock;
    const auto zones = timezoneSelectionOptions(clock);
    const auto dhaka = filterSelectionOptions(zones, "dhaka");
    ASSERT_FALSE(dhaka.empty());
    EXPECT_EQ(zones[dhaka[0]].value, "Asia/Dhaka");
    const auto plusSix = filterSelectionOptions(zones, "+06:00");
    ASSERT_FALSE(plusSix.empty());
    for (auto row : plusSix) EXPECT_NE(zones[row].title.find("+06:00"), std::string::npos) << zones[row].value;
    EXPECT_EQ(filterSelectionOptions(zones, "").size(), zones.size());

    const auto dates = dateFormatSelectionOptions("Asia/Dhaka", clock);
    ASSERT_EQ(dates.size(), 30u);
    EXPECT_EQ(dates[0].value, "d/m/Y");
    EXPECT_EQ(dates[0].title, "01/01/2026");  // 06:00 in Dhaka on the clock's first day
    EXPECT_EQ(dates[0].subtitle, "DD/MM/YYYY");
    const auto times = timeFormatSelectionOptions("Asia/Dhaka", clock);
    ASSERT_EQ(times.size(), 15u);
    EXPECT_EQ(times[0].subtitle, "HH:MM A");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
