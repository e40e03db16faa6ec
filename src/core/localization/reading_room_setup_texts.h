#pragma once

#include <array>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the reading-room setup tabs (rooms, tables and seats, settings) and their dialogs.
// One constant table per language.
struct ReadingRoomSetupTexts {
    std::string_view noRooms;
    std::string_view addRoom;
    std::string_view addTable;
    std::string_view addSeat;
    std::string_view active;
    std::string_view inactive;
    std::string_view tableWord;  // "3 table"
    std::string_view seatsSuffix;  // "4 seats"
    std::string_view room;
    std::string_view about;
    std::string_view open;
    std::string_view closed;
    std::string_view weeklyHours;
    std::string_view closedAllDay;
    std::string_view reservation;
    std::string_view modeSeat;
    std::string_view modeTable;
    std::string_view modeInherit;
    std::string_view defaultHourlyRate;
    std::string_view reservations;
    std::string_view table;
    std::string_view seat;
    std::string_view maintenance;
    std::string_view save;
    std::string_view cancel;
    std::string_view close;
    std::array<std::string_view, 7> weekdays;  // Sunday first
    std::string_view settings;
    std::string_view sectionReservation;
    std::string_view sectionPricing;
    std::string_view sectionVisitor;
    std::string_view sectionInHouse;
    std::string_view sectionClosures;
    std::string_view slotMinutes;
    std::string_view minimumMinutes;
    std::string_view maximumMinutes;
    std::string_view advanceDays;
    std::string_view graceMinutes;
    std::string_view maximumActive;
    std::string_view memberCancellation;
    std::string_view autoNoShow;
    std::string_view paidUsage;
    std::string_view paymentRequired;
    std::string_view associateVisitor;
    std::string_view createVisitorVisit;
    std::string_view inHouseAllocation;
    std::string_view discardChanges;
    std::string_view saveSettings;
    std::string_view settingsSaved;
    std::string_view closureRoom;      // title of a closure whose room is unknown
    std::string_view closureClosed;    // reason shown when none was given
    std::string_view deleteClosure;
    std::string_view addClosure;
    std::string_view closureDate;
    std::string_view reasonOptional;
    std::string_view invalidDate;      // "Enter a valid date using %1."
    std::string_view closureSaved;
    std::string_view closureDeleted;
    std::string_view tooManySeats;  // the seat count over its maximum
};

const ReadingRoomSetupTexts& readingRoomSetupTextsEnglish();
const ReadingRoomSetupTexts& readingRoomSetupTextsBengali();
const ReadingRoomSetupTexts& readingRoomSetupTextsArabic();
// English for English, Bengali for Bengali, Arabic for any other language.
const ReadingRoomSetupTexts& readingRoomSetupTexts(AppLanguage language);

}  // namespace shelvora
