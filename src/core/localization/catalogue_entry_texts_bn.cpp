#include "core/localization/catalogue_entry_texts.h"

namespace shelvora {

const CatalogueEntryTexts& catalogueEntryTextsBengali() {
    static constexpr CatalogueEntryTexts kTexts{
        .sectionBasic = "মৌলিক তথ্য",
        .sectionPublication = "প্রকাশনার বিবরণ",
        .sectionClassification = "শ্রেণিবিন্যাস ও কল নম্বর",
        .sectionAdditional = "অতিরিক্ত তথ্য",
        .sectionCategory = "শ্রেণি",
        .copyNumber = "কপি #",
        .search = "অনুসন্ধান",
        .detectedIsbn = "শনাক্ত ISBN-",
        .checkIsbn = "ISBN নম্বরটি যাচাই করুন।",
        .gallery = "গ্যালারি",
        .camera = "ক্যামেরা",
        .fetchCoverImage = "প্রচ্ছদের ছবি আনুন",
        .fetchingCover = "প্রচ্ছদ আনা হচ্ছে...",
        .clearImage = "ছবি মুছুন",
        .chooseImage = "একটি ছবি বেছে নিন",
        .imageFiles = "ছবি",
        .imageTooLarge = "ছবিটি ৮ MB-এর বেশি বড়। একটি ছোট ছবি বেছে নিন।",
        .noCamera = "এই ডিভাইসে কোনো ক্যামেরা নেই।",
        .unableToOpenCamera = "ক্যামেরা খোলা যায়নি।",
        .unableToCaptureImage = "ছবি তোলা যায়নি।",
        .captureItemImage = "আইটেমের ছবি তুলুন",
        .close = "বন্ধ করুন",
        .cancel = "বাতিল",
        .capture = "ছবি তুলুন",
        .capturing = "ছবি তোলা হচ্ছে...",
        .pickDate = "তারিখ বেছে নিন",
    };
    return kTexts;
}

}  // namespace shelvora
