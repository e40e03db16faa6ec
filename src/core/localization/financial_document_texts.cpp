#include "core/localization/financial_document_texts.h"

#include <array>

namespace shelvora {
namespace {

struct FinancialLabelText {
    std::string_view key;
    std::string_view english;
    std::string_view bengali;
    std::string_view arabic;
};

// Every key but payerSignature, totalAmount and paymentReference (built below).
constexpr std::array<FinancialLabelText, 53> kFinancialDocumentLabels{{
    {"invoice", "Invoice", "ইনভয়েস", "فاتورة"},
    {"payment_slip", "Payment acknowledgement", "পেমেন্ট প্রাপ্তিস্বীকার", "إقرار بالدفع"},
    {"collection_receipt", "Payment acknowledgement", "পেমেন্ট প্রাপ্তিস্বীকার", "إقرار بالدفع"},
    {"credit_note", "Credit note", "ক্রেডিট নোট", "إشعار دائن"},
    {"reversal_receipt", "Reversal receipt", "রিভার্সাল রসিদ", "إيصال عكس"},
    {"donation_acknowledgement", "Donation acknowledgement", "অনুদান প্রাপ্তিস্বীকার", "إقرار بالتبرع"},
    {"expense_voucher", "Expense voucher", "ব্যয় ভাউচার", "سند صرف"},
    {"number", "Document number", "ডকুমেন্ট নম্বর", "رقم المستند"},
    {"date", "Date", "তারিখ", "التاريخ"},
    {"party", "Member / party", "সদস্য / পক্ষ", "العضو / الطرف"},
    {"partyContact", "Contact", "যোগাযোগ", "جهة الاتصال"},
    {"address", "Address", "ঠিকানা", "العنوان"},
    {"contactNumber", "Phone", "ফোন", "الهاتف"},
    {"email", "Email", "ইমেইল", "البريد الإلكتروني"},
    {"billTo", "Bill to", "বিল প্রাপক", "فاتورة إلى"},
    {"invoiceDetails", "Invoice details", "ইনভয়েসের বিবরণ", "تفاصيل الفاتورة"},
    {"description", "Description", "বিবরণ", "الوصف"},
    {"method", "Payment method", "পেমেন্ট পদ্ধতি", "طريقة الدفع"},
    {"method_cash", "Cash", "নগদ", "نقدًا"},
    {"method_bank_transfer", "Bank transfer", "ব্যাংক ট্রান্সফার", "تحويل بنكي"},
    {"method_cheque", "Cheque", "চেক", "شيك"},
    {"method_card", "Card", "কার্ড", "بطاقة"},
    {"method_other", "Other", "অন্যান্য", "أخرى"},
    {"reference", "Reference", "রেফারেন্স", "المرجع"},
    {"amount", "Amount", "পরিমাণ", "المبلغ"},
    {"status", "Status", "অবস্থা", "الحالة"},
    {"status_draft", "Draft", "খসড়া", "مسودة"},
    {"status_unpaid", "Unpaid", "অপরিশোধিত", "غير مدفوعة"},
    {"status_partially_paid", "Partially paid", "আংশিক পরিশোধিত", "مدفوعة جزئيًا"},
    {"status_paid", "Paid", "পরিশোধিত", "مدفوعة"},
    {"status_recorded", "Recorded", "নথিভুক্ত", "مسجلة"},
    {"status_cancelled", "Cancelled", "বাতিল", "ملغاة"},
    {"status_reversed", "Reversed", "রিভার্স করা", "معكوسة"},
    {"snapshotNotice", "Generated from the original transaction snapshot.", "মূল লেনদেনের স্ন্যাপশট থেকে তৈরি।",
     "أُنشئ من اللقطة الأصلية للمعاملة."},
    {"authorizedSignatory", "Authorized signatory", "অনুমোদিত স্বাক্ষরকারী", "المفوض بالتوقيع"},
    {"quantity", "Quantity", "পরিমাণ (সংখ্যা)", "الكمية"},
    {"materialTitle", "Title", "শিরোনাম", "العنوان"},
    {"unitAmount", "Unit amount", "একক মূল্য", "سعر الوحدة"},
    {"subtotal", "Subtotal", "উপমোট", "المجموع الفرعي"},
    {"charge", "Additional charge", "অতিরিক্ত চার্জ", "رسوم إضافية"},
    {"discount", "Discount", "ছাড়", "الخصم"},
    {"taxIdentifier", "Tax ID", "কর শনাক্তকরণ নম্বর", "الرقم الضريبي"},
    {"registrationNumber", "Registration number", "নিবন্ধন নম্বর", "رقم التسجيل"},
    {"paymentTerms", "Payment terms", "পেমেন্টের শর্তাবলি", "شروط الدفع"},
    {"establishedYear", "Established year (Estd.)", "প্রতিষ্ঠার বছর (স্থাপিত)", "سنة التأسيس"},
    {"referenceInvoice", "Reference invoice", "রেফারেন্স ইনভয়েস", "الفاتورة المرجعية"},
    {"paymentId", "Payment ID", "পেমেন্ট আইডি", "معرّف الدفع"},
    {"paymentDate", "Payment date", "পেমেন্টের তারিখ", "تاريخ الدفع"},
    {"dueDate", "Due date", "নির্ধারিত তারিখ", "تاريخ الاستحقاق"},
    {"invoiceCurrency", "Invoice currency", "ইনভয়েসের মুদ্রা", "عملة الفاتورة"},
    {"payerSignatureText", "Payer\u2019s signature", "প্রদানকারীর স্বাক্ষর", "توقيع الدافع"},
    {"totalReceived", "Total amount received", "মোট প্রাপ্ত পরিমাণ", "إجمالي المبلغ المستلم"},
    {"total", "Total", "মোট", "الإجمالي"},
}};

std::string_view financialLabelPick(const FinancialLabelText& text, AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return text.english;
        case AppLanguage::Bengali: return text.bengali;
        case AppLanguage::Arabic: break;
    }
    return text.arabic;
}

constexpr FinancialDocumentScreenTexts kFinancialScreenEnglish{
    "Document settings", "Page format", "Reversal document format", "Credit note", "Reversal receipt",
    "Primary brand color", "Tax ID", "Registration number", "Established year (Estd.)", "Signatory name",
    "Signatory title", "Signature image path or URL", "Stamp image path or URL", "Collection number prefix",
    "Refund number prefix", "Organization address", "Payment terms", "Footer text", "Enter a color as #RRGGBB.",
    "Enter a year from 1 to 9999.", "Enter a prefix.", "Cancel", "Save", "Retry",
    "Unable to load financial document settings.", "Unable to save financial document settings.",
    "Financial document settings saved.", "Documents", "Include signature", "Include stamp", "Regenerate and print",
    "Download PDF", "No documents are available for this record.", "Unable to regenerate the document.", "Close"};

constexpr FinancialDocumentScreenTexts kFinancialScreenBengali{
    "ডকুমেন্ট সেটিংস", "পৃষ্ঠার ফরম্যাট", "রিভার্সাল ডকুমেন্টের ফরম্যাট", "ক্রেডিট নোট", "রিভার্সাল রসিদ",
    "প্রধান ব্র্যান্ড রং", "কর শনাক্তকরণ নম্বর", "নিবন্ধন নম্বর", "প্রতিষ্ঠার বছর (স্থাপিত)", "স্বাক্ষরকারীর নাম",
    "স্বাক্ষরকারীর পদবি", "স্বাক্ষরের ছবির পাথ বা URL", "সিলের ছবির পাথ বা URL", "কালেকশন নম্বরের প্রিফিক্স",
    "রিফান্ড নম্বরের প্রিফিক্স", "প্রতিষ্ঠানের ঠিকানা", "পেমেন্টের শর্তাবলি", "ফুটারের লেখা",
    "#RRGGBB আকারে একটি রং লিখুন।", "১ থেকে ৯৯৯৯ এর মধ্যে একটি বছর লিখুন।", "একটি প্রিফিক্স লিখুন।", "বাতিল",
    "সংরক্ষণ", "আবার চেষ্টা করুন", "আর্থিক ডকুমেন্টের সেটিংস লোড করা যায়নি।",
    "আর্থিক ডকুমেন্টের সেটিংস সংরক্ষণ করা যায়নি।", "আর্থিক ডকুমেন্টের সেটিংস সংরক্ষিত হয়েছে।", "ডকুমেন্টসমূহ",
    "স্বাক্ষর যুক্ত করুন", "সিল যুক্ত করুন", "পুনরায় তৈরি করে প্রিন্ট", "PDF ডাউনলোড",
    "এই রেকর্ডের কোনো ডকুমেন্ট নেই।", "ডকুমেন্টটি পুনরায় তৈরি করা যায়নি।", "বন্ধ করুন"};

constexpr FinancialDocumentScreenTexts kFinancialScreenArabic{
    "إعدادات المستندات", "تنسيق الصفحة", "تنسيق مستند العكس", "إشعار دائن", "إيصال عكس", "اللون الأساسي للعلامة",
    "الرقم الضريبي", "رقم التسجيل", "سنة التأسيس", "اسم المفوض بالتوقيع", "صفة المفوض بالتوقيع",
    "مسار صورة التوقيع أو رابطها", "مسار صورة الختم أو رابطها", "بادئة رقم التحصيل", "بادئة رقم الاسترداد",
    "عنوان المؤسسة", "شروط الدفع", "نص التذييل", "أدخل لونًا بالشكل ‎#RRGGBB.", "أدخل سنة من 1 إلى 9999.",
    "أدخل بادئة.", "إلغاء", "حفظ", "إعادة المحاولة", "تعذّر تحميل إعدادات المستندات المالية.",
    "تعذّر حفظ إعدادات المستندات المالية.", "تم حفظ إعدادات المستندات المالية.", "المستندات", "تضمين التوقيع",
    "تضمين الختم", "إعادة الإنشاء والطباعة", "تنزيل PDF", "لا توجد مستندات لهذا السجل.", "تعذّر إعادة إنشاء المستند.",
    "إغلاق"};

}  // namespace

std::map<std::string, std::string, std::less<>> financialDocumentLabels(AppLanguage language,
                                                                        std::string_view documentType) {
    std::map<std::string, std::string, std::less<>> labels;
    for (const FinancialLabelText& text : kFinancialDocumentLabels) labels.emplace(text.key, financialLabelPick(text, language));
    const bool payerSigns = documentType == "invoice" || documentType == "payment_slip" ||
                            documentType == "collection_receipt" || documentType == "donation_acknowledgement";
    const bool received = documentType == "payment_slip" || documentType == "collection_receipt" ||
                          documentType == "donation_acknowledgement";
    labels["payerSignature"] = payerSigns ? labels["payerSignatureText"] : labels["party"];
    labels["totalAmount"] = received ? labels["totalReceived"] : labels["total"];
    labels["paymentReference"] = labels["paymentId"] + " / " + labels["reference"];
    for (const char* helper : {"payerSignatureText", "totalReceived", "total"}) labels.erase(helper);
    return labels;
}

const FinancialDocumentScreenTexts& financialDocumentScreenTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kFinancialScreenEnglish;
        case AppLanguage::Bengali: return kFinancialScreenBengali;
        case AppLanguage::Arabic: break;
    }
    return kFinancialScreenArabic;
}

}  // namespace shelvora
