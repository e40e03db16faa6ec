#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/organization_settings.h"
#include "core/services/country_service.h"
#include "core/services/currency_service.h"

namespace shelvora {

// The tabs of the organization settings page, in strip order; the Portal tab exists in cloud
// mode only.
enum class OrganizationTab { General, DateTime, Currency, Cloud };
// "general", "dateTime", "currency", "cloud" (the names the support log records).
std::string_view organizationTabName(OrganizationTab tab);

// One organization type: the stored value and its English label, which is also the text saved
// beside the value.
struct OrganizationTypeOption {
    std::string_view value;
    std::string_view label;
};
// The eleven types in the order the page offers them, "others" last.
std::span<const OrganizationTypeOption> organizationTypeOptions();
// A listed value (trimmed, any case); else the value of the type whose English label matches
// the label; else "others" for any other label; else "".
std::string resolveOrganizationTypeId(std::optional<std::string_view> value, std::optional<std::string_view> label);
// The English label of a listed value (exact); none for "others" and unknown values.
std::optional<std::string> organizationTypeCanonical(std::string_view value);

// local@domain.tld with no white space and exactly one "@", checked in one pass.
bool isValidOrganizationEmail(std::string_view email);
// A custom domain as it is stored: trimmed, lower-cased, without "http://"/"https://" and
// without anything from the first "/".
std::string bareCustomDomain(std::string_view domain);

// The editable state of the page: the thirteen text inputs and the values chosen outside them.
struct OrganizationSettingsForm {
    std::string name;
    std::string email;
    std::string subdomain;  // the Library ID
    std::string domain;
    std::string address;
    std::string website;
    std::string taxId;
    std::string organizationType;  // the type's text; the user's own text for "others"
    std::string organizationId;
    std::string phone;
    std::string timezone;
    std::string dateFormat;
    std::string timeFormat;
    Country country{"USA", "US", "+1"};
    CurrencyOption currency = defaultCurrency();
    std::string organizationTypeId;
    std::optional<std::string> pendingLogoPath;

    // The form filled from a loaded or saved record.
    static OrganizationSettingsForm fromRecord(const OrganizationSettings& record);
    // USD from the currency table, or its fixed form when the table has none.
    static CurrencyOption defaultCurrency();

    // The normalized values joined by U+001F: the form is changed while this differs from the
    // signature taken after the last load or save.
    std::string signature() const;
    // Picks a type from the list: "others" clears the type text for the user's own words; any
    // other value writes its English label.
    void chooseType(std::string_view value);
    // The type text a save stores: the English label of a listed type whatever the screen's
    // language, the user's text for "others".
    std::string typeValueForSave() const;
    // Whether the own-type text field is shown under the type select.
    bool showsOwnTypeField() const;
};

// Why a save is refused, in the order the checks run.
enum class OrganizationFormProblem {
    NameRequired,
    InvalidEmail,
    InvalidTimezone,
    InvalidDateFormat,
    InvalidTimeFormat,
    SubdomainUnavailable,  // the Library ID check's own message is shown
};
struct OrganizationFormRefusal {
    OrganizationFormProblem problem;
    std::optional<OrganizationTab> tab;  // the tab the page switches to
    std::string message;                 // only for SubdomainUnavailable
};
// The first check the form fails, or none.
std::optional<OrganizationFormRefusal> validateOrganizationForm(const OrganizationSettingsForm& form, bool cloud,
                                                                const std::optional<OrganizationSettings>& loaded,
                                                                const std::optional<SubdomainCheckResult>& check);

// The zone and formats a save stores and the Date Time tab shows: the inputs trimmed, with
// "UTC", "d/m/Y" and "h:i A" for empty ones.
struct EffectiveDateTime {
    std::string zone;
    std::string dateFormat;
    std::string timeFormat;
    bool zoneValid = false;
    bool dateValid = false;
    bool timeValid = false;
    bool allValid() const { return zoneValid && dateValid && timeValid; }
};
EffectiveDateTime effectiveDateTime(const OrganizationSettingsForm& form);

// The record a save sends. Local mode keeps the Library ID and custom domain as loaded (it has
// no portal); `logo` is the logo value after a local logo was stored.
OrganizationSettings organizationRecordToSave(const OrganizationSettingsForm& form, bool cloud,
                                              const std::optional<OrganizationSettings>& loaded,
                                              const std::optional<std::string>& tenantId,
                                              const std::optional<std::string>& logo);

// The saved logo the page shows: the record's logo trimmed, none when empty, and in local mode
// none for a web address.
std::optional<std::string> savedLogoForMode(const std::optional<OrganizationSettings>& loaded, bool cloud);

// What the application already knows when the store has no organization record yet.
struct OrganizationFallbackValues {
    std::optional<std::string> tenantId;
    std::optional<std::string> name;
    std::optional<std::string> cloudLogoUrl;  // only in cloud mode
    std::optional<std::string> address;
    std::optional<std::string> website;
    CurrencyOption currency;
    std::string timezone;
    std::string dateFormat;
    std::string timeFormat;
};
OrganizationSettings fallbackOrganizationRecord(const OrganizationFallbackValues& values);

// The groups of the setup readiness summary.
enum class ReadinessGroup { General, DateTime, Currency, Portal };
struct SetupReadiness {
    int complete = 0;
    int total = 0;
    int percent = 0;
    std::vector<ReadinessGroup> missingGroups;
};
// 11 checks in local mode, 13 in cloud mode; empty date and time inputs count as incomplete.
SetupReadiness organizationSetupReadiness(const OrganizationSettingsForm& form, bool cloud, bool hasLogo);

// The public portal address to visit: the custom domain (with "https://" unless it begins with
// "http"), else the Library ID under the portal domain, else "".
std::string organizationPortalUrl(const OrganizationSettingsForm& form, std::string_view portalDomain);

// The Library ID a check must ask about after the input changed, or none when the check result
// is to be cleared (empty input, or the saved Library ID typed back).
std::optional<std::string> subdomainToCheck(std::string_view input, const std::optional<OrganizationSettings>& loaded);

}  // namespace shelvora
