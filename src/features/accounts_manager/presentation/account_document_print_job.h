#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/printing/account_document/account_document_images.h"
#include "core/printing/account_document/account_document_print.h"

class QWidget;

namespace shelvora {

class AccountsService;
class AppConfig;
class DocumentPrinter;

// What printing a record's documents needs from the application.
struct AccountDocumentPrintContext {
    std::shared_ptr<AccountsService> accounts;
    std::string organizationId;
    // The responsible staff member named to the regeneration.
    std::string actorId;
    std::string datePattern;
    // The organization details, mode, locale and direction (the choices and download are set per print).
    account_document::PrintOptions options;
    account_document::ImageSource images;
    DocumentPrinter* printer = nullptr;

    static AccountDocumentPrintContext fromConfig(AppConfig& config, DocumentPrinter& printer);
};

struct AccountDocumentChoices {
    bool includeSignature = true;
    bool includeStamp = true;
    // Hand the PDF to the save-or-share facility instead of the print dialog.
    bool download = false;
};

// Issues one financial document again through the accounts service, loads the document settings
// (none when they cannot be read), renders it with the choices and prints or shares it. A failure
// is logged as "regenerate document" and shown over `owner` as "Unable to regenerate the
// document.". `finished` runs on the UI thread when it is over, whatever the outcome, while
// `owner` still exists.
void regenerateAndPrintAccountDocument(QWidget* owner, const AccountDocumentPrintContext& context,
                                       const nlohmann::ordered_json& document, AccountDocumentChoices choices,
                                       std::function<void()> finished);

}  // namespace shelvora
