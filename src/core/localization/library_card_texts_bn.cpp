#include "core/localization/library_card_texts.h"

namespace shelvora {

const LibraryCardTexts& libraryCardTextsBengali() {
    static constexpr LibraryCardTexts kTexts{
        .elementText = "লেখা",
        .elementDataField = "ডেটা ফিল্ড",
        .elementMemberPhoto = "সদস্যের ছবি",
        .elementOrganizationLogo = "প্রতিষ্ঠানের লোগো",
        .sampleOrganizationName = "প্রতিষ্ঠানের নাম",
        .sampleOrganizationAddress = "প্রতিষ্ঠানের ঠিকানা",
        .elementQrCode = "কিউআর কোড",
        .elementBarcode = "বারকোড",
        .elementShape = "আকৃতি",
        .elementStaticImage = "স্থির ছবি",
        .fieldMemberId = "সদস্য আইডি",
        .fieldName = "নাম",
        .fieldMemberType = "সদস্যের ধরন",
        .fieldMembershipPlan = "সদস্যপদ পরিকল্পনা",
        .fieldExpiryDate = "মেয়াদ শেষের তারিখ",
        .fieldEmail = "ইমেইল",
        .fieldPhone = "ফোন",
        .fieldProfileImage = "প্রোফাইল ছবি",
        .barcodeTooShort = "বারকোডের উচ্চতা প্রস্তাবিত সর্বনিম্নের চেয়ে কম। বারের জন্য অন্তত 25 px দিন, বারকোডের মান "
                           "দেখালে আরও 10 px।",
        .barcodeTooNarrow = "নির্ভরযোগ্যভাবে স্ক্যান করার জন্য বারকোডের জায়গা খুব ছোট। প্রস্থ অন্তত {width} px করুন অথবা "
                            "ছোট ডেটা উৎস / কিউআর কোড ব্যবহার করুন।",
        .sampleNameIdeal = "তানিয়া দে",
        .sampleNameMinimum = "মিতা দাস",
        .sampleNameMaximum = "শ্রাবন্তী চট্টোপাধ্যায়",
        .sampleMemberTypeIdeal = "শিক্ষার্থী",
        .sampleMemberTypeMinimum = "কর্মী",
        .sampleMemberTypeMaximum = "জ্যেষ্ঠ শিক্ষার্থী",
        .sampleAddressIdeal = "কেন্দ্রীয় নগর গ্রন্থাগার, বাংলাদেশ",
        .sampleAddressMinimum = "নগর গ্রন্থাগার",
        .sampleAddressMaximum = "কেন্দ্রীয় গণগ্রন্থাগার, ১২৪ পার্ক স্ট্রিট, কলকাতা, পশ্চিমবঙ্গ, ভারত",
        .samplePlanIdeal = "সাধারণ",
        .samplePlanMinimum = "মৌলিক",
        .samplePlanMaximum = "প্রিমিয়াম গ্রন্থাগার পরিকল্পনা",
        .previewSampleRefreshed = "প্রিভিউয়ের নমুনা ডেটা হালনাগাদ হয়েছে।",
        .previewSampleRefreshFailed = "প্রিভিউয়ের নমুনা ডেটা হালনাগাদ করা যায়নি।",
        .previewPrintSample = "নমুনা প্রিন্ট করুন",
        .previewMagnify = "প্রিভিউ বড় করুন",
        .samplePrintFailed = "নমুনা প্রিন্ট করা যায়নি।",
    };
    return kTexts;
}

}  // namespace shelvora
