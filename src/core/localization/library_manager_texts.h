#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the library manager page, its library form and its delete question: one constant
// table per language. "%1" stands for a name where a text says so.
struct LibraryManagerTexts {
    // Page
    std::string_view title;
    std::string_view refresh;
    std::string_view addLibrary;
    std::string_view name;
    std::string_view description;
    std::string_view totalCollection;
    std::string_view totalMember;
    std::string_view totalStaff;
    std::string_view actions;
    std::string_view mainLibrary;
    std::string_view empty;
    std::string_view notAvailable;
    std::string_view mainLibraryFor;  // "%1": the organization's name
    std::string_view thisOrganization;
    std::string_view viewHistory;
    std::string_view edit;
    std::string_view deleteAction;
    std::string_view cannotDelete;
    std::string_view cannotDeleteTip;
    std::string_view auditTitle;  // "%1": the library's name
    std::string_view loading;
    std::string_view close;

    // Notices
    std::string_view loadFailed;
    std::string_view created;
    std::string_view updated;
    std::string_view deleted;
    std::string_view saveFailed;
    std::string_view deleteFailed;
    std::string_view nameTaken;

    // Delete question
    std::string_view deleteTitle;
    std::string_view deleteMessage;  // "%1": the library's name
    std::string_view cancel;

    // Form
    std::string_view addTitle;
    std::string_view editTitle;
    std::string_view nameRequired;
    std::string_view publicProfile;
    std::string_view bannerTitle;
    std::string_view chooseBanner;
    std::string_view noBanner;
    std::string_view removeBanner;
    std::string_view imageRefused;
    std::string_view address;
    std::string_view phone;
    std::string_view email;
    std::string_view website;
    std::string_view timezone;
    std::string_view statusMessage;
    std::string_view latitude;
    std::string_view longitude;
    std::string_view weeklyHours;
    std::string_view open;
    std::string_view closed;
    std::string_view opens;
    std::string_view closes;
    std::string_view closures;
    std::string_view addClosure;
    std::string_view closureDate;
    std::string_view reason;
    std::string_view removeClosure;
    std::string_view save;

    // Field checks
    std::string_view fixFields;
    std::string_view invalidDate;
    std::string_view invalidTime;
    std::string_view opensBeforeCloses;
    std::string_view invalidLatitude;
    std::string_view invalidLongitude;
    std::string_view invalidTimezone;
    std::string_view invalidEmail;
};

const LibraryManagerTexts& libraryManagerTextsEnglish();
const LibraryManagerTexts& libraryManagerTextsBengali();
const LibraryManagerTexts& libraryManagerTextsArabic();
const LibraryManagerTexts& libraryManagerTexts(AppLanguage language);

}  // namespace shelvora
