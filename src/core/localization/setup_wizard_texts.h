#pragma once

#include <string_view>

namespace shelvora {

// The texts of the first-run setup wizard, its endpoint dialog, logo dialog and country picker:
// one constant table per language, reached through AppLocalizations::setupWizard().
struct SetupWizardTexts {
    // Frame
    std::string_view back;
    std::string_view continueLabel;
    std::string_view finalizeSetup;
    std::string_view enterAllCredentials;
    std::string_view enterMissingCredentials;  // %1: the labels of the fields still empty or wrong
    std::string_view fieldListSeparator;
    std::string_view windowTitleLocal;
    std::string_view windowTitleCloud;
    std::string_view errorPrefix;  // followed directly by the error's text
    std::string_view progress;     // the progress bar's accessible name

    // Language, theme and mode
    std::string_view languageTitle;
    std::string_view languageSubtitle;
    std::string_view themeTitle;
    std::string_view themeSubtitle;
    std::string_view themeSystem;
    std::string_view themeLight;
    std::string_view themeDark;
    std::string_view modeTitle;
    std::string_view modeSubtitle;
    std::string_view localSetup;
    std::string_view localSetupDescription;
    std::string_view cloudSetup;
    std::string_view cloudSetupDescription;
    std::string_view cloudRegistrationRequired;
    std::string_view cloudRegistrationNotice;
    std::string_view registerOrganization;
    std::string_view alreadyRegistered;

    // Endpoint page and dialog
    std::string_view apiTitle;
    std::string_view apiSubtitle;
    std::string_view apiCloudOption;
    std::string_view apiCloudOptionDescription;
    std::string_view apiCustomOption;
    std::string_view apiCustomOptionDescription;
    std::string_view apiBaseUrl;
    std::string_view apiUrlHint;
    std::string_view testConnection;
    std::string_view testingConnection;
    std::string_view connectionSuccessful;
    std::string_view endpointNotAllowed;
    std::string_view apiDialogTitle;
    std::string_view apiDialogSubtitle;
    std::string_view apiDialogCloudOption;
    std::string_view apiDialogCloudDescription;
    std::string_view apiDialogCustomOption;
    std::string_view apiDialogCustomDescription;
    std::string_view apiServerUrl;
    std::string_view save;
    std::string_view close;

    // Administrator
    std::string_view adminTitle;
    std::string_view adminSubtitle;
    std::string_view fullName;
    std::string_view designation;
    std::string_view prefix;
    std::string_view phoneNumber;
    std::string_view emailAddress;

    // Organization and logo
    std::string_view orgTitle;
    std::string_view orgSubtitle;
    std::string_view orgName;
    std::string_view address;
    std::string_view website;
    std::string_view uploadLogo;
    std::string_view logoAdjustTitle;
    std::string_view logoAdjustSubtitle;
    std::string_view saveAndApply;
    std::string_view logoFileTooLarge;
    std::string_view logoPictureTooLarge;
    std::string_view logoUnreadable;
    std::string_view logoFileFilter;

    // System settings
    std::string_view systemTitle;
    std::string_view systemSubtitle;
    std::string_view currencyName;
    std::string_view currencySearchHint;
    std::string_view backupLocation;
    std::string_view backupHint;
    std::string_view backupNote;
    std::string_view regionalSettings;
    std::string_view regionalSubtitle;
    std::string_view timezone;
    std::string_view timezoneSearchHint;
    std::string_view dateFormat;
    std::string_view timeFormat;
    std::string_view hour24;
    std::string_view hour12;
    std::string_view dstNote;

    // Password
    std::string_view passwordTitle;
    std::string_view passwordSubtitle;
    std::string_view password;
    std::string_view passwordHint;
    std::string_view confirmPassword;
    std::string_view passwordsMismatch;
    std::string_view passwordLengthRule;
    std::string_view showPassword;
    std::string_view hidePassword;

    // Completion
    std::string_view completeTitle;
    std::string_view completeBody;
    std::string_view goToSignIn;
    std::string_view recoveryKeyTitle;
    std::string_view recoveryKeyAdvice;
    std::string_view recoveryKeyFromSetting;
    std::string_view recoveryKeyUnavailable;
    std::string_view copy;
    std::string_view copied;

    // Country picker
    std::string_view searchCountries;
    std::string_view noCountries;
};

const SetupWizardTexts& setupWizardTextsEnglish();
const SetupWizardTexts& setupWizardTextsBengali();
const SetupWizardTexts& setupWizardTextsArabic();

}  // namespace shelvora
