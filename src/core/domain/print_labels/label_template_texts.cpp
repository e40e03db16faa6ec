#include "core/domain/print_labels/label_template_texts.h"

namespace shelvora::print_labels {

namespace {

constexpr LabelTemplateTexts kEnglishLabelTexts{
    .dataField = "Data Field",
    .text = "Text",
    .barcode = "Barcode",
    .qr = "QR",
    .shape = "Shape",
    .image = "Image",
    .bindingTitle = "Title",
    .bindingSubtitle = "Subtitle",
    .bindingAuthor = "Author",
    .bindingMaterialType = "Material Type",
    .bindingAccession = "Accession",
    .bindingBarcode = "Barcode",
    .bindingRfidUid = "RFID UID",
    .bindingShelf = "Shelf",
    .bindingCallNumber = "Call Number",
    .bindingIsbn = "ISBN",
    .bindingIssn = "ISSN",
    .bindingLibrary = "Library",
    .bindingStatus = "Status",
    .bindingOrganization = "Organization",
    .labelTypeBarcode = "Barcode",
    .labelTypeSpine = "Spine",
    .labelTypeShelf = "Shelf",
    .labelTypeAccession = "Accession",
    .labelTypeBarcodeSpine = "Barcode + Spine",
};

constexpr LabelTemplateTexts kBengaliLabelTexts{
    .dataField = "ডেটা ফিল্ড",
    .text = "লেখা",
    .barcode = "বারকোড",
    .qr = "QR",
    .shape = "আকৃতি",
    .image = "ছবি",
    .bindingTitle = "শিরোনাম",
    .bindingSubtitle = "উপশিরোনাম",
    .bindingAuthor = "লেখক",
    .bindingMaterialType = "উপাদানের ধরন",
    .bindingAccession = "অ্যাকসেশন",
    .bindingBarcode = "বারকোড",
    .bindingRfidUid = "RFID UID",
    .bindingShelf = "তাক",
    .bindingCallNumber = "কল নম্বর",
    .bindingIsbn = "ISBN",
    .bindingIssn = "ISSN",
    .bindingLibrary = "লাইব্রেরি",
    .bindingStatus = "অবস্থা",
    .bindingOrganization = "প্রতিষ্ঠান",
    .labelTypeBarcode = "বারকোড",
    .labelTypeSpine = "স্পাইন",
    .labelTypeShelf = "তাক",
    .labelTypeAccession = "অ্যাকসেশন",
    .labelTypeBarcodeSpine = "বারকোড + স্পাইন",
};

constexpr LabelTemplateTexts kArabicLabelTexts{
    .dataField = "حقل بيانات",
    .text = "نص",
    .barcode = "باركود",
    .qr = "QR",
    .shape = "شكل",
    .image = "صورة",
    .bindingTitle = "العنوان",
    .bindingSubtitle = "العنوان الفرعي",
    .bindingAuthor = "المؤلف",
    .bindingMaterialType = "نوع المادة",
    .bindingAccession = "رقم الإدخال",
    .bindingBarcode = "باركود",
    .bindingRfidUid = "معرّف RFID",
    .bindingShelf = "الرف",
    .bindingCallNumber = "رقم الاستدعاء",
    .bindingIsbn = "ISBN",
    .bindingIssn = "ISSN",
    .bindingLibrary = "المكتبة",
    .bindingStatus = "الحالة",
    .bindingOrganization = "المؤسسة",
    .labelTypeBarcode = "باركود",
    .labelTypeSpine = "كعب الكتاب",
    .labelTypeShelf = "الرف",
    .labelTypeAccession = "رقم الإدخال",
    .labelTypeBarcodeSpine = "باركود + كعب الكتاب",
};

}  // namespace

const LabelTemplateTexts& labelTemplateTexts(AppLanguage language) {
    switch (language) {
        case AppLanguage::English: return kEnglishLabelTexts;
        case AppLanguage::Bengali: return kBengaliLabelTexts;
        case AppLanguage::Arabic: break;
    }
    return kArabicLabelTexts;
}

}  // namespace shelvora::print_labels
