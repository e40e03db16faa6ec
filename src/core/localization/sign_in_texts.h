#pragma once

#include <string_view>

namespace shelvora {

// The texts of the login screen, its language dialog, the browser sign-in, the forgotten
// password dialog and the screens a sign-in may lead to before the dashboard: one constant table
// per language, reached through AppLocalizations::signIn().
struct SignInTexts {
    // Login card
    std::string_view loginTitle;
    std::string_view userIdLabel;
    std::string_view userIdHint;
    std::string_view passwordLabel;
    std::string_view rememberPassword;
    std::string_view rememberPasswordTooltip;
    std::string_view rememberPasswordUnavailable;
    std::string_view forgotPassword;
    std::string_view signIn;
    std::string_view orContinueWith;
    std::string_view signInWithGoogle;
    std::string_view signInWithMicrosoft;
    std::string_view savedPassword;
    std::string_view showPassword;
    std::string_view hidePassword;
    std::string_view enterAllCredentials;
    std::string_view unexpectedError;
    std::string_view invalidCredentials;
    std::string_view sessionExpired;
    std::string_view rightsNotice;  // after the year
    // Top bar and language dialog
    std::string_view switchToLight;
    std::string_view switchToDark;
    std::string_view language;
    std::string_view softwareInformation;
    std::string_view apiSettings;
    std::string_view selectLanguage;
    std::string_view close;

    // Browser sign-in
    std::string_view unableToOpenBrowser;
    std::string_view socialTimedOut;
    std::string_view accountNotFound;
    std::string_view identityVerificationFailed;
    std::string_view callbackSuccessHeading;
    std::string_view callbackSuccessMessage;
    std::string_view callbackFailureHeading;
    std::string_view callbackFailureMessage;

    // Forgotten password
    std::string_view forgotTitle;
    std::string_view forgotIntro;
    std::string_view emailAddress;
    std::string_view sendOtp;
    std::string_view otp;
    std::string_view verifyOtp;
    std::string_view changeEmail;
    std::string_view newPassword;
    std::string_view confirmPassword;
    std::string_view savePassword;
    std::string_view backToLogin;
    std::string_view invalidEmail;
    std::string_view otpSent;
    std::string_view sendOtpFailed;
    std::string_view enterOtp;
    std::string_view invalidOtp;
    std::string_view otpVerified;
    std::string_view passwordLength;
    std::string_view passwordsDoNotMatch;
    std::string_view resetExpired;
    std::string_view passwordUpdated;
    std::string_view updatePasswordFailed;

    // Forced password change and staff access gate
    std::string_view forcePasswordTitle;
    std::string_view forcePasswordNote;
    std::string_view staffGateTitle;
    std::string_view staffGateBlocked;
    std::string_view staffGateRestricted;
    std::string_view staffGateRoleInactive;
    std::string_view forcePasswordMismatch;
    std::string_view forcePasswordSaveFailed;
    std::string_view logout;
};

const SignInTexts& signInTextsEnglish();
const SignInTexts& signInTextsBengali();
const SignInTexts& signInTextsArabic();

// The texts of the software information screen, the own-profile page and its camera dialog:
// one constant table per language, reached through AppLocalizations::profileAbout().
struct ProfileAboutTexts {
    // Software information
    std::string_view aboutWindowTitle;
    std::string_view softwareInformation;
    std::string_view productDetails;
    std::string_view softwareName;
    std::string_view clientVersion;
    std::string_view systemEnvironment;
    std::string_view operatingSystem;
    std::string_view detecting;
    std::string_view tagline;
    std::string_view cloudClientDetails;
    std::string_view product;
    std::string_view productValue;
    std::string_view lastLoginTenantId;
    std::string_view notAvailable;
    std::string_view tapToExportLogs;
    std::string_view startLogging;
    std::string_view stopLogging;
    std::string_view exportLogs;
    std::string_view loggingOn;
    std::string_view loggingOff;
    std::string_view copy;
    std::string_view ok;
    std::string_view copied;
    std::string_view saveSupportLogs;
    std::string_view logsSaved;
    std::string_view logsCopied;

    // Own profile
    std::string_view back;
    std::string_view yourName;
    std::string_view role;
    std::string_view chooseImage;
    std::string_view camera;
    std::string_view opening;
    std::string_view name;
    std::string_view email;
    std::string_view designation;
    std::string_view code;
    std::string_view phone;
    std::string_view address;
    std::string_view saveProfile;
    std::string_view changePassword;
    std::string_view currentPassword;
    std::string_view newPassword;
    std::string_view newPasswordHint;
    std::string_view confirmPassword;
    std::string_view savePassword;
    std::string_view nameRequired;
    std::string_view updateFailed;
    std::string_view profileUpdated;
    std::string_view currentPasswordRequired;
    std::string_view passwordLength;
    std::string_view passwordMismatch;
    std::string_view changeFailed;
    std::string_view passwordChanged;
    std::string_view adjustTitle;
    std::string_view adjustDescription;
    std::string_view pictureTooLarge;

    // Camera dialog
    std::string_view captureTitle;
    std::string_view cancel;
    std::string_view capture;
    std::string_view capturing;
    std::string_view noCamera;
    std::string_view cameraOpenFailed;
    std::string_view captureFailed;
    std::string_view cameraBlocked;
    std::string_view retryCamera;
    std::string_view close;
};

const ProfileAboutTexts& profileAboutTextsEnglish();
const ProfileAboutTexts& profileAboutTextsBengali();
const ProfileAboutTexts& profileAboutTextsArabic();

}  // namespace shelvora
