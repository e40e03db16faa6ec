#include "features/collection_manager/domain/copy_rows_texts.h"

namespace shelvora {

const CopyRowsTexts& copyRowsTextsBengali() {
    static constexpr CopyRowsTexts kTexts{
        .copyInformation = "কপির তথ্য",
        .digitalAccess = "ডিজিটাল অ্যাক্সেস",
        .sharedDetails = "সাধারণ বিবরণ",
        .sharedHint = "পরিবর্তন সঙ্গে সঙ্গে প্রযোজ্য হয়। আলাদা করে করা পরিবর্তন রাখা হয়।",
        .applyToAll = "সব কপিতে প্রয়োগ করুন",
        .yes = "হ্যাঁ",
        .cancel = "বাতিল",
        .save = "সংরক্ষণ",
        .saving = "সংরক্ষণ করা হচ্ছে...",
        .close = "বন্ধ করুন",
        .copyCount = "কপির সংখ্যা",
        .copyNumberColumn = "কপি #",
        .library = "লাইব্রেরি",
        .shelfLocationImage = "তাকের অবস্থানের ছবি",
        .actions = "কার্যক্রম",
        .duplicateRow = "সারি অনুলিপি করুন",
        .clearRow = "সারি খালি করুন",
        .deleteRow = "সারি মুছুন",
        .noImage = "কোনো ছবি নেই",
        .viewImage = "ছবি দেখুন",
        .imageUnavailable = "ছবিটি দেখানো যাচ্ছে না।",
        .autoBadge = "স্বয়ংক্রিয়",
        .autoGenerate = "স্বয়ংক্রিয়ভাবে তৈরি",
        .manual = "ম্যানুয়াল",
        .accessionSettings = "অ্যাক্সেশন সেটিংস",
        .barcodeSettings = "বারকোড / QR সেটিংস",
        .locationsUnavailable = "ক্লাউড সেবা সাময়িকভাবে পাওয়া যাচ্ছে না বা রক্ষণাবেক্ষণ চলছে।",
        .startingNumber = "শুরুর সংখ্যা",
        .totalDigits = "মোট অঙ্ক",
        .prefix = "উপসর্গ",
        .postfix = "প্রত্যয়",
        .useCategoryCode = "বিভাগের কোড ব্যবহার করুন",
        .categoryCodeCharacters = "বিভাগের কোডের অক্ষর",
        .separator = "বিভাজক",
        .preview = "প্রিভিউ",
        .saveFailed = "সংরক্ষণ করা যায়নি। আপনার তথ্য রাখা আছে।",
        .generateBarcode = "বারকোড তৈরি করুন",
        .useAccessionAsBarcode = "অ্যাক্সেশনকে বারকোড / QR হিসেবে ব্যবহার করুন",
        .sameAsAccession = "অ্যাক্সেশন নম্বরের মতোই",
        .previewFailed = "পরবর্তী অ্যাক্সেশন নম্বর নিশ্চিত করা যায়নি। সংযোগ পরীক্ষা করে সংরক্ষণের আগে আবার চেষ্টা করুন।",
        .retryPreview = "অ্যাক্সেশন প্রিভিউ আবার চেষ্টা করুন",
        .loading = "লোড হচ্ছে...",
        .chooseFileFailed = "এই ধরনের ফাইল অনুমোদিত নয়।",
    };
    return kTexts;
}

}  // namespace shelvora
