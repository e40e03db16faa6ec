#pragma once

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/printing/account_document/account_document_metadata.h"
#include "core/printing/pdf/pdf_surface.h"

// What one financial document shows, worked out from the stored document, the settings in force
// and the caller's label table before anything is laid out.
namespace shelvora::account_document {

enum class DocumentKind { Invoice, Payment, Generic };

// "thermal_60" and "thermal_80" are roll pages 297 mm tall without margins; anything else is A4
// with 20 mm margins.
pdf::PageFormat accountDocumentPageFormat(std::string_view pageFormat);
// Pages at most 90 mm wide take the compact layout.
bool isCompactPage(const pdf::PageFormat& format);

// An amount in minor units as text: a number is truncated, a text read as a whole number (else
// 0). With a currency code: that currency in the locale's conventions; without: "#,##0.00".
std::string formatMinor(const Json& value, std::string_view currencyCode, std::string_view locale);
// The whole number of an amount value, as formatMinor reads it.
long long minorUnits(const Json& value);

// The primary colour of the settings ("#rrggbb" in either case), else #087f72.
QColor primaryColour(const Json& settings);
// Green for paid, recorded and posted; red for cancelled, reversed and void; else dark grey.
QColor statusColour(std::string_view state);

// Runs of white space become one blank; longer than 180 characters: the first 177 and "...".
std::string itemTableDescription(std::string_view description);
// A value over 1200 characters or with a line break is shown in full width.
bool isLongValue(std::string_view value);

struct TableColumn {
    QString header;
    double share = 1;
};

struct DocumentView {
    DocumentKind kind = DocumentKind::Generic;
    QString title;
    QString documentNumber;
    std::string state;
    QString statusLabel;
    QColor statusColour;
    QColor primary;
    QString amountText;
    QString currencyCode;
    std::vector<MetadataEntry> entries;
    std::vector<TableColumn> columns;
    std::vector<std::vector<QString>> rows;
    std::vector<std::pair<QString, QString>> totals;  // subtotal, charge, discount lines not zero
    QString totalLabel;
    OrganizationHeader organization;
    QString paymentTermsLabel;
    QString payerCaption;
    QString signatoryName;
    QString snapshotNotice;
};

struct ViewInput {
    const Json& document;
    std::string_view datePattern;
    const Labels& labels;
    std::string_view locale;
    std::string_view organizationName;
    const Json& settings;
};
DocumentView buildDocumentView(const ViewInput& input);

// The settings in force: the snapshot's own document_settings when it carries them, else the
// caller's.
Json resolveAccountDocumentSettings(const Json& document, const Json& settings);

// The title label of the document type, else the label "document", else the type itself.
std::string documentTitle(const Json& document, const Labels& labels);

}  // namespace shelvora::account_document
