#include "features/collection_manager/domain/copies_dialog_texts.h"

namespace shelvora {

const CopiesDialogTexts& copiesDialogTextsBengali() {
    static constexpr CopiesDialogTexts kTexts{
        .copyInformation = "কপির তথ্য",
        .untitledItem = "শিরোনামহীন আইটেম",
        .authorUnavailable = "লেখক পাওয়া যায়নি",
        .search = "খুঁজুন",
        .status = "অবস্থা",
        .allStatuses = "সব অবস্থা",
        .notSet = "নির্ধারিত নয়",
        .library = "লাইব্রেরি",
        .copyNumber = "কপি #",
        .addCopies = "কপি যোগ করুন",
        .editCopy = "কপি সম্পাদনা",
        .save = "সংরক্ষণ",
        .cancel = "বাতিল",
        .close = "বন্ধ করুন",
        .loading = "লোড হচ্ছে...",
        .saved = "কপির তথ্য সংরক্ষিত হয়েছে।",
        .enterBeforeSaving = "সংরক্ষণের আগে %1 লিখুন।",
        .duplicateIdentifier = "%1 %2 অন্য একটি কপি সারিতে ইতিমধ্যে ব্যবহৃত হয়েছে।",
        .accessionLabel = "অ্যাক্সেশন নম্বর",
        .barcodeLabel = "বারকোড / QR কোড",
        .rfidLabel = "RFID UID",
        .checkHighlighted = "চিহ্নিত কপির ঘরগুলো দেখে আবার সংরক্ষণ করুন।",
        .accessionInUse = "এই অ্যাক্সেশন নম্বর এই লাইব্রেরিতে ইতিমধ্যে ব্যবহৃত। অন্য একটি অ্যাক্সেশন নম্বর লিখুন।",
        .cannotDelete = "নির্বাচিত এক বা একাধিক কপি মোছা যাবে না, কারণ সেগুলো অনুপলব্ধ বা সেগুলোর লেনদেনের ইতিহাস আছে।",
        .deleteSelected = "নির্বাচিতগুলো মুছুন (%1)",
        .copiesDeleted = "%1টি কপি মোছা হয়েছে।",
        .deleteQuestion = "নির্বাচিত %1টি কপি এখন মুছবেন?",
        .onlyUnused = "শুধু লেনদেন, সংরক্ষণ বা ইস্যুর ইতিহাস নেই এমন অব্যবহৃত কপি মোছা যায়।",
        .deletionReason = "মোছার কারণ",
        .typeCode = "দেখানো কোডটি লিখুন: %1",
        .deleteCopies = "কপি মুছুন",
        .deleting = "মোছা হচ্ছে...",
        .pendingEditsSaved = "কপির অন্যান্য অসংরক্ষিত পরিবর্তনও মোছার সাথে সংরক্ষিত হবে।",
    };
    return kTexts;
}

}  // namespace shelvora
