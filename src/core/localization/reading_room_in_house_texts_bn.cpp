#include "core/localization/reading_room_in_house_texts.h"

namespace shelvora {

const ReadingRoomInHouseTexts& readingRoomInHouseTextsBengali() {
    static constexpr ReadingRoomInHouseTexts kTexts{
        .lendingTitle = "ইন-হাউস ধার",
        .memberLookup = "সদস্য খোঁজা",
        .itemLookup = "আইটেম খোঁজা",
        .search = "খুঁজুন",
        .noCheckedInMember = "এই অনুসন্ধানের সাথে চেক-ইন করা কোনো সদস্য মেলেনি।",
        .memberCheckedIn = "সদস্য চেক-ইন করেছেন।",
        .close = "বন্ধ করুন",
        .allocationOptional = "এই দর্শনার্থীর জন্য স্থান বরাদ্দ ঐচ্ছিক।",
        .allocateSpace = "স্থান বরাদ্দ করুন",
        .clearQueue = "সারি খালি করুন",
        .assignItem = "আইটেম দিন",
        .cover = "প্রচ্ছদ",
        .accession = "অ্যাক্সেশন",
        .shelfLocation = "তাকের অবস্থান দেখান",
        .status = "অবস্থা",
        .ready = "প্রস্তুত",
        .actions = "কার্যক্রম",
        .deleteEntry = "মুছুন",
        .assignedItems = "দেওয়া আইটেম",
        .noAssignedItems = "এখন কোনো ইন-হাউস আইটেম দেওয়া নেই।",
        .receiveItem = "আইটেম গ্রহণ করুন",
        .itemsAssigned = "ইন-হাউস আইটেম দেওয়া হয়েছে।",
        .itemReturned = "ইন-হাউস আইটেম ফেরত নেওয়া হয়েছে।",
        .alreadyInQueue = "এই আইটেমটি ইতিমধ্যে সারিতে আছে।",
        .member = "সদস্য",
        .memberId = "সদস্য আইডি",
        .item = "আইটেম",
        .accessionNo = "অ্যাক্সেশন নং",
        .selectItem = "আইটেম বাছাই করুন",
        .barcodeRfid = "বারকোড / RFID",
        .issuedTo = "যাকে দেওয়া হয়েছে",
        .assigned = "দেওয়া হয়েছে",
        .available = "পাওয়া যায়",
    };
    return kTexts;
}

}  // namespace shelvora
