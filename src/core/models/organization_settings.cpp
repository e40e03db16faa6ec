#include "core/models/organization_settings.h"

#include <charconv>

#include "core/models/ordered_json_text.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

std::optional<long long> readCount(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const std::string trimmed = trim(*text);
    long long value = 0;
    const auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (trimmed.empty() || error != std::errc() || end != trimmed.data() + trimmed.size()) return std::nullopt;
    return value;
}

bool readAllowed(const Json& capabilities, std::string_view key) {
    const auto text = orderedJsonText(capabilities, key);
    return text == "true" || text == "1";
}

}  // namespace

bool isRemoteLogoPath(std::string_view path) {
    const std::string text = toLowerAscii(trimView(path));
    return startsWith(text, "http://") || startsWith(text, "https://");
}

OrganizationSettings OrganizationSettings::fromJson(const Json& map, const Json& capabilities) {
    OrganizationSettings settings;
    settings.id = orderedJsonText(map, "id", "tenant_id");
    settings.name = orderedJsonText(map, "name").value_or("");
    settings.subdomain = orderedJsonText(map, "subdomain");
    settings.domain = orderedJsonText(map, "domain");
    settings.logoUrl = orderedJsonText(map, "logo_url", "logo");
    settings.email = orderedJsonText(map, "email");
    settings.taxId = orderedJsonText(map, "tax_id");
    settings.organizationTypeId = orderedJsonText(map, "organization_type_id");
    settings.organizationType = orderedJsonText(map, "organization_type");
    settings.organizationId = orderedJsonText(map, "organization_id");
    settings.address = orderedJsonText(map, "address");
    settings.website = orderedJsonText(map, "website");
    settings.country = orderedJsonText(map, "country", "country_name").value_or("USA");
    settings.countryIso = toLowerAscii(orderedJsonText(map, "country_iso").value_or("us"));
    settings.dialingCode = orderedJsonText(map, "dialing_code").value_or("+1");
    settings.phone = orderedJsonText(map, "phone").value_or("");
    settings.currencyCode = orderedJsonText(map, "currency_code").value_or("USD");
    settings.currencyName = orderedJsonText(map, "currency_name").value_or("US Dollar");
    settings.currencySymbol = orderedJsonText(map, "currency_symbol").value_or("$");
    settings.currencySafeSymbol = orderedJsonText(map, "currency_safe_symbol").value_or("USD");
    settings.timezone = orderedJsonText(map, "timezone").value_or("UTC");
    settings.dateFormat = orderedJsonText(map, "date_format").value_or("d/m/Y");
    settings.timeFormat = orderedJsonText(map, "time_format").value_or("h:i A");
    const Json& allowed = capabilities.is_object() ? capabilities : Json::object();
    // The organization's own count, when it has one, is the count even when it does not parse.
    auto changeText = orderedJsonText(map, "subdomain_change_count");
    if (!changeText) changeText = orderedJsonText(allowed, "subdomain_change_count");
    settings.subdomainChangeCount = readCount(changeText).value_or(0);
    settings.subdomainChangeLimit = readCount(orderedJsonText(allowed, "subdomain_change_limit")).value_or(1);
    settings.canChangeSubdomain = readAllowed(allowed, "can_change_subdomain");
    settings.canChangeDomain = readAllowed(allowed, "can_change_domain");
    return settings;
}

std::vector<std::pair<std::string, std::string>> OrganizationSettings::toFormFields() const {
    std::vector<std::pair<std::string, std::string>> fields = {
        {"name", name},
        {"email", email.value_or("")},
        {"tax_id", taxId.value_or("")},
        {"organization_type_id", organizationTypeId.value_or("")},
        {"organization_type", organizationType.value_or("")},
        {"organization_id", organizationId.value_or("")},
        {"subdomain", subdomain.value_or("")},
        {"domain", domain.value_or("")},
        {"address", address.value_or("")},
        {"website", website.value_or("")},
        {"country", country},
        {"country_iso", countryIso},
        {"dialing_code", dialingCode},
        {"phone", phone},
        {"currency_code", currencyCode},
        {"currency_name", currencyName},
        {"currency_symbol", currencySymbol},
        {"currency_safe_symbol", currencySafeSymbol},
        {"timezone", timezone},
        {"date_format", dateFormat},
        {"time_format", timeFormat},
    };
    if (id && !id->empty()) fields.emplace_back("tenant_id", *id);
    return fields;
}

Json OrganizationSettings::toLocalMap() const {
    const auto orNull = [](const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); };
    return Json{
        {"name", name},
        {"email", orNull(email)},
        {"tax_id", orNull(taxId)},
        {"organization_type_id", orNull(organizationTypeId)},
        {"organization_type", orNull(organizationType)},
        {"organization_id", orNull(organizationId)},
        {"address", orNull(address)},
        {"website", orNull(website)},
        {"country", country},
        {"country_iso", countryIso},
        {"dialing_code", dialingCode},
        {"phone", phone},
        {"currency_code", currencyCode},
        {"currency_name", currencyName},
        {"currency_symbol", currencySymbol},
        {"currency_safe_symbol", currencySafeSymbol},
        {"timezone", timezone},
        {"date_format", dateFormat},
        {"time_format", timeFormat},
        {"logo", orNull(logoUrl)},
        {"subdomain", orNull(subdomain)},
        {"domain", orNull(domain)},
    };
}

SubdomainCheckResult SubdomainCheckResult::fromJson(const Json& map) {
    SubdomainCheckResult result;
    if (!map.is_object()) return result;
    const auto available = map.find("available");
    result.available = available != map.end() && available->is_boolean() && available->get<bool>();
    result.message = orderedJsonText(map, "message").value_or("");
    return result;
}

}  // namespace shelvora
