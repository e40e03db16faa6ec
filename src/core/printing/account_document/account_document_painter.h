#pragma once

#include <QImage>

#include <optional>

#include "core/printing/account_document/account_document_layout.h"
#include "core/printing/account_document/account_document_values.h"
#include "core/printing/pdf/page_flow.h"

// The painting of one financial document (internal to account_document_layout).
namespace shelvora::account_document {

namespace tones {
inline const QColor muted(97, 97, 97);
inline const QColor ink(33, 33, 33);
inline const QColor navy(15, 27, 56);
inline const QColor slate(82, 96, 121);
inline const QColor panel(245, 245, 245);
inline const QColor tableHeader(238, 238, 238);
inline const QColor rule(224, 224, 224);
inline const QColor signatureLine(158, 158, 158);
}  // namespace tones

class AccountDocumentPainter {
public:
    AccountDocumentPainter(pdf::Surface& surface, const AccountDocumentInput& input, const DocumentView& view,
                           const pdf::PageFormat& format, int pageCount);

    // Lays out and (when the surface paints) draws every page; answers the number of pages.
    int run();

private:
    // Geometry: `start` is measured from the content's start edge (the right edge right to left).
    QRectF span(double start, double y, double width, double height) const;
    pdf::TextAlign startAlign() const;
    pdf::TextAlign endAlign() const;
    double height(const QString& text, const pdf::TextStyle& style, double width) const;
    // Draws the text and answers its height.
    double draw(double start, double y, double width, const QString& text, const pdf::TextStyle& style,
                pdf::TextAlign align);

    double headerHeight() const;
    void drawHeader();
    double footerHeight() const;
    void drawFooter();
    void decoratePage();

    // Body parts.
    void metadataBlock(pdf::PageFlow& flow);
    void compactEntries(pdf::PageFlow& flow);
    void paymentCards(pdf::PageFlow& flow);
    void invoicePanels(pdf::PageFlow& flow);
    void genericCards(pdf::PageFlow& flow);
    void longEntries(pdf::PageFlow& flow);
    // A text that may run over pages, line by line.
    void flowingText(pdf::PageFlow& flow, double start, double width, const QString& text, const pdf::TextStyle& style);
    void itemTable(pdf::PageFlow& flow);
    void totalsBreakdown(pdf::PageFlow& flow);
    void totalBox(pdf::PageFlow& flow);
    void paymentTerms(pdf::PageFlow& flow);
    double signatureHeight() const;
    void signatureBlock(pdf::PageFlow& flow);
    void footerText(pdf::PageFlow& flow);

    // A label over its value as the cards and panels show them (the status value in a pill).
    struct FieldStyle {
        pdf::TextStyle label;
        double gap;
        pdf::TextStyle value;
        double pillRadius;
        double pillPadX;
        double pillPadY;
    };
    double fieldHeight(const MetadataEntry& entry, const FieldStyle& style, double width) const;
    void drawField(const MetadataEntry& entry, const FieldStyle& style, double start, double y, double width);
    bool isStatus(const MetadataEntry& entry) const;

    pdf::Surface& _s;
    const AccountDocumentInput& _input;
    const DocumentView& _view;
    pdf::PageFormat _format;
    int _pageCount;
    bool _compact;
    bool _rtl;
    double _pageWidth;
    double _pageHeight;
    double _margin;
    double _contentLeft;
    double _contentWidth;
    QImage _logo;
    QImage _signature;
    QImage _stamp;
};

}  // namespace shelvora::account_document
