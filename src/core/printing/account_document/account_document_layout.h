#pragma once

#include <QByteArray>

#include <string>
#include <vector>

#include "core/printing/account_document/account_document_images.h"
#include "core/printing/account_document/account_document_metadata.h"
#include "core/printing/pdf/pdf_surface.h"

class QPagedPaintDevice;

// The layout of a printed financial document: a header and footer on every page, the metadata
// of its kind, the item table, totals, payment terms, the signature block and the footer text, in
// A4 or on a thermal roll, left to right or right to left.
namespace shelvora::account_document {

struct AccountDocumentInput {
    Json document = Json::object();
    std::string datePattern;
    bool includeSignature = true;
    bool includeStamp = true;
    Labels labels;
    std::string locale = "en";
    DocumentImages images;
    std::string organizationName;
    pdf::PageFormat pageFormat;
    bool rightToLeft = false;
    // The settings in force (resolveAccountDocumentSettings).
    Json settings = Json::object();
};

struct AccountDocumentPdf {
    QByteArray bytes;
    std::vector<pdf::PageFormat> pages;
    // Every text drawn, with its page and box in points.
    std::vector<pdf::DrawnText> texts;
};

// Builds the PDF in the input's page format. Throws when the bundled fonts cannot be loaded.
AccountDocumentPdf buildAccountDocument(const AccountDocumentInput& input);

// Paints the document onto a paged device (a printer) already set to `format`, laid out for it.
void paintAccountDocument(const AccountDocumentInput& input, QPagedPaintDevice& device, const pdf::PageFormat& format);

}  // namespace shelvora::account_document
