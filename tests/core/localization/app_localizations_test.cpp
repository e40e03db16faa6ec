#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/localization/app_localizations.h"
#include "core/localization/app_localizations_ar.h"
#include "core/localization/app_localizations_bn.h"
#include "core/localization/app_localizations_en.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Getter = std::string_view (AppLocalizations::*)() const;

struct Key {
    std::string_view name;
    Getter getter;
};

// Every plain key of the catalogue.
const std::vector<Key> kAllKeys{
    {"common_internetConnectionRequired", &AppLocalizations::common_internetConnectionRequired},
    {"common_errorSecurityBlock", &AppLocalizations::common_errorSecurityBlock},
    {"common_errorServiceUnavailable", &AppLocalizations::common_errorServiceUnavailable},
    {"common_errorServerNotFound", &AppLocalizations::common_errorServerNotFound},
    {"common_errorTimeout", &AppLocalizations::common_errorTimeout},
    {"common_errorRequestRefused", &AppLocalizations::common_errorRequestRefused},
    {"common_connectionFailed", &AppLocalizations::common_connectionFailed},
    {"accessionRegister_title", &AppLocalizations::accessionRegister_title},
    {"accounts_desk", &AppLocalizations::accounts_desk},
    {"accounts_donations", &AppLocalizations::accounts_donations},
    {"accounts_expenses", &AppLocalizations::accounts_expenses},
    {"accounts_invoices", &AppLocalizations::accounts_invoices},
    {"accounts_manager", &AppLocalizations::accounts_manager},
    {"acquisitions_title", &AppLocalizations::acquisitions_title},
    {"analytics_title", &AppLocalizations::analytics_title},
    {"calendar_title", &AppLocalizations::calendar_title},
    {"circulationMenu_activeLoans", &AppLocalizations::circulationMenu_activeLoans},
    {"circulationMenu_desk", &AppLocalizations::circulationMenu_desk},
    {"circulationMenu_exceptions", &AppLocalizations::circulationMenu_exceptions},
    {"circulationMenu_history", &AppLocalizations::circulationMenu_history},
    {"circulationMenu_manager", &AppLocalizations::circulationMenu_manager},
    {"circulationMenu_reservations", &AppLocalizations::circulationMenu_reservations},
    {"collectionManager_menu", &AppLocalizations::collectionManager_menu},
    {"collectionMaterialTypes_title", &AppLocalizations::collectionMaterialTypes_title},
    {"controls_close", &AppLocalizations::controls_close},
    {"controls_theme", &AppLocalizations::controls_theme},
    {"controls_themeLight", &AppLocalizations::controls_themeLight},
    {"controls_themeDark", &AppLocalizations::controls_themeDark},
    {"controls_themeSystem", &AppLocalizations::controls_themeSystem},
    {"controls_selectLanguage", &AppLocalizations::controls_selectLanguage},
    {"controls_preferenceSaveFailed", &AppLocalizations::controls_preferenceSaveFailed},
    {"controls_typeExactlyToConfirm", &AppLocalizations::controls_typeExactlyToConfirm},
    {"controls_collectionView", &AppLocalizations::controls_collectionView},
    {"controls_tableView", &AppLocalizations::controls_tableView},
    {"controls_gridView", &AppLocalizations::controls_gridView},
    {"controls_openImagePreview", &AppLocalizations::controls_openImagePreview},
    {"collections_printLabels", &AppLocalizations::collections_printLabels},
    {"collections_title", &AppLocalizations::collections_title},
    {"dashboard_about", &AppLocalizations::dashboard_about},
    {"dashboard_dashboardSidebarTitle", &AppLocalizations::dashboard_dashboardSidebarTitle},
    {"dashboard_help", &AppLocalizations::dashboard_help},
    {"dashboard_helpCommunity", &AppLocalizations::dashboard_helpCommunity},
    {"dashboard_helpContact", &AppLocalizations::dashboard_helpContact},
    {"dashboard_helpGuide", &AppLocalizations::dashboard_helpGuide},
    {"dashboard_helpSupport", &AppLocalizations::dashboard_helpSupport},
    {"dashboard_softwareInfo", &AppLocalizations::dashboard_softwareInfo},
    {"dataMigration_title", &AppLocalizations::dataMigration_title},
    {"dataQuality_manager", &AppLocalizations::dataQuality_manager},
    {"dataQuality_title", &AppLocalizations::dataQuality_title},
    {"database_title", &AppLocalizations::database_title},
    {"ill_title", &AppLocalizations::ill_title},
    {"libraryCards_title", &AppLocalizations::libraryCards_title},
    {"libraryManager_menu", &AppLocalizations::libraryManager_menu},
    {"locations_title", &AppLocalizations::locations_title},
    {"memberManager_menu", &AppLocalizations::memberManager_menu},
    {"memberServiceRequests_title", &AppLocalizations::memberServiceRequests_title},
    {"memberTypes_title", &AppLocalizations::memberTypes_title},
    {"members_title", &AppLocalizations::members_title},
    {"membershipPlans_title", &AppLocalizations::membershipPlans_title},
    {"migrationRemap_title", &AppLocalizations::migrationRemap_title},
    {"navigationHub_all", &AppLocalizations::navigationHub_all},
    {"navigationHub_customizeQuick", &AppLocalizations::navigationHub_customizeQuick},
    {"navigationHub_quick", &AppLocalizations::navigationHub_quick},
    {"navigationHub_reportsTitle", &AppLocalizations::navigationHub_reportsTitle},
    {"navigationHub_searchTitle", &AppLocalizations::navigationHub_searchTitle},
    {"notification_title", &AppLocalizations::notification_title},
    {"opacSettings_title", &AppLocalizations::opacSettings_title},
    {"pendingRegistrations_title", &AppLocalizations::pendingRegistrations_title},
    {"periodicals_register", &AppLocalizations::periodicals_register},
    {"periodicals_title", &AppLocalizations::periodicals_title},
    {"publicPage_title", &AppLocalizations::publicPage_title},
    {"readingRoom_checkInOut", &AppLocalizations::readingRoom_checkInOut},
    {"readingRoom_reservations", &AppLocalizations::readingRoom_reservations},
    {"readingRoom_rooms", &AppLocalizations::readingRoom_rooms},
    {"readingRoom_settings", &AppLocalizations::readingRoom_settings},
    {"readingRoom_tablesSeats", &AppLocalizations::readingRoom_tablesSeats},
    {"readingRoom_title", &AppLocalizations::readingRoom_title},
    {"reporting_reports", &AppLocalizations::reporting_reports},
    {"scheduledReporting_title", &AppLocalizations::scheduledReporting_title},
    {"settings_organization", &AppLocalizations::settings_organization},
    {"settings_softwareUpdate", &AppLocalizations::settings_softwareUpdate},
    {"setup_systemSettingsTitle", &AppLocalizations::setup_systemSettingsTitle},
    {"staffAccounts_menu", &AppLocalizations::staffAccounts_menu},
    {"staffRoles_menu", &AppLocalizations::staffRoles_menu},
    {"visitor_desk", &AppLocalizations::visitor_desk},
    {"visitor_history", &AppLocalizations::visitor_history},
    {"visitor_insideTitle", &AppLocalizations::visitor_insideTitle},
    {"visitor_title", &AppLocalizations::visitor_title},
};

// The code points of a UTF-8 text, or none when the bytes are not well-formed UTF-8.
std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + extra >= text.size()) return std::nullopt;  // cut off mid-sequence
        for (int k = 1; k <= extra; ++k) {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xC0) != 0x80) return std::nullopt;
            cp = (cp << 6) | (byte & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

bool hasCodePointIn(std::string_view text, char32_t first, char32_t last) {
    const auto decoded = decodeUtf8(text);
    if (!decoded) return false;
    for (char32_t cp : *decoded) {
        if (cp >= first && cp <= last) return true;
    }
    return false;
}

bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

TEST(AppLocalizations, LookupGivesTheCatalogueOfTheLocalesLanguage) {
    struct Case {
        std::string_view locale;
        std::string_view localeName;
        AppLanguage language;
    };
    const std::vector<Case> cases{
        {"en", "en", AppLanguage::English},
        {"bn", "bn", AppLanguage::Bengali},
        {"ar", "ar", AppLanguage::Arabic},
        // Script and country are ignored; the catalogue keeps its canonical name.
        {"bn_BD", "bn", AppLanguage::Bengali},
        {"bn-BD", "bn", AppLanguage::Bengali},
        {"ar-Arab-EG", "ar", AppLanguage::Arabic},
        {"en_US", "en", AppLanguage::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale));
        EXPECT_TRUE(isSupportedAppLocale(c.locale));
        const AppLocalizations& catalogue = lookupAppLocalizations(c.locale);
        EXPECT_EQ(catalogue.localeName(), c.localeName);
        EXPECT_EQ(catalogue.language(), c.language);
        EXPECT_EQ(appLanguageFromCode(catalogue.localeName()), catalogue.language());
        // One process-wide catalogue per language, whichever form of the locale asked for it.
        EXPECT_EQ(&catalogue, &lookupAppLocalizations(c.localeName));
        EXPECT_EQ(&catalogue, &resolveAppLocalizations(c.locale));
    }
    EXPECT_NE(dynamic_cast<const AppLocalizationsEn*>(&lookupAppLocalizations("en")), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsBn*>(&lookupAppLocalizations("bn_BD")), nullptr);
    EXPECT_NE(dynamic_cast<const AppLocalizationsAr*>(&lookupAppLocalizations("ar")), nullptr);
}

TEST(AppLocalizations, EverySupportedLocaleLoadsUnderItsOwnName) {
    ASSERT_EQ(AppLocalizations::supportedLocales.size(), 3u);
    EXPECT_EQ(AppLocalizations::supportedLocales[0], "ar");
    EXPECT_EQ(AppLocalizations::supportedLocales[1], "bn");
    EXPECT_EQ(AppLocalizations::supportedLocales[2], "en");
    for (std::string_view locale : AppLocalizations::supportedLocales) {
        EXPECT_EQ(lookupAppLocalizations(locale).localeName(), locale);
    }
}

TEST(AppLocalizations, UnsupportedLocaleIsRefusedByLookupAndResolvedToEnglish) {
    const AppLocalizations& english = lookupAppLocalizations("en");
    // Only the whole language subtag counts: no prefixes, no longer words.
    for (std::string_view locale : {"fr", "fr_FR", "", "e", "enx", "english", "_en", "zh-Hans-CN"}) {
        SCOPED_TRACE("\"" + std::string(locale) + "\"");
        EXPECT_FALSE(isSupportedAppLocale(locale));
        try {
            lookupAppLocalizations(locale);
            ADD_FAILURE() << "lookup accepted an unsupported locale";
        } catch (const std::invalid_argument& error) {
            EXPECT_NE(std::string(error.what()).find("\"" + std::string(locale) + "\""),
                      std::string::npos)
                << error.what();
        }
        EXPECT_EQ(&resolveAppLocalizations(locale), &english);
    }
}

TEST(AppLocalizations, EveryKeyHasATextInTheScriptOfEachLanguage) {
    const AppLocalizations& en = lookupAppLocalizations("en");
    const AppLocalizations& bn = lookupAppLocalizations("bn");
    const AppLocalizations& ar = lookupAppLocalizations("ar");
    for (const Key& key : kAllKeys) {
        SCOPED_TRACE(std::string(key.name));
        const std::string_view english = (en.*key.getter)();
        const std::string_view bengali = (bn.*key.getter)();
        const std::string_view arabic = (ar.*key.getter)();
        EXPECT_FALSE(english.empty());
        EXPECT_TRUE(isAscii(english)) << english;
        EXPECT_TRUE(decodeUtf8(bengali).has_value());
        EXPECT_TRUE(decodeUtf8(arabic).has_value());
        if (key.name == "opacSettings_title") {
            // The product name is not translated.
            EXPECT_EQ(bengali, "OPAC");
            EXPECT_EQ(arabic, "OPAC");
            continue;
        }
        EXPECT_TRUE(hasCodePointIn(bengali, U'\u0980', U'\u09FF')) << bengali;
        EXPECT_TRUE(hasCodePointIn(arabic, U'\u0600', U'\u06FF')) << arabic;
    }
}

TEST(AppLocalizations, ExactTexts) {
    struct Case {
        std::string_view key;
        Getter getter;
        std::string_view english;
        std::string_view bengali;
        std::string_view arabic;
    };
    const std::vector<Case> cases{
        {"accounts_manager", &AppLocalizations::accounts_manager, "Accounts Manager",
         "অ্যাকাউন্টস ম্যানেজার", "مدير الحسابات"},
        {"circulationMenu_exceptions", &AppLocalizations::circulationMenu_exceptions, "Overdues",
         "বকেয়া", "المتأخرات"},
        // The two reservation labels share English and Arabic but not Bengali.
        {"circulationMenu_reservations", &AppLocalizations::circulationMenu_reservations,
         "Reservations", "সংরক্ষণ", "الحجوزات"},
        {"readingRoom_reservations", &AppLocalizations::readingRoom_reservations, "Reservations",
         "বুকিং", "الحجوزات"},
        {"readingRoom_checkInOut", &AppLocalizations::readingRoom_checkInOut,
         "Check-In / Check-Out", "চেক-ইন / চেক-আউট", "دخول القاعة / مغادرة القاعة"},
        {"navigationHub_customizeQuick", &AppLocalizations::navigationHub_customizeQuick,
         "Customize quick menu", "দ্রুত মেনু সাজান", "تخصيص القائمة السريعة"},
        {"opacSettings_title", &AppLocalizations::opacSettings_title, "OPAC", "OPAC", "OPAC"},
        {"common_errorRequestRefused", &AppLocalizations::common_errorRequestRefused,
         "The server was reached, but the connection was refused. Please check the URL and your "
         "credentials.",
         "সার্ভারে পৌঁছানো গেছে, কিন্তু সংযোগ প্রত্যাখ্যান করা হয়েছে। URL এবং আপনার তথ্য পরীক্ষা করুন।",
         "تم الوصول إلى الخادم، لكنه رفض الاتصال. يرجى التحقق من الرابط وبياناتك."},
        {"common_connectionFailed", &AppLocalizations::common_connectionFailed,
         "Connection failed. Please check the URL and your internet.",
         "সংযোগ ব্যর্থ হয়েছে। URL এবং ইন্টারনেট সংযোগ পরীক্ষা করুন।",
         "فشل الاتصال. يرجى التحقق من الرابط والإنترنت."},
    };
    const AppLocalizations& en = lookupAppLocalizations("en");
    const AppLocalizations& bn = lookupAppLocalizations("bn");
    const AppLocalizations& ar = lookupAppLocalizations("ar");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key));
        EXPECT_EQ((en.*c.getter)(), c.english);
        EXPECT_EQ((bn.*c.getter)(), c.bengali);
        EXPECT_EQ((ar.*c.getter)(), c.arabic);
    }
}

TEST(AppLocalizations, DeleteSelectedFailedAppendsTheErrorDirectly) {
    struct Case {
        std::string_view locale;
        std::string_view error;
        std::string_view expected;
    };
    const std::vector<Case> cases{
        {"en", "database is locked", "Unable to delete selected items: database is locked"},
        {"bn", "database is locked", "নির্বাচিত আইটেম মুছতে ব্যর্থ: database is locked"},
        {"ar", "database is locked", "تعذر حذف المواد المحددة: database is locked"},
        // No error text: the prefix alone, trailing space included.
        {"en", "", "Unable to delete selected items: "},
        {"bn", "", "নির্বাচিত আইটেম মুছতে ব্যর্থ: "},
        {"ar", "", "تعذر حذف المواد المحددة: "},
        // The error is taken as it is, spaces and all.
        {"en", " শেলফ ব্যবহৃত ", "Unable to delete selected items:  শেলফ ব্যবহৃত "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " / \"" + std::string(c.error) + "\"");
        EXPECT_EQ(lookupAppLocalizations(c.locale).collections_deleteSelectedFailed(c.error),
                  c.expected);
    }
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
