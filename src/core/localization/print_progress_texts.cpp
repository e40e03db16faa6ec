#include "core/localization/print_progress_texts.h"

namespace shelvora {
namespace {

constexpr PrintProgressTexts kPrintProgressEnglish{
    .title = "Printing",
    .progress = "Sending to the printer: {done} of {total}",
    .preparing = "Preparing the printer...",
    .cancelling = "Cancelling...",
    .cancel = "Cancel",
    .cancelled = "Printing was cancelled.",
    .failed = "The document could not be printed. Check the printer and try again.",
};

constexpr PrintProgressTexts kPrintProgressBengali{
    .title = "মুদ্রণ",
    .progress = "প্রিন্টারে পাঠানো হচ্ছে: {total}টির মধ্যে {done}টি",
    .preparing = "প্রিন্টার প্রস্তুত করা হচ্ছে...",
    .cancelling = "বাতিল করা হচ্ছে...",
    .cancel = "বাতিল",
    .cancelled = "মুদ্রণ বাতিল করা হয়েছে।",
    .failed = "নথিটি মুদ্রণ করা যায়নি। প্রিন্টারটি দেখে আবার চেষ্টা করুন।",
};

constexpr PrintProgressTexts kPrintProgressArabic{
    .title = "الطباعة",
    .progress = "جارٍ الإرسال إلى الطابعة: {done} من {total}",
    .preparing = "جارٍ تجهيز الطابعة...",
    .cancelling = "جارٍ الإلغاء...",
    .cancel = "إلغاء",
    .cancelled = "أُلغيت الطباعة.",
    .failed = "تعذّرت طباعة المستند. تحقّق من الطابعة وحاول مرة أخرى.",
};

}  // namespace

const PrintProgressTexts& printProgressTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::Bengali:
            return kPrintProgressBengali;
        case AppLanguage::Arabic:
            return kPrintProgressArabic;
        default:
            return kPrintProgressEnglish;
    }
}

}  // namespace shelvora
