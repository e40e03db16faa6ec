#include "core/localization/reading_room_booking_texts.h"

namespace shelvora {

const ReadingRoomBookingTexts& readingRoomBookingTextsEnglish() {
    static constexpr ReadingRoomBookingTexts kTexts{
        .newReservation = "New reservation",
        .status = "Status",
        .allStatuses = "All statuses",
        .period = "Period",
        .allPeriods = "All periods",
        .today = "Today",
        .tomorrow = "Tomorrow",
        .room = "Room",
        .allRooms = "Rooms / Areas",
        .memberSearch = "Search Member Name or Member ID",
        .search = "Search",
        .noReservations = "No reservations match the selected filters.",
        .viewDetails = "View details and history",
        .cancelReservation = "Cancel reservation",
        .reason = "Reason",
        .cancel = "Cancel",
        .detailsTitle = "Reservation details and history",
        .member = "Member",
        .table = "Table",
        .seat = "Seat",
        .time = "Time",
        .reserved = "Reserved",
        .findAvailability = "Find availability",
        .chooseTime = "Choose time",
        .chooseTableOrSeat = "Choose table or seat",
        .minutes = " min",
        .closed = "Closed",
        .noPositions = "No positions are available for this time.",
        .noMember = "No matching member found. Check the ID or record a guest entry.",
        .reservationCreated = "Reading Room reservation created.",
        .chooseDate = "Choose date",
        .ok = "OK",
        .paidUseWarning = "Paid Reading Room use requires a reservation before check-in.",
        .noSessions = "No members are currently checked in.",
        .walkInTitle = "Check in without reservation",
        .chooseWalkInPosition = "Choose an available table or seat",
        .memberCheckedIn = "Member checked in.",
        .actions = "Actions",
        .statuses = {"Pending", "Confirmed", "Checked In", "Completed", "Cancelled", "Expired", "No Show"},
    };
    return kTexts;
}

}  // namespace shelvora
