#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/config/app_settings.h"
#include "core/services/country_service.h"

namespace shelvora {

class AppConfig;

// What the profile page saves, as its inputs hold it.
struct ProfileFormValues {
    std::string name;
    std::string email;  // shown only; never saved from here
    std::string designation;
    Country country;
    std::string phone;
    std::string address;
    std::optional<std::string> localImagePath;
    std::optional<std::string> remoteImageUrl;
    int imageRevision = 0;
};

// Someone other than the administrator is signed in.
bool isStaffSession(const AppConfig& config);

// A session value; when it is empty, the administrator's value in the administrator's own session
// and nothing in a staff session.
std::string profileSessionValue(const AppConfig& config, const std::optional<std::string>& session,
                                const std::string& adminValue);

// The page's starting values: each session value, else (administrator's session only) the
// administrator's; there the address falls back to the organization's. The phone loses an
// explicit dialing code of the found country.
ProfileFormValues profileFormFromSession(const AppConfig& config);

// One text that changes whenever anything saveable changes (not the e-mail, not passwords):
// the trimmed inputs, the country, the picture and its revision, joined by U+001F.
std::string profileSignature(const ProfileFormValues& values);

// The session role for the role chip: words split at "_", "-" and blanks, each capitalised
// ("system_admin" gives "System Admin"); without a role "Admin" in local mode, "Member" in cloud.
std::string profileDisplayRole(const std::optional<std::string>& role, AppMode mode);

// The stem of the stored profile picture outside local mode (and when no local user row helps):
// the last signed-in user, the session e-mail, the administrator e-mail, else "profile".
std::string fallbackProfileImageId(const AppConfig& config);

// The largest picked or captured picture the page accepts before decoding it.
inline constexpr std::size_t kMaxProfilePictureBytes = 20u * 1024u * 1024u;

}  // namespace shelvora
