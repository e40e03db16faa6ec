// The business profile: the organization and its administrator, kept in the local database and
// mirrored in AppConfig.
#include "core/config/app_config.h"

#include "core/services/country_service.h"
#include "core/services/security_service.h"
#include "core/utils/json_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

nlohmann::ordered_json textOrNull(const std::optional<std::string>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

}  // namespace

void AppConfig::loadBusinessData() {
    BusinessProfileStore& store = *_dependencies.businessProfile;

    if (const auto user = store.getUserInfo()) {
        const auto text = [&user](const char* key) { return jsonText(*user, key); };
        const std::string name = text("name").value_or("");
        const std::string designation = text("designation").value_or("");
        const std::string email = text("email").value_or("");
        const std::string dialingCodeColumn = text("dialing_code").value_or("");
        const std::string isoColumn = text("country_iso").value_or("");
        const std::string countryColumn = text("country_name").value_or("");
        // The stored phone is "<dialing code> <number>"; the number may hold blanks itself.
        const std::string phone = text("phone").value_or("");
        const size_t blank = phone.find(' ');

        update([&](State& s) {
            s.adminName = name;
            s.adminDesignation = designation;
            s.adminEmail = email;
            if (blank != std::string::npos) {
                s.adminDialingCode = phone.substr(0, blank);
                s.adminPhone = phone.substr(blank + 1);
            } else {
                s.adminPhone = phone;
            }
            if (!dialingCodeColumn.empty()) s.adminDialingCode = dialingCodeColumn;
            const Country& country = CountryService::getByCodeOrDialingCode(s.adminDialingCode, isoColumn);
            s.adminCountryIso = isoColumn.empty() ? country.isoCode() : toLowerAscii(isoColumn);
            s.adminCountry = countryColumn.empty() ? country.name : countryColumn;

            // Before anyone signs in, the session shows the administrator's profile; it holds no
            // role, so it grants nothing until a sign-in sets one.
            s.sessionName = s.adminName;
            s.sessionEmail = s.adminEmail;
            s.sessionDesignation = s.adminDesignation;
            s.sessionAddress = text("address");
            s.sessionProfileImage = text("profile_image");
            s.sessionPhone = s.adminPhone;
            s.sessionDialingCode = s.adminDialingCode;
            s.sessionCountry = s.adminCountry;
            s.sessionCountryIso = s.adminCountryIso;
        });
    }

    if (const auto library = store.getLibraryInfo()) {
        const auto text = [&library](const char* key) { return jsonText(*library, key); };
        const CurrencyOption currency = CurrencyService::normalize(
            text("currency_code"), text("currency_name"), text("currency_safe_symbol"), text("currency_symbol"));
        // The database wins over "config.json".
        update([&](State& s) {
            s.settings.establishmentName = text("name");
            s.establishmentAddress = text("address");
            s.establishmentWebsite = text("website");
            if (auto logo = text("logo")) s.settings.establishmentLogoUrl = std::move(logo);
            s.settings.currency = currency;
            if (auto timezone = text("timezone")) s.settings.timezone = std::move(*timezone);
            if (auto dateFormat = text("date_format")) s.settings.dateTimeFormat = std::move(*dateFormat);
            if (auto timeFormat = text("time_format")) s.settings.timeFormat = std::move(*timeFormat);
        });
    }
}

void AppConfig::saveBusinessData() {
    BusinessProfileStore& store = *_dependencies.businessProfile;
    const State s = read([](const State& state) { return state; });
    // Until setup is complete nobody can have signed in: setup itself makes the first administrator.
    const ProfileSaveContext context =
        s.settings.isSetupComplete ? ProfileSaveContext::SignedInUser : ProfileSaveContext::FirstRunSetup;

    // Only the hash of a new password reaches the database; without one the stored hash stays.
    std::optional<std::string> password;
    if (!s.pendingPassword.empty()) {
        password = SecurityService::hashPassword(s.pendingPassword);
    } else if (const auto user = store.getUserInfo()) {
        password = jsonText(*user, "password");
    }

    nlohmann::ordered_json administrator;
    administrator["name"] = s.adminName;
    administrator["designation"] = s.adminDesignation;
    administrator["email"] = s.adminEmail;
    administrator["phone"] = s.adminDialingCode + " " + s.adminPhone;
    administrator["dialing_code"] = s.adminDialingCode;
    administrator["country_name"] = s.adminCountry;
    administrator["country_iso"] = s.adminCountryIso;
    administrator["role"] = "admin";
    administrator["is_system_admin"] = 1;
    administrator["password"] = textOrNull(password);
    store.saveUserInfo(administrator, context);

    nlohmann::ordered_json organization;
    organization["name"] = textOrNull(s.settings.establishmentName);
    organization["address"] = textOrNull(s.establishmentAddress);
    organization["website"] = textOrNull(s.establishmentWebsite);
    organization["logo"] = textOrNull(s.settings.establishmentLogoUrl);
    organization["country"] = s.adminCountry;
    organization["country_iso"] = s.adminCountryIso;
    organization["dialing_code"] = s.adminDialingCode;
    organization["phone"] = s.adminPhone;
    organization["currency_code"] = s.settings.currency.code;
    organization["currency_name"] = s.settings.currency.name;
    organization["currency_symbol"] = s.settings.currency.symbol;
    organization["currency_safe_symbol"] = s.settings.currency.safeSymbol;
    organization["timezone"] = s.settings.timezone;
    organization["date_format"] = s.settings.dateTimeFormat;
    organization["time_format"] = s.settings.timeFormat;
    store.saveLibraryInfo(organization, context);

    notifyListeners();
}

}  // namespace shelvora
