#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

// The organization's profile and regional settings as the settings page edits them.
struct OrganizationSettings {
    std::optional<std::string> id;
    std::string name;
    std::optional<std::string> subdomain;  // the public Library ID
    std::optional<std::string> domain;
    std::optional<std::string> logoUrl;
    std::optional<std::string> email;
    std::optional<std::string> taxId;
    std::optional<std::string> organizationTypeId;
    std::optional<std::string> organizationType;
    std::optional<std::string> organizationId;
    std::optional<std::string> address;
    std::optional<std::string> website;
    std::string country = "USA";
    std::string countryIso = "us";
    std::string dialingCode = "+1";
    std::string phone;
    std::string currencyCode = "USD";
    std::string currencyName = "US Dollar";
    std::string currencySymbol = "$";
    std::string currencySafeSymbol = "USD";
    std::string timezone = "UTC";
    std::string dateFormat = "d/m/Y";
    std::string timeFormat = "h:i A";
    long long subdomainChangeCount = 0;
    long long subdomainChangeLimit = 1;
    bool canChangeSubdomain = false;
    bool canChangeDomain = false;

    // Reads an organization object and the server's "capabilities" object (null when none).
    // Every value is read through its text form; missing keys take their defaults.
    static OrganizationSettings fromJson(const nlohmann::ordered_json& map,
                                         const nlohmann::ordered_json& capabilities = nullptr);

    // The text fields of a multipart settings save, in the order the server expects.
    std::vector<std::pair<std::string, std::string>> toFormFields() const;
    // The organization profile row of the local store (library_info columns; "logo" is the
    // logo's file path), absent texts as null.
    nlohmann::ordered_json toLocalMap() const;

    bool operator==(const OrganizationSettings&) const = default;
};

// Whether a stored logo is a web address rather than a file of this machine ("http://" or
// "https://" after trimming, any letter case).
bool isRemoteLogoPath(std::string_view path);

// The answer of a Library ID check.
struct SubdomainCheckResult {
    bool available = false;
    std::string message;

    // `available` only for a JSON true.
    static SubdomainCheckResult fromJson(const nlohmann::ordered_json& map);

    bool operator==(const SubdomainCheckResult&) const = default;
};

}  // namespace shelvora
