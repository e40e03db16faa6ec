#include "features/settings/domain/organization_settings_form.h"

#include <array>
#include <cmath>

#include "core/utils/text.h"
#include "core/utils/timezone_utils.h"

namespace shelvora {
namespace {

constexpr std::array<OrganizationTypeOption, 11> kOrganizationTypes = {{
    {"school", "School"},
    {"college", "College"},
    {"university", "University"},
    {"educational_institute", "Educational Institute"},
    {"home_library", "Home Library"},
    {"community_library", "Community Library"},
    {"public_library", "Public Library"},
    {"company", "Company"},
    {"business", "Business"},
    {"government", "Government"},
    {"others", "Others"},
}};

constexpr char kSeparator = '\x1F';

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool filled(std::string_view text) { return !trimView(text).empty(); }

std::optional<std::string> optionalText(std::string_view text) { return std::string(trimView(text)); }

}  // namespace

std::string_view organizationTabName(OrganizationTab tab) {
    switch (tab) {
        case OrganizationTab::General: return "general";
        case OrganizationTab::DateTime: return "dateTime";
        case OrganizationTab::Currency: return "currency";
        case OrganizationTab::Cloud: return "cloud";
    }
    return "general";
}

std::span<const OrganizationTypeOption> organizationTypeOptions() { return kOrganizationTypes; }

std::string resolveOrganizationTypeId(std::optional<std::string_view> value, std::optional<std::string_view> label) {
    const std::string key = toLowerAscii(trimView(value.value_or("")));
    for (const auto& option : kOrganizationTypes) {
        if (key == option.value) return key;
    }
    const std::string wanted = toLowerAscii(trimView(label.value_or("")));
    for (const auto& option : kOrganizationTypes) {
        if (!wanted.empty() && wanted == toLowerAscii(option.label)) return std::string(option.value);
    }
    return wanted.empty() ? std::string() : std::string("others");
}

std::optional<std::string> organizationTypeCanonical(std::string_view value) {
    if (value == "others") return std::nullopt;
    for (const auto& option : kOrganizationTypes) {
        if (value == option.value) return std::string(option.label);
    }
    return std::nullopt;
}

bool isValidOrganizationEmail(std::string_view email) {
    std::size_t at = std::string_view::npos;
    for (std::size_t i = 0; i < email.size(); ++i) {
        if (isBlank(email[i])) return false;
        if (email[i] == '@') {
            if (at != std::string_view::npos) return false;
            at = i;
        }
    }
    if (at == std::string_view::npos || at == 0) return false;
    const std::string_view domain = email.substr(at + 1);
    // A dot with at least one character on each side.
    for (std::size_t i = 1; i + 1 < domain.size(); ++i) {
        if (domain[i] == '.') return true;
    }
    return false;
}

std::string bareCustomDomain(std::string_view domain) {
    std::string text = toLowerAscii(trimView(domain));
    for (std::string_view scheme : {"http://", "https://"}) {
        if (startsWith(text, scheme)) {
            text.erase(0, scheme.size());
            break;
        }
    }
    if (const auto slash = text.find('/'); slash != std::string::npos) text.erase(slash);
    return text;
}

CurrencyOption OrganizationSettingsForm::defaultCurrency() {
    if (auto usd = CurrencyService::findByCode("USD")) return *usd;
    return {"USD", "US Dollar", "$", "USD"};
}

OrganizationSettingsForm OrganizationSettingsForm::fromRecord(const OrganizationSettings& record) {
    OrganizationSettingsForm form;
    form.name = record.name;
    form.email = record.email.value_or("");
    form.subdomain = record.subdomain.value_or("");
    form.domain = record.domain.value_or("");
    form.address = record.address.value_or("");
    form.website = record.website.value_or("");
    form.taxId = record.taxId.value_or("");
    form.organizationTypeId = resolveOrganizationTypeId(record.organizationTypeId, record.organizationType);
    if (record.organizationType) {
        form.organizationType = *record.organizationType;
    } else {
        form.organizationType = organizationTypeCanonical(form.organizationTypeId).value_or("");
    }
    form.organizationId = record.organizationId.value_or("");
    form.phone = record.phone;
    form.currency = CurrencyService::normalize(record.currencyCode, record.currencyName, record.currencySafeSymbol,
                                               record.currencySymbol);
    form.timezone = record.timezone;
    form.dateFormat = record.dateFormat;
    form.timeFormat = record.timeFormat;
    // The country comes from the ISO code, else the dialing code; the stored name is not used.
    form.country = CountryService::getByCodeOrDialingCode(record.dialingCode, record.countryIso);
    return form;
}

std::string OrganizationSettingsForm::signature() const {
    const std::string parts[] = {
        trim(name),
        toLowerAscii(trimView(email)),
        toLowerAscii(trimView(subdomain)),
        bareCustomDomain(domain),
        trim(address),
        trim(website),
        trim(taxId),
        trim(organizationTypeId),
        trim(organizationType),
        trim(organizationId),
        trim(country.name),
        trim(toLowerAscii(country.code)),
        trim(country.dialingCode),
        trim(phone),
        trim(currency.code),
        trim(currency.name),
        trim(currency.symbol),
        trim(currency.safeSymbol),
        trim(timezone),
        trim(dateFormat),
        trim(timeFormat),
        pendingLogoPath.value_or(""),
    };
    std::string joined;
    for (std::size_t i = 0; i < std::size(parts); ++i) {
        if (i > 0) joined += kSeparator;
        joined += parts[i];
    }
    return joined;
}

void OrganizationSettingsForm::chooseType(std::string_view value) {
    organizationTypeId = std::string(value);
    organizationType = value == "others" ? std::string() : organizationTypeCanonical(value).value_or("");
}

std::string OrganizationSettingsForm::typeValueForSave() const {
    std::string own = trim(organizationType);
    if (organizationTypeId == "others") return own;
    return organizationTypeCanonical(organizationTypeId).value_or(own);
}

bool OrganizationSettingsForm::showsOwnTypeField() const {
    return organizationTypeId == "others" || (organizationTypeId.empty() && filled(organizationType));
}

EffectiveDateTime effectiveDateTime(const OrganizationSettingsForm& form) {
    EffectiveDateTime effective;
    effective.zone = trim(form.timezone);
    if (effective.zone.empty()) effective.zone = "UTC";
    effective.dateFormat = trim(form.dateFormat);
    if (effective.dateFormat.empty()) effective.dateFormat = "d/m/Y";
    effective.timeFormat = trim(form.timeFormat);
    if (effective.timeFormat.empty()) effective.timeFormat = "h:i A";
    effective.zoneValid = TimezoneUtils::isValidTimezone(effective.zone);
    effective.dateValid = TimezoneUtils::isAllowedDateFormat(effective.dateFormat);
    effective.timeValid = TimezoneUtils::isAllowedTimeFormat(effective.timeFormat);
    return effective;
}

std::optional<OrganizationFormRefusal> validateOrganizationForm(const OrganizationSettingsForm& form, bool cloud,
                                                                const std::optional<OrganizationSettings>& loaded,
                                                                const std::optional<SubdomainCheckResult>& check) {
    using Problem = OrganizationFormProblem;
    if (!filled(form.name)) return OrganizationFormRefusal{Problem::NameRequired, std::nullopt, {}};
    const std::string email = trim(form.email);
    if (!email.empty() && !isValidOrganizationEmail(email)) {
        return OrganizationFormRefusal{Problem::InvalidEmail, std::nullopt, {}};
    }
    const EffectiveDateTime effective = effectiveDateTime(form);
    if (!effective.zoneValid) return OrganizationFormRefusal{Problem::InvalidTimezone, OrganizationTab::DateTime, {}};
    if (!effective.dateValid) return OrganizationFormRefusal{Problem::InvalidDateFormat, OrganizationTab::DateTime, {}};
    if (!effective.timeValid) return OrganizationFormRefusal{Problem::InvalidTimeFormat, OrganizationTab::DateTime, {}};
    if (cloud) {
        const std::string saved = loaded && loaded->subdomain ? *loaded->subdomain : std::string();
        if (trim(form.subdomain) != saved && check && !check->available) {
            return OrganizationFormRefusal{Problem::SubdomainUnavailable, OrganizationTab::Cloud, check->message};
        }
    }
    return std::nullopt;
}

OrganizationSettings organizationRecordToSave(const OrganizationSettingsForm& form, bool cloud,
                                              const std::optional<OrganizationSettings>& loaded,
                                              const std::optional<std::string>& tenantId,
                                              const std::optional<std::string>& logo) {
    OrganizationSettings record;
    record.id = loaded && loaded->id ? loaded->id : tenantId;
    record.name = trim(form.name);
    record.email = optionalText(form.email);
    record.taxId = optionalText(form.taxId);
    record.organizationId = optionalText(form.organizationId);
    record.address = optionalText(form.address);
    record.website = optionalText(form.website);
    record.phone = trim(form.phone);
    if (cloud) {
        record.subdomain = toLowerAscii(trimView(form.subdomain));
        record.domain = bareCustomDomain(form.domain);
    } else if (loaded) {
        record.subdomain = loaded->subdomain;
        record.domain = loaded->domain;
    }
    record.logoUrl = logo;
    record.organizationTypeId = form.organizationTypeId;
    record.organizationType = form.typeValueForSave();
    record.country = form.country.name;
    record.countryIso = toLowerAscii(form.country.code);
    record.dialingCode = form.country.dialingCode;
    record.currencyCode = form.currency.code;
    record.currencyName = form.currency.name;
    record.currencySymbol = form.currency.symbol;
    record.currencySafeSymbol = form.currency.safeSymbol;
    const EffectiveDateTime effective = effectiveDateTime(form);
    record.timezone = effective.zone;
    record.dateFormat = effective.dateFormat;
    record.timeFormat = effective.timeFormat;
    record.subdomainChangeCount = 0;
    record.subdomainChangeLimit = 1;
    return record;
}

std::optional<std::string> savedLogoForMode(const std::optional<OrganizationSettings>& loaded, bool cloud) {
    if (!loaded || !loaded->logoUrl) return std::nullopt;
    std::string logo = trim(*loaded->logoUrl);
    if (logo.empty()) return std::nullopt;
    if (!cloud && isRemoteLogoPath(logo)) return std::nullopt;
    return logo;
}

OrganizationSettings fallbackOrganizationRecord(const OrganizationFallbackValues& values) {
    OrganizationSettings record;
    record.id = values.tenantId;
    record.name = values.name.value_or("");
    record.logoUrl = values.cloudLogoUrl;
    record.address = values.address;
    record.website = values.website;
    record.country = "USA";
    record.countryIso = "us";
    record.dialingCode = "+1";
    record.currencyCode = values.currency.code;
    record.currencyName = values.currency.name;
    record.currencySymbol = values.currency.symbol;
    record.currencySafeSymbol = values.currency.safeSymbol;
    record.timezone = values.timezone;
    record.dateFormat = values.dateFormat;
    record.timeFormat = values.timeFormat;
    return record;
}

SetupReadiness organizationSetupReadiness(const OrganizationSettingsForm& form, bool cloud, bool hasLogo) {
    struct Group {
        ReadinessGroup group;
        std::vector<bool> checks;
    };
    std::vector<Group> groups = {
        {ReadinessGroup::General,
         {hasLogo, filled(form.name), filled(form.email) && isValidOrganizationEmail(trim(form.email)),
          filled(form.phone), filled(form.country.name), filled(form.address)}},
        {ReadinessGroup::DateTime,
         {TimezoneUtils::isValidTimezone(trim(form.timezone)), TimezoneUtils::isAllowedDateFormat(trim(form.dateFormat)),
          TimezoneUtils::isAllowedTimeFormat(trim(form.timeFormat))}},
        {ReadinessGroup::Currency, {filled(form.currency.code), filled(form.currency.symbol)}},
    };
    if (cloud) groups.push_back({ReadinessGroup::Portal, {filled(form.subdomain), filled(form.domain)}});
    SetupReadiness readiness;
    for (const Group& group : groups) {
        bool complete = true;
        for (bool check : group.checks) {
            ++readiness.total;
            if (check) ++readiness.complete;
            complete = complete && check;
        }
        if (!complete) readiness.missingGroups.push_back(group.group);
    }
    // Whole-number rounding with halves up: (2 * complete * 100 + total) / (2 * total).
    readiness.percent =
        readiness.total == 0 ? 0 : (200 * readiness.complete + readiness.total) / (2 * readiness.total);
    return readiness;
}

std::string organizationPortalUrl(const OrganizationSettingsForm& form, std::string_view portalDomain) {
    const std::string domain = trim(form.domain);
    if (!domain.empty()) return startsWith(domain, "http") ? domain : "https://" + domain;
    const std::string libraryId = trim(form.subdomain);
    if (!libraryId.empty()) return "https://" + libraryId + "." + std::string(portalDomain);
    return {};
}

std::optional<std::string> subdomainToCheck(std::string_view input, const std::optional<OrganizationSettings>& loaded) {
    std::string value = toLowerAscii(trimView(input));
    if (value.empty()) return std::nullopt;
    if (loaded && loaded->subdomain && value == *loaded->subdomain) return std::nullopt;
    return value;
}

}  // namespace shelvora
