#pragma once

#include <array>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The texts of the reading-room desk's reservations, reservation dialog and check-in and
// check-out tabs. One constant table per language.
struct ReadingRoomBookingTexts {
    std::string_view newReservation;
    std::string_view status;
    std::string_view allStatuses;
    std::string_view period;
    std::string_view allPeriods;
    std::string_view today;
    std::string_view tomorrow;
    std::string_view room;
    std::string_view allRooms;
    std::string_view memberSearch;
    std::string_view search;
    std::string_view noReservations;
    std::string_view viewDetails;
    std::string_view cancelReservation;
    std::string_view reason;
    std::string_view cancel;
    std::string_view detailsTitle;
    std::string_view member;
    std::string_view table;
    std::string_view seat;
    std::string_view time;
    std::string_view reserved;
    std::string_view findAvailability;
    std::string_view chooseTime;
    std::string_view chooseTableOrSeat;
    std::string_view minutes;  // after a number of minutes
    std::string_view closed;
    std::string_view noPositions;
    std::string_view noMember;
    std::string_view reservationCreated;
    std::string_view chooseDate;
    std::string_view ok;
    std::string_view paidUseWarning;
    std::string_view noSessions;
    std::string_view walkInTitle;
    std::string_view chooseWalkInPosition;
    std::string_view memberCheckedIn;
    std::string_view actions;
    // The seven reservation statuses in the filter's order.
    std::array<std::string_view, 7> statuses;
};

const ReadingRoomBookingTexts& readingRoomBookingTextsEnglish();
const ReadingRoomBookingTexts& readingRoomBookingTextsBengali();
const ReadingRoomBookingTexts& readingRoomBookingTextsArabic();
// English for English, Bengali for Bengali, Arabic for any other language.
const ReadingRoomBookingTexts& readingRoomBookingTexts(AppLanguage language);

}  // namespace shelvora
