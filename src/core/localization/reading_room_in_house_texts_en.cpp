#include "core/localization/reading_room_in_house_texts.h"

namespace shelvora {

const ReadingRoomInHouseTexts& readingRoomInHouseTextsEnglish() {
    static constexpr ReadingRoomInHouseTexts kTexts{
        .lendingTitle = "In-House Lending",
        .memberLookup = "Member lookup",
        .itemLookup = "Item lookup",
        .search = "Search",
        .noCheckedInMember = "No checked-in member matches this search.",
        .memberCheckedIn = "Member checked in.",
        .close = "Close",
        .allocationOptional = "Space allocation is optional for this visitor.",
        .allocateSpace = "Allocate space",
        .clearQueue = "Clear queue",
        .assignItem = "Assign item",
        .cover = "Cover",
        .accession = "Accession",
        .shelfLocation = "Show shelf location",
        .status = "Status",
        .ready = "Ready",
        .actions = "Actions",
        .deleteEntry = "Delete",
        .assignedItems = "Assigned Items",
        .noAssignedItems = "No in-house items are currently assigned.",
        .receiveItem = "Receive Item",
        .itemsAssigned = "In-house items assigned.",
        .itemReturned = "In-house item returned.",
        .alreadyInQueue = "This item is already in the queue.",
        .member = "Member",
        .memberId = "Member ID",
        .item = "Item",
        .accessionNo = "Accession No.",
        .selectItem = "Select item",
        .barcodeRfid = "Barcode / RFID",
        .issuedTo = "Issued to",
        .assigned = "Assigned",
        .available = "Available",
    };
    return kTexts;
}

}  // namespace shelvora
