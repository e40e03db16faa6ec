#include "core/localization/reading_room_booking_texts.h"

namespace shelvora {

const ReadingRoomBookingTexts& readingRoomBookingTextsBengali() {
    static constexpr ReadingRoomBookingTexts kTexts{
        .newReservation = "নতুন রিজার্ভেশন",
        .status = "অবস্থা",
        .allStatuses = "সব অবস্থা",
        .period = "সময়কাল",
        .allPeriods = "সব সময়কাল",
        .today = "আজ",
        .tomorrow = "আগামীকাল",
        .room = "কক্ষ",
        .allRooms = "কক্ষ / এলাকা",
        .memberSearch = "সদস্যের নাম বা সদস্য আইডি খুঁজুন",
        .search = "খুঁজুন",
        .noReservations = "নির্বাচিত ফিল্টারের সাথে কোনো রিজার্ভেশন মেলেনি।",
        .viewDetails = "বিস্তারিত ও ইতিহাস দেখুন",
        .cancelReservation = "রিজার্ভেশন বাতিল করুন",
        .reason = "কারণ",
        .cancel = "বাতিল",
        .detailsTitle = "রিজার্ভেশনের বিস্তারিত ও ইতিহাস",
        .member = "সদস্য",
        .table = "টেবিল",
        .seat = "আসন",
        .time = "সময়",
        .reserved = "সংরক্ষিত",
        .findAvailability = "খালি জায়গা খুঁজুন",
        .chooseTime = "সময় বেছে নিন",
        .chooseTableOrSeat = "টেবিল বা আসন বেছে নিন",
        .minutes = " মিনিট",
        .closed = "বন্ধ",
        .noPositions = "এই সময়ে কোনো জায়গা খালি নেই।",
        .noMember = "মিলে যাওয়া কোনো সদস্য পাওয়া যায়নি। আইডি যাচাই করুন বা অতিথি প্রবেশ লিখুন।",
        .reservationCreated = "রিডিং রুম রিজার্ভেশন তৈরি হয়েছে।",
        .chooseDate = "তারিখ বেছে নিন",
        .ok = "ঠিক আছে",
        .paidUseWarning = "সশুল্ক রিডিং রুম ব্যবহারের জন্য চেক-ইনের আগে রিজার্ভেশন প্রয়োজন।",
        .noSessions = "এখন কোনো সদস্য চেক-ইন অবস্থায় নেই।",
        .walkInTitle = "রিজার্ভেশন ছাড়া চেক-ইন",
        .chooseWalkInPosition = "একটি খালি টেবিল বা আসন বেছে নিন",
        .memberCheckedIn = "সদস্য চেক-ইন করেছেন।",
        .actions = "কার্যক্রম",
        .statuses = {"অপেক্ষমাণ", "নিশ্চিত", "চেক-ইন হয়েছে", "সম্পন্ন", "বাতিল", "মেয়াদোত্তীর্ণ", "উপস্থিত হননি"},
    };
    return kTexts;
}

}  // namespace shelvora
