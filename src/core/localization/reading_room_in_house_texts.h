#pragma once

#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the reading-room desk's in-house lending tab and its item results. One constant
// table per language.
struct ReadingRoomInHouseTexts {
    std::string_view lendingTitle;
    std::string_view memberLookup;
    std::string_view itemLookup;
    std::string_view search;
    std::string_view noCheckedInMember;
    std::string_view memberCheckedIn;
    std::string_view close;
    std::string_view allocationOptional;
    std::string_view allocateSpace;
    std::string_view clearQueue;
    std::string_view assignItem;
    std::string_view cover;
    std::string_view accession;
    std::string_view shelfLocation;
    std::string_view status;
    std::string_view ready;
    std::string_view actions;
    std::string_view deleteEntry;
    std::string_view assignedItems;
    std::string_view noAssignedItems;
    std::string_view receiveItem;
    std::string_view itemsAssigned;
    std::string_view itemReturned;
    std::string_view alreadyInQueue;
    std::string_view member;
    std::string_view memberId;
    std::string_view item;
    std::string_view accessionNo;
    std::string_view selectItem;
    std::string_view barcodeRfid;
    std::string_view issuedTo;
    std::string_view assigned;
    std::string_view available;
    std::string_view lendingSettings;
    std::string_view memberLookupSettings;
    std::string_view itemLookupSettings;
    std::string_view sectionDisplay;
    std::string_view sectionValidation;
    std::string_view exactScannerMatch;
    std::string_view searchByBarcode;
    std::string_view searchByRfid;
    std::string_view searchByAccession;
    std::string_view searchByCallNumber;
    std::string_view searchByTitle;
    std::string_view showMemberPhoto;
    std::string_view showItemCover;
    std::string_view preventDuplicateItems;
    std::string_view resetDefaults;
    std::string_view resultSettings;
    std::string_view allocationDescription;
    std::string_view saving;
    std::string_view noCover;
};

const ReadingRoomInHouseTexts& readingRoomInHouseTextsEnglish();
const ReadingRoomInHouseTexts& readingRoomInHouseTextsBengali();
const ReadingRoomInHouseTexts& readingRoomInHouseTextsArabic();
const ReadingRoomInHouseTexts& readingRoomInHouseTexts(AppLanguage language);

}  // namespace shelvora
