#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the organization settings page and its selection dialogs: one constant table per
// language, picked by the active catalogue's language.
struct OrganizationSettingsTexts {
    // Tabs (also the readiness groups) and their panels
    std::string_view general;
    std::string_view dateTime;
    std::string_view currency;
    std::string_view portal;
    std::string_view generalSubtitle;
    std::string_view dateTimeSubtitle;
    std::string_view currencySubtitle;
    std::string_view portalSubtitle;
    // Overview
    std::string_view setupReadiness;
    std::string_view percentComplete;  // "% complete", after the number
    std::string_view needsAttention;
    std::string_view allComplete;
    std::string_view changeLogo;
    std::string_view adjustLogoTitle;
    std::string_view adjustLogoText;
    // General tab
    std::string_view organizationName;
    std::string_view organizationType;
    std::string_view email;
    std::string_view contactNumber;
    std::string_view phoneNumber;
    std::string_view country;
    std::string_view website;
    std::string_view taxId;
    std::string_view organizationId;
    std::string_view address;
    std::string_view typeLabels[11];  // in the order of organizationTypeOptions()
    // Portal tab
    std::string_view libraryPortal;
    std::string_view customDomain;
    std::string_view customDomainNote;
    std::string_view visitPortal;
    std::string_view checkingPortal;
    std::string_view changesUsedPrefix;  // "URL changes used "
    std::string_view changesUsedOf;      // " of "
    std::string_view changesUsedSuffix;  // "."
    std::string_view portalCheckFailed;
    // Date Time tab
    std::string_view timezone;
    std::string_view dateFormat;
    std::string_view timeFormat;
    std::string_view timezoneSearchHint;
    std::string_view previewCaption;
    std::string_view previewBroken;
    std::string_view utcOffset;
    std::string_view offsetNote;
    // Currency tab
    std::string_view currencySearchHint;
    std::string_view currencySymbol;
    // Save row and status
    std::string_view save;
    std::string_view close;
    std::string_view retry;
    std::string_view saved;
    std::string_view loadFailed;
    std::string_view saveFailed;
    std::string_view nameRequired;
    std::string_view invalidEmail;
    std::string_view invalidTimezone;
    std::string_view invalidDateFormat;
    std::string_view invalidTimeFormat;
    std::string_view noPermission;
};

const OrganizationSettingsTexts& organizationSettingsTexts(AppLanguage language);

}  // namespace shelvora
