#include "core/localization/reading_room_desk_texts.h"

namespace shelvora {

const ReadingRoomDeskTexts& readingRoomDeskTextsBengali() {
    static constexpr ReadingRoomDeskTexts kTexts{
        .title = "রিডিং রুম",
        .refresh = "রিফ্রেশ",
        .tabDashboard = "সংক্ষিপ্ত বিবরণ",
        .tabRooms = "রুম / এলাকা",
        .tabTablesSeats = "টেবিল / আসন",
        .tabCheckInOut = "চেক-ইন / চেক-আউট",
        .tabInHouseLending = "ইন-হাউস ঋণ",
        .tabReservations = "সংরক্ষণ",
        .tabSettings = "সেটিংস",
        .selectLibrary = "রিডিং রুম লোড করতে একটি সক্রিয় লাইব্রেরি নির্বাচন করুন।",
        .loadTimeout = "রিডিং রুম সাড়া দিতে অনেক সময় নিয়েছে। আপনার সংযোগ পরীক্ষা করে আবার চেষ্টা করুন।",
        .loadFailed = "রিডিং রুমের তথ্য লোড করা যায়নি।",
        .actionAllocationRequired = "ইন-হাউস আইটেম দেওয়ার আগে একটি রিডিং রুম স্থান বরাদ্দ করুন।",
        .actionNotCheckedIn = "এই সদস্য বর্তমানে রিডিং রুমে চেক-ইন করা নেই।",
        .actionAlreadyAssigned = "এই আইটেমটি ইতিমধ্যে রিডিং রুমে দেওয়া আছে।",
        .actionNotEligible = "শুধু রেফারেন্স অথবা অ-প্রচলনযোগ্য আইটেম দেওয়া যায়।",
        .actionNoItemMatch = "সক্রিয় অনুসন্ধান ক্ষেত্রগুলোর সাথে কোনো আইটেম মেলেনি।",
        .actionFailed = "এই রিডিং রুম কাজটি সম্পন্ন করা যায়নি।",
        .figureCurrentOccupancy = "বর্তমান দখল",
        .figureAvailable = "খালি",
        .figureReservedToday = "আজ সংরক্ষিত",
        .figureCurrentlyOccupied = "বর্তমানে দখলকৃত",
        .expectedArrivals = "প্রত্যাশিত আগমন",
        .noUpcoming = "আসন্ন কোনো সংরক্ষণ নেই।",
        .currentOccupancy = "বর্তমান দখল",
        .noRooms = "কোনো রিডিং রুম কনফিগার করা হয়নি।",
        .checkIn = "চেক-ইন",
        .checkOut = "চেক-আউট",
        .close = "বন্ধ করুন",
        .sectionUnavailable = "এই অংশটি এখনও উপলব্ধ নয়।",
        .months = {"জানু", "ফেব্রু", "মার্চ", "এপ্রি", "মে", "জুন", "জুলা", "আগ", "সেপ্টে", "অক্টো", "নভে", "ডিসে"},
    };
    return kTexts;
}

}  // namespace shelvora
