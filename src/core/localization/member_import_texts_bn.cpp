#include "core/localization/member_import_texts.h"

namespace shelvora {

const MemberImportTexts& memberImportTextsBengali() {
    static constexpr MemberImportTexts kTexts{
        .memberTypeInvalid = "সদস্যের ধরন চেনা যায়নি।",
        .planInvalid = "সদস্যপদ পরিকল্পনা চেনা যায়নি।",
        .libraryUnmatched = "অজানা লাইব্রেরি: {libraries}",
        .libraryRequired = "অন্তত একটি লাইব্রেরি নির্বাচন করুন।",
        .fieldNotInMemberType = "{label}-এ মান আছে, কিন্তু সদস্যের ধরন {type}-এর জন্য এটি চালু নেই।",
        .invalidDate = "{label}-এ প্রতিষ্ঠানের তারিখ বিন্যাস {format} ব্যবহার করতে হবে।",
        .required = "{label} আবশ্যক।",
        .invalidEmail = "{label}-এ একটি বৈধ ইমেইল ঠিকানা থাকতে হবে।",
        .invalidNumber = "{label}-এ একটি বৈধ সংখ্যা থাকতে হবে।",
        .phoneCountryCode = "{label} থেকে দেশের কোড সরান; এটি স্বয়ংক্রিয়ভাবে যোগ হয়।",
        .invalidOption = "{label}-এ অসমর্থিত বিকল্প আছে।",
        .duplicateField = "{label} এই স্প্রেডশিটে একাধিকবার আছে।",
        .imageMissing = "নির্বাচিত ZIP-এ প্রোফাইল ছবি পাওয়া যায়নি।",
        .modeExisting = "বিদ্যমান",
        .modeNotFound = "পাওয়া যায়নি",
        .passwordRequired = "এই সদস্যের জন্য একটি পাসওয়ার্ড প্রয়োজন।",
        .imageSaveFailed = "প্রোফাইল ছবি সংরক্ষণ করা যায়নি। সদস্যের রেকর্ড আমদানি করা রয়েছে।",
        .rowReady = "ঠিক আছে",
        .rowImported = "আমদানি হয়েছে",
        .notReady = "সদস্য আমদানির আগে একটি সদস্যের ধরন, সদস্যপদ পরিকল্পনা ও লাইব্রেরি তৈরি করুন।",
        .chooseSpreadsheet = "যাচাইয়ের আগে একটি সদস্য স্প্রেডশিট বেছে নিন।",
        .unreadablePhotoArchive = "প্রোফাইল ছবির ZIP পড়া যায়নি।",
        .dateDialogTitle = "স্প্রেডশিটের তারিখ বিন্যাস নিশ্চিত করুন",
        .dateDialogText = "কিছু আমদানিকৃত তারিখ একাধিকভাবে পড়া যায়। এই স্প্রেডশিটের জন্য একবার বেছে নিন।",
        .dateFormatLabel = "তারিখ বিন্যাস",
        .organizationFormat = "প্রতিষ্ঠানের বিন্যাস: ",
        .sampleTitle = "সারি {row} - {label}",
        .cancel = "বাতিল",
        .applyDateFormat = "তারিখ বিন্যাস প্রয়োগ করুন",
    };
    return kTexts;
}

}  // namespace shelvora
