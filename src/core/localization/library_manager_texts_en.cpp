#include "core/localization/library_manager_texts.h"

namespace shelvora {

const LibraryManagerTexts& libraryManagerTextsEnglish() {
    static constexpr LibraryManagerTexts kTexts{
        .title = "Library Manager",
        .refresh = "Refresh",
        .addLibrary = "Add Library",
        .name = "Name",
        .description = "Description",
        .totalCollection = "Total Collection",
        .totalMember = "Total Member",
        .totalStaff = "Total Staff",
        .actions = "Actions",
        .mainLibrary = "Main Library",
        .empty = "No libraries are available yet.",
        .notAvailable = "N/A",
        .mainLibraryFor = "This is the main Library for %1.",
        .thisOrganization = "this organization",
        .viewHistory = "View history",
        .edit = "Edit",
        .deleteAction = "Delete",
        .cannotDelete = "Cannot delete library",
        .cannotDeleteTip = "This library has data or is the main library, so it cannot be deleted.",
        .auditTitle = "Audit History: %1",
        .loading = "Loading...",
        .close = "Close",
        .loadFailed = "Unable to load libraries.",
        .created = "Library created successfully.",
        .updated = "Library updated successfully.",
        .deleted = "Library deleted successfully.",
        .saveFailed = "Unable to save library.",
        .deleteFailed = "Unable to delete library.",
        .nameTaken = "A library with this name already exists.",
        .deleteTitle = "Delete Library",
        .deleteMessage = "Delete %1? This is allowed only when the library has no collection, member, or staff records.",
        .cancel = "Cancel",
        .addTitle = "Add Library",
        .editTitle = "Edit Library",
        .nameRequired = "Library name is required.",
        .publicProfile = "Public library profile",
        .bannerTitle = "Library Banner / Photo",
        .chooseBanner = "Choose library banner / photo",
        .noBanner = "No library banner / photo selected",
        .removeBanner = "Remove banner / photo",
        .imageRefused = "Use a JPG, PNG, or WebP image up to 4 MB.",
        .address = "Address",
        .phone = "Phone",
        .email = "Email",
        .website = "Website",
        .timezone = "Timezone",
        .statusMessage = "Public status message",
        .latitude = "Latitude",
        .longitude = "Longitude",
        .weeklyHours = "Weekly opening hours",
        .open = "Open",
        .closed = "Closed",
        .opens = "Opens",
        .closes = "Closes",
        .closures = "Temporary closures",
        .addClosure = "Add closure",
        .closureDate = "Closure date",
        .reason = "Reason",
        .removeClosure = "Remove closure",
        .save = "Save",
        .fixFields = "Correct the marked fields before saving.",
        .invalidDate = "Enter a real date as YYYY-MM-DD.",
        .invalidTime = "Enter the time as HH:MM, from 00:00 to 23:59.",
        .opensBeforeCloses = "The opening time must be before the closing time.",
        .invalidLatitude = "Enter a latitude from -90 to 90.",
        .invalidLongitude = "Enter a longitude from -180 to 180.",
        .invalidTimezone = "Enter a time zone such as Asia/Dhaka, or leave it empty.",
        .invalidEmail = "Enter an e-mail address such as library@example.org.",
    };
    return kTexts;
}

const LibraryManagerTexts& libraryManagerTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return libraryManagerTextsEnglish();
        case AppLanguage::Bengali: return libraryManagerTextsBengali();
        case AppLanguage::Arabic: break;
    }
    return libraryManagerTextsArabic();
}

}  // namespace shelvora
