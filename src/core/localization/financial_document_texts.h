#pragma once

#include <map>
#include <string>
#include <string_view>

#include "core/localization/app_language.h"

namespace shelvora {

// The label table of a printed financial document in the interface language (keys as the
// renderer reads them). "payerSignature" and "totalAmount" depend on the document type.
std::map<std::string, std::string, std::less<>> financialDocumentLabels(AppLanguage language,
                                                                        std::string_view documentType);

// Texts of the financial document settings dialog and the record's document list.
struct FinancialDocumentScreenTexts {
    std::string_view settingsTitle;
    std::string_view pageFormat;
    std::string_view reversalDocumentFormat;
    std::string_view creditNote;
    std::string_view reversalReceipt;
    std::string_view primaryColor;
    std::string_view taxId;
    std::string_view registrationNumber;
    std::string_view establishedYear;
    std::string_view signatoryName;
    std::string_view signatoryTitle;
    std::string_view signatureImage;
    std::string_view stampImage;
    std::string_view collectionPrefix;
    std::string_view refundPrefix;
    std::string_view organizationAddress;
    std::string_view paymentTerms;
    std::string_view footerText;
    std::string_view colorError;
    std::string_view yearError;
    std::string_view prefixError;
    std::string_view cancel;
    std::string_view save;
    std::string_view retry;
    std::string_view loadFailed;
    std::string_view saveFailed;
    std::string_view saved;
    std::string_view documents;
    std::string_view includeSignature;
    std::string_view includeStamp;
    std::string_view regenerateAndPrint;
    std::string_view downloadPdf;
    std::string_view noDocuments;
    std::string_view regenerateFailed;
    std::string_view close;
};
const FinancialDocumentScreenTexts& financialDocumentScreenTexts(AppLanguage language);

}  // namespace shelvora
