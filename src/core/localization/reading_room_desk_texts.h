#pragma once

#include <array>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the reading-room desk: its frame, tabs, load and action messages and the occupancy
// overview. One constant table per language.
struct ReadingRoomDeskTexts {
    std::string_view title;
    std::string_view refresh;
    std::string_view tabDashboard;
    std::string_view tabRooms;
    std::string_view tabTablesSeats;
    std::string_view tabCheckInOut;
    std::string_view tabInHouseLending;
    std::string_view tabReservations;
    std::string_view tabSettings;
    std::string_view selectLibrary;
    std::string_view loadTimeout;
    std::string_view loadFailed;
    std::string_view actionAllocationRequired;
    std::string_view actionNotCheckedIn;
    std::string_view actionAlreadyAssigned;
    std::string_view actionNotEligible;
    std::string_view actionNoItemMatch;
    std::string_view actionFailed;
    std::string_view figureCurrentOccupancy;
    std::string_view figureAvailable;
    std::string_view figureReservedToday;
    std::string_view figureCurrentlyOccupied;
    std::string_view expectedArrivals;
    std::string_view noUpcoming;
    std::string_view currentOccupancy;
    std::string_view noRooms;
    std::string_view checkIn;
    std::string_view checkOut;
    std::string_view close;
    std::string_view sectionUnavailable;
    std::array<std::string_view, 12> months;
};

const ReadingRoomDeskTexts& readingRoomDeskTextsEnglish();
const ReadingRoomDeskTexts& readingRoomDeskTextsBengali();
const ReadingRoomDeskTexts& readingRoomDeskTextsArabic();
// English for English, Bengali for Bengali, Arabic for any other language.
const ReadingRoomDeskTexts& readingRoomDeskTexts(AppLanguage language);

}  // namespace shelvora
