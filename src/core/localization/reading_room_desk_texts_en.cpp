#include "core/localization/reading_room_desk_texts.h"

namespace shelvora {

const ReadingRoomDeskTexts& readingRoomDeskTextsEnglish() {
    static constexpr ReadingRoomDeskTexts kTexts{
        .title = "Reading Room",
        .refresh = "Refresh",
        .tabDashboard = "Overview",
        .tabRooms = "Rooms / Areas",
        .tabTablesSeats = "Tables / Seats",
        .tabCheckInOut = "Check-In / Check-Out",
        .tabInHouseLending = "In-House Lending",
        .tabReservations = "Reservations",
        .tabSettings = "Settings",
        .selectLibrary = "Select an active library to load Reading Room.",
        .loadTimeout = "Reading Room took too long to respond. Check your connection and try again.",
        .loadFailed = "Unable to load Reading Room data.",
        .actionAllocationRequired = "Allocate a reading room space before assigning in-house items.",
        .actionNotCheckedIn = "This member is not currently checked in to the Reading Room.",
        .actionAlreadyAssigned = "This item is already assigned in the Reading Room.",
        .actionNotEligible = "Only Reference Only or non-circulating items can be assigned.",
        .actionNoItemMatch = "No item matches the enabled lookup fields.",
        .actionFailed = "Unable to complete this Reading Room action.",
        .figureCurrentOccupancy = "Current occupancy",
        .figureAvailable = "Available",
        .figureReservedToday = "Reserved today",
        .figureCurrentlyOccupied = "Currently occupied",
        .expectedArrivals = "Expected arrivals",
        .noUpcoming = "No upcoming reservations.",
        .currentOccupancy = "Current occupancy",
        .noRooms = "No reading rooms have been configured.",
        .checkIn = "Check in",
        .checkOut = "Check out",
        .close = "Close",
        .sectionUnavailable = "This section is not available yet.",
        .months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    };
    return kTexts;
}

}  // namespace shelvora
