#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "core/printing/account_document/account_document_images.h"
#include "core/printing/account_document/account_document_metadata.h"
#include "core/widgets/document_print_note.h"

class QWidget;

namespace shelvora::account_document {

// The named options of printAccountDocument.
struct PrintOptions {
    Json settings = Json::object();
    std::string organizationName;
    std::optional<std::string> organizationLogo;
    std::optional<std::string> tenantId;
    bool cloud = false;
    std::optional<std::string> cloudBaseUrl;
    std::string organizationAddress;
    std::string organizationEmail;
    std::string organizationPhone;
    std::string organizationWebsite;
    std::string locale = "en";  // amount formatting only
    bool rightToLeft = false;
    bool includeSignature = true;
    bool includeStamp = true;
    bool download = false;
};

// The settings a print starts from: the caller's, with the organization's address, e-mail, phone
// and website filled in from the options where the settings have none; then the snapshot's own
// document_settings replace them entirely when present.
Json accountDocumentPrintSettings(const Json& document, const PrintOptions& options);

// "<document number>.pdf"; without a number the title label of the type (else "document") and
// ".pdf". Not yet made safe for the file system (see safeDocumentFileName).
QString accountDocumentFileName(const Json& document, const Labels& labels);

// Builds the document as a PDF on a worker (images read there too) and then either prints it (the
// system print dialog picks the printer, a job named after the file name; a different page format
// chosen there lays the document out again; a worker paints it under a note over `owner` with its
// pages and Cancel) or, with `download`, hands it to the share facility under its file name.
// `images` tells where images may be read from (its cloud fields are set from the options). Image
// failures are logged and the image left out; any other failure reaches `ended` as Failed (a
// download ends as printed once handed over). `printer` must outlive the run.
void printAccountDocument(QWidget* owner, const Json& document, std::string_view datePattern, const Labels& labels,
                          const PrintOptions& options, DocumentPrinter& printer, ImageSource images,
                          DocumentPrintEnded ended = {});

}  // namespace shelvora::account_document
