#include "features/collection_manager/domain/collection_import_texts.h"

namespace shelvora {

const CollectionImportTexts& collectionImportTextsBengali() {
    static constexpr CollectionImportTexts kTexts{
        .selectMaterialType = "যাচাইয়ের আগে একটি উপকরণের ধরন নির্বাচন করুন।",
        .chooseFile = "প্রথমে সংগ্রহ আমদানির ফাইলটি বেছে নিন।",
        .unableToValidate = "আমদানি ফাইল যাচাই করা যায়নি: {error}",
        .validatingRows = "সারিগুলো যাচাই করা হচ্ছে...",
        .rowsChecked = {.one = "{count}টি সারি যাচাই করা হয়েছে, {valid}টি আমদানির জন্য প্রস্তুত।", .other = "{count}টি সারি যাচাই করা হয়েছে, {valid}টি আমদানির জন্য প্রস্তুত।"},
        .invalidMaterialType = "উপকরণের ধরন {value} এই আমদানি প্রক্রিয়ায় পাওয়া যায় না। তালিকাভুক্ত একটি ধরন ব্যবহার করুন অথবা উপযুক্ত আমদানি পাতা খুলুন।",
        .ambiguousColumns = "একাধিক কলাম {label}-এর সাথে মিলছে: {value}। কেবল একটি কলাম রাখুন বা মিলিয়ে নিন, তারপর আবার যাচাই করুন।",
        .requiredField = "এই উপকরণের ধরনের জন্য {label} ঘরটি আবশ্যক। একটি মান যোগ করে আবার যাচাই করুন।",
        .missingTitleOrIsbn = "শিরোনাম বা ISBN আবশ্যক।",
        .invalidIsbn = "ISBN নম্বরটি পরীক্ষা করুন।",
        .libraryUnmatched = "গ্রন্থাগারের মানটি কোনো উপলব্ধ গ্রন্থাগারের সাথে মেলে না। আমদানির আগে একটি সঠিক গ্রন্থাগার নির্বাচন করুন।",
        .emptyAccessionEntry = "অ্যাকসেশন তালিকায় একটি খালি এন্ট্রি আছে। অতিরিক্ত বিভাজক সরান অথবা অনুপস্থিত অ্যাকসেশনটি লিখুন।",
        .malformedAccession = "অ্যাকসেশন {value}-এ একটি অবৈধ নিয়ন্ত্রণ অক্ষর আছে। এই শনাক্তকারীটি সংশোধন করে আবার চেষ্টা করুন।",
        .duplicateAccessionInRow = "এই সারিতে অ্যাকসেশন {value} একাধিকবার আছে। প্রতিটি কপির জন্য একটি অনন্য অ্যাকসেশন প্রয়োজন।",
        .invalidCopyCount = "কপির সংখ্যা ১ থেকে ১০০০-এর মধ্যে একটি পূর্ণসংখ্যা হতে হবে। একটি সংখ্যা লিখুন অথবা অব্যবহৃত সংখ্যার কলামটি সরান।",
        .copyCountTooLarge = "একটি আমদানি সারি থেকে সর্বোচ্চ ১০০০টি কপি তৈরি করা যায়। এই সারিটিকে ছোট ছোট দলে ভাগ করুন।",
        .manualAccessionRequired = "ম্যানুয়াল নম্বরায়ন চালু আছে কিন্তু এই সারিতে কোনো অ্যাকসেশন নেই। প্রতিটি কপির জন্য একটি অ্যাকসেশন লিখুন অথবা স্বয়ংক্রিয় নম্বরায়ন চালু করুন।",
        .manualAccessionColumnRequired = "ম্যানুয়াল নম্বরায়ন চালু আছে কিন্তু কোনো অ্যাকসেশন কলাম পাওয়া যায়নি। একটি Accession Number কলাম যোগ করুন অথবা স্বয়ংক্রিয় নম্বরায়ন চালু করুন।",
        .copyCountAccessionMismatch = "কপির সংখ্যা {count} দেওয়া {accessionCount}টি অ্যাকসেশনের সাথে মেলে না। আমদানির আগে সংখ্যা বা অ্যাকসেশন তালিকা সংশোধন করুন।",
        .payloadUnmapped = "সারিটিকে আমদানির তথ্যে রূপান্তর করা যায়নি।",
        .coverZipMissing = "প্রচ্ছদ ছবির উল্লেখ আছে, কিন্তু কোনো প্রচ্ছদ ZIP নির্বাচন করা হয়নি।",
        .coverFileMissing = "প্রচ্ছদ ZIP-এ \"{value}\" ফাইলটি পাওয়া যায়নি।",
        .digitalIgnored = "এই উপকরণের ধরনের জন্য ডিজিটাল ফাইলের কলামগুলো উপেক্ষা করা হয়।",
        .digitalZipMissing = "ডিজিটাল ফাইলের উল্লেখ আছে, কিন্তু কোনো ডিজিটাল ফাইলের ZIP নির্বাচন করা হয়নি।",
        .digitalFileMissing = "ডিজিটাল ZIP-এ \"{value}\" ফাইলটি পাওয়া যায়নি।",
        .requestedCopiesTooLarge = "একটি আমদানি সারি থেকে সর্বোচ্চ ১০০০টি কপি তৈরি করা যায়।",
        .libraryRequired = "অন্তত একটি গ্রন্থাগার নির্বাচন করুন।",
        .fileAccessionConflict = "অ্যাকসেশন {value} এই গ্রন্থাগারে স্প্রেডশিটের সারি {rows}-এও ব্যবহৃত হয়েছে। প্রতিটি কপিকে একটি অনন্য অ্যাকসেশন দিন এবং আবার যাচাই করুন।",
        .accessionNumberLabel = "অ্যাকসেশন নম্বর",
        .copyCountLabel = "কপির সংখ্যা",
        .shelfLocationLabel = "তাকের অবস্থান",
    };
    return kTexts;
}

}  // namespace shelvora
