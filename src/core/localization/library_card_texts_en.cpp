#include "core/localization/library_card_texts.h"

namespace shelvora {

const LibraryCardTexts& libraryCardTextsEnglish() {
    static constexpr LibraryCardTexts kTexts{
        .elementText = "Text",
        .elementDataField = "Data Field",
        .elementMemberPhoto = "Member Photo",
        .elementOrganizationLogo = "Organization Logo",
        .sampleOrganizationName = "Organization Name",
        .sampleOrganizationAddress = "Organization Address",
        .elementQrCode = "QR Code",
        .elementBarcode = "Barcode",
        .elementShape = "Shape",
        .elementStaticImage = "Static Image",
        .fieldMemberId = "Member ID",
        .fieldName = "Name",
        .fieldMemberType = "Member Type",
        .fieldMembershipPlan = "Membership Plan",
        .fieldExpiryDate = "Expiry Date",
        .fieldEmail = "Email",
        .fieldPhone = "Phone",
        .fieldProfileImage = "Profile Image",
        .barcodeTooShort = "Barcode height is below the recommended minimum. Use at least 25 px for bars, plus 10 px "
                           "more when showing the barcode value.",
        .barcodeTooNarrow = "Barcode area too small for reliable scanning. Increase width to at least {width} px or use "
                            "a shorter data source / QR code.",
        .sampleNameIdeal = "Anya Roy",
        .sampleNameMinimum = "Mia Das",
        .sampleNameMaximum = "Alexandra Fernandes",
        .sampleMemberTypeIdeal = "Student",
        .sampleMemberTypeMinimum = "Staff",
        .sampleMemberTypeMaximum = "Senior Student",
        .sampleAddressIdeal = "Central City Library, Portugal",
        .sampleAddressMinimum = "City Library",
        .sampleAddressMaximum = "Central Public Library, 124 Park Street, Kolkata, West Bengal, India",
        .samplePlanIdeal = "Standard",
        .samplePlanMinimum = "Basic",
        .samplePlanMaximum = "Premium Library Plan",
        .previewSampleRefreshed = "Preview sample data refreshed.",
        .previewSampleRefreshFailed = "Unable to refresh preview sample data.",
        .previewPrintSample = "Print Sample",
        .previewMagnify = "Magnify Preview",
        .samplePrintFailed = "Unable to print sample.",
    };
    return kTexts;
}

}  // namespace shelvora
