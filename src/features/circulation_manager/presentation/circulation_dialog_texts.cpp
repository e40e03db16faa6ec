#include "features/circulation_manager/presentation/circulation_dialog_texts.h"

#include <array>

#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace {

struct CirculationTextEntry {
    CirculationText key;
    const char* english;
    const char* bengali;
    const char* arabic;
};

using T = CirculationText;

constexpr CirculationTextEntry kCirculationTexts[] = {
    {T::resolveReturn, "Resolve return", "ফেরত নিষ্পত্তি", "تسوية الإرجاع"},
    {T::returnSelected, "Return selected", "নির্বাচিত ফেরত", "إرجاع المحدد"},
    {T::collectFine, "Collect fine", "জরিমানা আদায়", "تحصيل الغرامة"},
    {T::collectCost, "Collect cost", "মূল্য আদায়", "تحصيل التكلفة"},
    {T::collectRepairCost, "Collect repair cost", "মেরামত খরচ আদায়", "تحصيل تكلفة الإصلاح"},
    {T::waiveWriteOff, "Waive / write off", "মওকুফ / অবলোপন", "إعفاء / شطب"},
    {T::adjustItemCostFromDeposit, "Adjust item cost from deposit", "জামানত থেকে আইটেমের মূল্য সমন্বয়",
     "خصم تكلفة المادة من التأمين"},
    {T::adjustRepairCostFromDeposit, "Adjust repair cost from deposit", "জামানত থেকে মেরামত খরচ সমন্বয়",
     "خصم تكلفة الإصلاح من التأمين"},
    {T::settleExternally, "Settle externally", "বাইরে নিষ্পত্তি", "تسوية خارجية"},
    {T::acceptReplacementCopy, "Accept replacement copy", "প্রতিস্থাপন কপি গ্রহণ", "قبول نسخة بديلة"},
    {T::collectFineAtReturn, "Collect fine at return", "ফেরতের সময় জরিমানা আদায়", "تحصيل الغرامة عند الإرجاع"},
    {T::copyStatusAfterReturn, "Copy status after return", "ফেরতের পর কপির অবস্থা", "حالة النسخة بعد الإرجاع"},
    {T::underRepair, "Under repair", "মেরামতাধীন", "قيد الإصلاح"},
    {T::available, "Available", "উপলব্ধ", "متاح"},
    {T::amount, "Amount", "পরিমাণ", "المبلغ"},
    {T::enterPositiveAmount, "Enter a positive replacement cost or overdue fine.",
     "একটি ধনাত্মক প্রতিস্থাপন মূল্য বা বিলম্ব জরিমানা দিন।", "أدخل تكلفة استبدال أو غرامة تأخير موجبة."},
    {T::depositInsufficient, "The security deposit balance is insufficient.", "জামানতের ব্যালান্স অপর্যাপ্ত।",
     "رصيد التأمين غير كافٍ."},
    {T::securityDepositBalance, "Security deposit balance: ", "জামানতের ব্যালান্স: ", "رصيد التأمين: "},
    {T::paymentMethod, "Payment method", "পরিশোধের পদ্ধতি", "طريقة الدفع"},
    {T::cash, "Cash", "নগদ", "نقدًا"},
    {T::card, "Card", "কার্ড", "بطاقة"},
    {T::bankTransfer, "Bank transfer", "ব্যাংক ট্রান্সফার", "تحويل بنكي"},
    {T::cheque, "Cheque", "চেক", "شيك"},
    {T::upi, "UPI", "UPI", "UPI"},
    {T::other, "Other", "অন্যান্য", "أخرى"},
    {T::externalSettlementNote, "External settlement is recorded in circulation history only.",
     "বাহ্যিক নিষ্পত্তি শুধু সার্কুলেশন ইতিহাসে লিপিবদ্ধ হয়।", "تُسجَّل التسوية الخارجية في سجل الإعارة فقط."},
    {T::reference, "Reference", "রেফারেন্স", "المرجع"},
    {T::referenceRequired, "Reference is required for an external settlement.", "বাহ্যিক নিষ্পত্তির জন্য রেফারেন্স আবশ্যক।",
     "المرجع مطلوب للتسوية الخارجية."},
    {T::replacementCopyDetails, "Replacement copy details", "প্রতিস্থাপন কপির বিবরণ", "تفاصيل النسخة البديلة"},
    {T::reasonNote, "Reason / note", "কারণ / নোট", "السبب / ملاحظة"},
    {T::reasonForWaiver, "Reason for waiver", "মওকুফের কারণ", "سبب الإعفاء"},
    {T::reasonRequired, "A reason is required.", "একটি কারণ আবশ্যক।", "السبب مطلوب."},
    {T::cancel, "Cancel", "বাতিল", "إلغاء"},
    {T::retry, "Retry", "আবার চেষ্টা", "إعادة المحاولة"},
    {T::continueAction, "Continue", "চালিয়ে যান", "متابعة"},
    {T::unableToResolveReturn, "Unable to resolve this return.", "এই ফেরত নিষ্পত্তি করা যায়নি।", "تعذّر تسوية هذا الإرجاع."},
    {T::completeRequiredFields, "Complete the required fields.", "আবশ্যক ঘরগুলো পূরণ করুন।", "أكمل الحقول المطلوبة."},
    {T::accession, "Accession", "অ্যাকসেশন", "رقم التزويد"},
    {T::barcodeQr, "Barcode / QR Code", "বারকোড / কিউআর কোড", "الباركود / رمز QR"},
    {T::qrCode, "QR Code", "কিউআর কোড", "رمز QR"},
    {T::rfidUid, "RFID UID", "RFID UID", "معرّف RFID"},
    {T::shelfLocation, "Shelf Location", "শেলফের অবস্থান", "موقع الرف"},
    {T::status, "Status", "অবস্থা", "الحالة"},
    {T::condition, "Condition", "দশা", "الوضع"},
    {T::pricePerCopy, "Price Per Copy", "প্রতি কপির মূল্য", "سعر النسخة"},
    {T::acquisitionDate, "Acquisition Date", "সংগ্রহের তারিখ", "تاريخ الاقتناء"},
    {T::returnDate, "Return date", "ফেরতের তারিখ", "تاريخ الإرجاع"},
    {T::conditionOk, "OK", "ঠিক আছে", "سليم"},
    {T::conditionLost, "Lost", "হারানো", "مفقود"},
    {T::conditionDamaged, "Damaged", "ক্ষতিগ্রস্ত", "تالف"},
    {T::lostItemNote, "The item stays marked Lost and the resolution remains in circulation history.",
     "আইটেমটি হারানো হিসেবে চিহ্নিত থাকবে এবং নিষ্পত্তি সার্কুলেশন ইতিহাসে থাকবে।",
     "تبقى المادة معلّمة كمفقودة وتبقى التسوية في سجل الإعارة."},
    {T::item, "Item", "আইটেম", "المادة"},
    {T::member, "Member", "সদস্য", "العضو"},
    {T::replacementCost, "Replacement cost", "প্রতিস্থাপন মূল্য", "تكلفة الاستبدال"},
    {T::overdueFine, "Overdue fine", "বিলম্ব জরিমানা", "غرامة التأخير"},
    {T::total, "Total", "মোট", "الإجمالي"},
    {T::selectPaymentMethod, "Select a payment method.", "একটি পরিশোধ পদ্ধতি নির্বাচন করুন।", "اختر طريقة الدفع."},
    {T::resolveLostItem, "Resolve lost item", "হারানো আইটেম নিষ্পত্তি", "تسوية المادة المفقودة"},
    {T::resolving, "Resolving...", "নিষ্পত্তি হচ্ছে...", "جارٍ التسوية..."},
    {T::unableToResolveLostItem, "Unable to resolve this lost item.", "এই হারানো আইটেম নিষ্পত্তি করা যায়নি।",
     "تعذّر تسوية هذه المادة المفقودة."},
    {T::discardTitle, "Discard resolution details?", "নিষ্পত্তির বিবরণ বাতিল করবেন?", "تجاهل تفاصيل التسوية؟"},
    {T::discardBody, "Your entered amounts and notes will be lost.", "আপনার দেওয়া পরিমাণ ও নোট হারিয়ে যাবে।",
     "ستُفقد المبالغ والملاحظات التي أدخلتها."},
    {T::discardChanges, "Discard changes", "পরিবর্তন বাতিল", "تجاهل التغييرات"},
    {T::checkInFoundItem, "Check in found item", "পাওয়া আইটেম জমা নিন", "تسجيل إرجاع المادة الموجودة"},
    {T::checkInFoundItemQuestion,
     "Check in found item %1? The loss and member-responsibility history will remain in the audit trail.",
     "পাওয়া আইটেম %1 জমা নেবেন? হারানো ও সদস্যের দায়ের ইতিহাস অডিট ট্রেইলে থাকবে।",
     "تسجيل إرجاع المادة الموجودة %1؟ سيبقى سجل الفقد ومسؤولية العضو في سجل التدقيق."},
    {T::lostItemResolved, "Lost item resolved and retained in history.", "হারানো আইটেম নিষ্পত্তি হয়েছে এবং ইতিহাসে রাখা হয়েছে।",
     "تمت تسوية المادة المفقودة والاحتفاظ بها في السجل."},
    {T::foundItemCheckedIn, "Found item checked in. The loss history remains available for audit.",
     "পাওয়া আইটেম জমা হয়েছে। হারানোর ইতিহাস অডিটের জন্য থাকবে।",
     "تم تسجيل إرجاع المادة الموجودة. يبقى سجل الفقد متاحًا للتدقيق."},
    {T::unableToCheckInLostItem, "Unable to check in this lost item.", "এই হারানো আইটেম জমা নেওয়া যায়নি।",
     "تعذّر تسجيل إرجاع هذه المادة المفقودة."},
    {T::fineLine, "Fine : ", "জরিমানা : ", "الغرامة : "},
    {T::renewSelected, "Renew selected", "নির্বাচিত নবায়ন", "تجديد المحدد"},
    {T::resolvingReturnOf, "Resolving return %1 of %2", "%2টির মধ্যে %1 নম্বর ফেরত নিষ্পত্তি হচ্ছে",
     "جارٍ تسوية الإرجاع %1 من %2"},
    {T::noPermissionForAction, "You do not have permission to record this action.", "এই কাজটি লিপিবদ্ধ করার অনুমতি আপনার নেই।",
     "ليست لديك صلاحية تسجيل هذا الإجراء."},
    {T::chooseFile, "Choose File", "ফাইল বাছুন", "اختر ملفًا"},
};

}  // namespace

QString circulationText(CirculationText key) {
    const AppLanguage language = LocalizationScope::current().language();
    for (const CirculationTextEntry& entry : kCirculationTexts) {
        if (entry.key != key) continue;
        const char* text = language == AppLanguage::English   ? entry.english
                           : language == AppLanguage::Bengali ? entry.bengali
                                                              : entry.arabic;
        return QString::fromUtf8(text);
    }
    return {};
}

}  // namespace shelvora
