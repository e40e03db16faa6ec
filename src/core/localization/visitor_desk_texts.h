#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the visitor desk page, its scan controls and its guest, member-choice and details
// dialogs: one constant table per language. Texts with "%1"/"%2" take arguments in that order.
struct VisitorDeskTexts {
    std::string_view titleDesk;
    std::string_view titleInside;
    std::string_view titleHistory;
    std::string_view guestEntry;
    std::string_view refresh;
    std::string_view figureToday;
    std::string_view figureInside;
    std::string_view figureMembers;
    std::string_view figureGuests;
    std::string_view figureAverage;
    std::string_view figureLongStays;
    std::string_view duration;  // %1 hours, %2 minutes
    std::string_view loadFailed;
    std::string_view noMember;
    std::string_view noPermission;
    std::string_view duplicateScan;
    std::string_view exitRecorded;   // %1
    std::string_view entryRecorded;  // %1
    std::string_view exitBlocked;
    std::string_view recordFailed;
    std::string_view scanLabel;
    std::string_view scanHint;
    std::string_view entry;
    std::string_view exit;
    std::string_view selectMember;
    std::string_view cancel;
    std::string_view inside;
    std::string_view outside;
    std::string_view close;
    std::string_view guestName;
    std::string_view purpose;
    std::string_view phoneOptional;
    std::string_view notesOptional;
    std::string_view recordEntry;
    std::string_view purposeReading;
    std::string_view purposeReference;
    std::string_view purposeBrowsing;
    std::string_view purposeBorrowing;
    std::string_view purposeReturning;
    std::string_view purposeReadingRoom;
    std::string_view purposeComputer;
    std::string_view purposeStudy;
    std::string_view purposeStaffAssistance;
    std::string_view purposeOther;
    std::string_view viewDetails;
    std::string_view status;
    std::string_view completed;
    std::string_view activities;
    std::string_view itemReturned;
    std::string_view itemIssued;
    std::string_view noActivities;
};

const VisitorDeskTexts& visitorDeskTexts(AppLanguage language);

}  // namespace shelvora
