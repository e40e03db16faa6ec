#include "features/dashboard/domain/profile_form.h"

#include <cctype>
#include <vector>

#include "core/config/app_config.h"
#include "core/utils/phone_number_utils.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

}  // namespace

bool isStaffSession(const AppConfig& config) {
    return config.sessionUserId().has_value() && !config.isAdmin();
}

std::string profileSessionValue(const AppConfig& config, const std::optional<std::string>& session,
                                const std::string& adminValue) {
    if (session && !session->empty()) return *session;
    return isStaffSession(config) ? std::string() : adminValue;
}

ProfileFormValues profileFormFromSession(const AppConfig& config) {
    // A staff member's empty field stays empty: the administrator's values are not theirs to save.
    const auto profileSessionOr = [&config](const std::optional<std::string>& session, const std::string& fallback) {
        return profileSessionValue(config, session, fallback);
    };
    ProfileFormValues values;
    values.name = profileSessionOr(config.sessionName(), config.adminName());
    values.email = profileSessionOr(config.sessionEmail(), config.adminEmail());
    values.designation = profileSessionOr(config.sessionDesignation(), config.adminDesignation());
    const std::string dialingCode = profileSessionOr(config.sessionDialingCode(), config.adminDialingCode());
    const std::string iso = profileSessionOr(config.sessionCountryIso(), config.adminCountryIso());
    const std::string countryName = profileSessionOr(config.sessionCountry(), config.adminCountry());
    values.country = CountryService::getByCodeOrDialingCode(dialingCode, iso, countryName);
    values.phone = stripExplicitDialingCode(profileSessionOr(config.sessionPhone(), config.adminPhone()),
                                            values.country.dialingCode);
    if (auto address = config.sessionAddress(); address || isStaffSession(config)) {
        values.address = address.value_or("");
    } else {
        values.address = config.establishmentAddress().value_or("");
    }
    if (const auto image = config.sessionProfileImage(); image && !image->empty()) {
        if (startsWith(*image, "http://") || startsWith(*image, "https://")) {
            values.remoteImageUrl = image;
        } else {
            values.localImagePath = image;
        }
    }
    return values;
}

std::string profileSignature(const ProfileFormValues& values) {
    const std::vector<std::string> parts{
        trim(values.name),
        trim(values.designation),
        trim(values.country.dialingCode),
        trim(values.country.name),
        trim(toLowerAscii(values.country.code)),
        trim(values.phone),
        trim(values.address),
        values.localImagePath.value_or(""),
        values.remoteImageUrl.value_or(""),
        std::to_string(values.imageRevision),
    };
    return join(parts, "\x1F");
}

std::string profileDisplayRole(const std::optional<std::string>& role, AppMode mode) {
    const std::string source =
        role && !trim(*role).empty() ? *role : std::string(mode == AppMode::Local ? "admin" : "member");
    std::vector<std::string> words;
    std::string word;
    const auto flush = [&] {
        if (word.empty()) return;
        word = toLowerAscii(word);
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
        words.push_back(word);
        word.clear();
    };
    for (const char c : source) {
        if (c == '_' || c == '-' || isAsciiSpace(c)) {
            flush();
        } else {
            word += c;
        }
    }
    flush();
    return join(words, " ");
}

std::string fallbackProfileImageId(const AppConfig& config) {
    for (const auto& candidate : {config.lastLoginUserId(), config.sessionEmail(), std::optional(config.adminEmail())}) {
        if (candidate && !isBlank(*candidate)) return *candidate;
    }
    return "profile";
}

}  // namespace shelvora
