#include "core/printing/account_document/account_document_layout.h"

#include "core/printing/account_document/account_document_painter.h"
#include "core/printing/pdf/pdf_fonts.h"

namespace shelvora::account_document {
namespace {

QImage decodedImage(const std::optional<std::string>& bytes) {
    if (!bytes || bytes->empty()) return {};
    return QImage::fromData(reinterpret_cast<const uchar*>(bytes->data()), static_cast<int>(bytes->size()));
}

QString upper(const std::string& text) { return QString::fromStdString(text).toUpper(); }

}  // namespace

AccountDocumentPainter::AccountDocumentPainter(pdf::Surface& surface, const AccountDocumentInput& input,
                                               const DocumentView& view, const pdf::PageFormat& format, int pageCount)
    : _s(surface), _input(input), _view(view), _format(format), _pageCount(pageCount), _compact(isCompactPage(format)),
      _rtl(input.rightToLeft), _pageWidth(format.widthPt()), _pageHeight(format.heightPt()),
      _margin(_compact ? 12 : 28), _contentLeft(_margin), _contentWidth(_pageWidth - 2 * _margin),
      _logo(decodedImage(input.images.logo)),
      _signature(input.includeSignature ? decodedImage(input.images.signature) : QImage()),
      _stamp(input.includeStamp ? decodedImage(input.images.stamp) : QImage()) {}

QRectF AccountDocumentPainter::span(double start, double y, double width, double height) const {
    const double x = _rtl ? _contentLeft + _contentWidth - start - width : _contentLeft + start;
    return {x, y, width, height};
}

pdf::TextAlign AccountDocumentPainter::startAlign() const { return _rtl ? pdf::TextAlign::Right : pdf::TextAlign::Left; }
pdf::TextAlign AccountDocumentPainter::endAlign() const { return _rtl ? pdf::TextAlign::Left : pdf::TextAlign::Right; }

double AccountDocumentPainter::height(const QString& text, const pdf::TextStyle& textStyle, double width) const {
    return _s.textHeight(text, textStyle, width);
}

double AccountDocumentPainter::draw(double start, double y, double width, const QString& text,
                                    const pdf::TextStyle& textStyle, pdf::TextAlign align) {
    const double h = height(text, textStyle, width);
    _s.text(span(start, y, width, h), text, textStyle, align);
    return h;
}

// --- Header and footer --------------------------------------------------------------------------

namespace {

struct HeaderLine {
    QString text;
    pdf::TextStyle style;
};

std::vector<HeaderLine> headerLines(const DocumentView& view, bool compact) {
    std::vector<HeaderLine> lines;
    const OrganizationHeader& org = view.organization;
    if (!org.name.empty()) lines.push_back({upper(org.name), pdf::textStyle(compact ? 11 : 16, true)});
    for (const std::string* text : {&org.address, &org.contact, &org.establishedYear, &org.taxLine}) {
        if (!text->empty()) lines.push_back({QString::fromStdString(*text), pdf::textStyle(8, false, tones::muted)});
    }
    if (view.kind != DocumentKind::Invoice || compact) {
        lines.push_back({view.title, pdf::textStyle(compact ? 10 : 12, true, tones::muted)});
    }
    // A compact invoice has no title box: its number goes under the title.
    if (view.kind == DocumentKind::Invoice && compact && !view.documentNumber.isEmpty()) {
        lines.push_back({view.documentNumber, pdf::textStyle(8, true, tones::muted)});
    }
    return lines;
}

constexpr double kTitleBoxWidth = 170;

}  // namespace

double AccountDocumentPainter::headerHeight() const {
    const bool titleBox = _view.kind == DocumentKind::Invoice && !_compact;
    const double columnWidth = _contentWidth - (_logo.isNull() ? 0 : 60) - (titleBox ? 16 + kTitleBoxWidth : 0);
    double column = 0;
    for (const HeaderLine& line : headerLines(_view, _compact)) column += height(line.text, line.style, columnWidth);
    double row = std::max(column, _logo.isNull() ? 0.0 : 48.0);
    if (titleBox) {
        const double inner = kTitleBoxWidth - 20 - 4;
        row = std::max(row, 2 + height(_view.title.toUpper(), pdf::textStyle(22, true), inner) + 7 +
                                height(_view.documentNumber, pdf::textStyle(8, true), inner) + 3);
    }
    return row + 8 + 16 + 12;
}

void AccountDocumentPainter::drawHeader() {
    const double top = _margin;
    double start = 0;
    if (!_logo.isNull()) {
        _s.image(span(0, top, 48, 48), _logo);
        start = 60;
    }
    const bool titleBox = _view.kind == DocumentKind::Invoice && !_compact;
    const double columnWidth = _contentWidth - start - (titleBox ? 16 + kTitleBoxWidth : 0);
    double y = top;
    for (const HeaderLine& line : headerLines(_view, _compact)) {
        y += draw(start, y, columnWidth, line.text, line.style, startAlign());
    }
    if (titleBox) {
        // Content end-aligned, with the bar on the box's end edge.
        const double boxStart = _contentWidth - kTitleBoxWidth;
        const double inner = kTitleBoxWidth - 20 - 4;
        double boxY = top + 2;
        boxY += draw(boxStart + 10, boxY, inner, _view.title.toUpper(), pdf::textStyle(22, true, tones::navy), endAlign());
        boxY += 7;
        boxY += draw(boxStart + 10, boxY, inner, _view.documentNumber, pdf::textStyle(8, true, tones::muted),
                     pdf::TextAlign::Right);
        _s.fill(span(_contentWidth - 4, top, 4, boxY + 3 - top), _view.primary);
    }
    const double ruleY = _margin + headerHeight() - 12 - 8;
    _s.fill(span(0, ruleY - 0.75, _contentWidth, 1.5), _view.primary);
}

double AccountDocumentPainter::footerHeight() const {
    const pdf::TextStyle small = pdf::textStyle(8, false, tones::muted);
    const QString pages = QStringLiteral("%1 / %2").arg(_pageCount).arg(_pageCount);
    const double pagesWidth = _s.textWidth(pages, small) + 2;
    return 18 + std::max(height(_view.snapshotNotice, small, _contentWidth - pagesWidth - 12), height(pages, small, 1e4));
}

void AccountDocumentPainter::drawFooter() {
    const pdf::TextStyle small = pdf::textStyle(8, false, tones::muted);
    const QString pages = QStringLiteral("%1 / %2").arg(_s.page() + 1).arg(_pageCount);
    const QString widest = QStringLiteral("%1 / %2").arg(_pageCount).arg(_pageCount);
    const double pagesWidth = _s.textWidth(widest, small) + 2;
    const double y = _pageHeight - _margin - footerHeight() + 18;
    draw(0, y, _contentWidth - pagesWidth - 12, _view.snapshotNotice, small, startAlign());
    draw(_contentWidth - pagesWidth, y, pagesWidth, pages, small, endAlign());
}

void AccountDocumentPainter::decoratePage() {
    drawHeader();
    drawFooter();
}

// --- Body -----------------------------------------------------------------------------------------

void AccountDocumentPainter::itemTable(pdf::PageFlow& flow) {
    const double padX = _compact ? 3 : 8;
    const double padY = _compact ? 5 : 9;
    const pdf::TextStyle head = pdf::textStyle(8, true);
    const pdf::TextStyle body = pdf::textStyle(_compact ? 8 : 10, false);
    double shares = 0;
    for (const TableColumn& column : _view.columns) shares += column.share;
    std::vector<double> widths;
    for (const TableColumn& column : _view.columns) widths.push_back(_contentWidth * column.share / shares);

    // The columns keep their order in both directions; only the first column's cells follow it.
    auto rowHeight = [&](const std::vector<QString>& cells, const pdf::TextStyle& textStyle) {
        double tallest = 0;
        for (size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
            tallest = std::max(tallest, height(cells[i], textStyle, widths[i] - 2 * padX));
        }
        return tallest + 2 * padY;
    };
    auto drawRow = [&](const std::vector<QString>& cells, const pdf::TextStyle& textStyle, bool header, double y,
                       double h) {
        if (header) _s.fill(QRectF(_contentLeft, y, _contentWidth, h), tones::tableHeader);
        double x = _contentLeft;
        for (size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
            const pdf::TextAlign align = i > 0        ? pdf::TextAlign::Right
                                         : header     ? pdf::TextAlign::Centre
                                         : _rtl       ? pdf::TextAlign::Right
                                                      : pdf::TextAlign::Left;
            const double w = widths[i] - 2 * padX;
            _s.text(QRectF(x + padX, y + padY, w, height(cells[i], textStyle, w)), cells[i], textStyle, align);
            x += widths[i];
        }
        _s.line(_contentLeft, y + h - 0.25, _contentLeft + _contentWidth, y + h - 0.25, tones::rule, 0.5);
    };

    std::vector<QString> headers;
    for (const TableColumn& column : _view.columns) headers.push_back(column.header);
    const double headerHeight = rowHeight(headers, head);
    auto placeHeader = [&] { drawRow(headers, head, true, flow.place(headerHeight), headerHeight); };
    if (!flow.fits(headerHeight + (_view.rows.empty() ? 0 : rowHeight(_view.rows.front(), body)))) flow.breakPage();
    placeHeader();
    for (const auto& row : _view.rows) {
        const double h = rowHeight(row, body);
        if (!flow.fits(h)) {
            flow.breakPage();
            placeHeader();
        }
        drawRow(row, body, false, flow.place(h), h);
    }
}

void AccountDocumentPainter::totalsBreakdown(pdf::PageFlow& flow) {
    if (_view.totals.empty()) return;
    flow.gap(8);
    const pdf::TextStyle body = pdf::textStyle(12, false);
    const double width = std::min(240.0, _contentWidth);
    const double start = _contentWidth - width;
    for (const auto& [label, value] : _view.totals) {
        const double valueWidth = std::min(width / 2, _s.textWidth(value, body) + 2);
        const double h = std::max(height(label, body, width - valueWidth - 4), height(value, body, valueWidth));
        const double y = flow.place(h);
        draw(start, y, width - valueWidth - 4, label, body, startAlign());
        draw(start + width - valueWidth, y, valueWidth, value, body, endAlign());
    }
}

void AccountDocumentPainter::totalBox(pdf::PageFlow& flow) {
    flow.gap(20);
    const pdf::TextStyle label = pdf::textStyle(9, true, tones::slate);
    const pdf::TextStyle amount = pdf::textStyle(20, true, tones::navy);
    const pdf::TextStyle currency = pdf::textStyle(9, false, tones::slate);
    const double inner = _contentWidth - 32;
    const double natural =
        std::max(_s.textWidth(_view.amountText, amount), _s.textWidth(_view.currencyCode, currency)) + 2;
    // On a narrow roll a long amount goes under the label instead of wrapping beside it.
    const bool stacked = natural > inner * 0.6;
    const double amountWidth = stacked ? inner : natural;
    const double labelWidth = stacked ? inner : inner - amountWidth - 12;
    const QString labelText = _view.totalLabel.toUpper();
    const double labelHeight = height(labelText, label, labelWidth);
    const double endHeight =
        height(_view.amountText, amount, amountWidth) + height(_view.currencyCode, currency, amountWidth);
    const double h = 32 + (stacked ? labelHeight + 4 + endHeight : std::max(labelHeight, endHeight));
    const double y = flow.place(h);
    const QRectF box = span(0, y, _contentWidth, h);
    _s.fill(box, tones::panel);
    _s.stroke(box, _view.primary, 1);
    draw(16, y + 16, labelWidth, labelText, label, startAlign());
    const double amountStart = 16 + inner - amountWidth;
    const double amountTop = y + 16 + (stacked ? labelHeight + 4 : 0);
    const double amountHeight = draw(amountStart, amountTop, amountWidth, _view.amountText, amount, endAlign());
    draw(amountStart, amountTop + amountHeight, amountWidth, _view.currencyCode, currency, endAlign());
}

void AccountDocumentPainter::paymentTerms(pdf::PageFlow& flow) {
    const QString terms = QString::fromStdString(_view.organization.paymentTerms);
    if (terms.isEmpty()) return;
    flow.gap(18);
    const pdf::TextStyle heading = pdf::textStyle(10, true);
    const double h = height(_view.paymentTermsLabel, heading, _contentWidth);
    if (h > 0) draw(0, flow.place(h), _contentWidth, _view.paymentTermsLabel, heading, startAlign());
    flow.gap(5);
    flowingText(flow, 0, _contentWidth, terms, pdf::textStyle(9, false));
}

double AccountDocumentPainter::signatureHeight() const {
    double h = 0;
    if (!_stamp.isNull()) h += 42 + 5;
    if (!_signature.isNull()) h += 48 + 4;
    const double payer = 1 + 5 + height(_view.payerCaption, pdf::textStyle(8, false), 150);
    double signatory = 1 + 5 + height(_view.signatoryName, pdf::textStyle(10, true), 150);
    const QString title = QString::fromStdString(_view.organization.signatoryTitle);
    if (!title.isEmpty()) signatory += height(title, pdf::textStyle(8, false), 150);
    return h + std::max(payer, signatory);
}

void AccountDocumentPainter::signatureBlock(pdf::PageFlow& flow) {
    flow.gap(36);
    double y = flow.place(signatureHeight());
    if (!_stamp.isNull()) {
        _s.image(span(0, y, _contentWidth, 42), _stamp);
        y += 42 + 5;
    }
    if (!_signature.isNull()) {
        _s.image(span(_contentWidth - 150 + 15, y, 120, 48), _signature);
        y += 48 + 4;
    }
    const pdf::TextStyle caption = pdf::textStyle(8, false, tones::muted);
    _s.fill(span(0, y, 150, 1), tones::signatureLine);
    draw(0, y + 6, 150, _view.payerCaption, caption, pdf::TextAlign::Centre);
    const double end = _contentWidth - 150;
    _s.fill(span(end, y, 150, 1), tones::signatureLine);
    const double nameHeight = draw(end, y + 6, 150, _view.signatoryName, pdf::textStyle(10, true), pdf::TextAlign::Centre);
    const QString title = QString::fromStdString(_view.organization.signatoryTitle);
    if (!title.isEmpty()) draw(end, y + 6 + nameHeight, 150, title, caption, pdf::TextAlign::Centre);
}

void AccountDocumentPainter::footerText(pdf::PageFlow& flow) {
    const QString text = QString::fromStdString(_view.organization.footerText);
    if (text.isEmpty()) return;
    flow.gap(20);
    const pdf::TextStyle small = pdf::textStyle(8, false, tones::muted);
    for (const QString& line : _s.splitLines(text, small, _contentWidth)) {
        const double h = height(line.isEmpty() ? QStringLiteral(" ") : line, small, _contentWidth);
        draw(0, flow.place(h), _contentWidth, line, small, pdf::TextAlign::Centre);
    }
}

void AccountDocumentPainter::flowingText(pdf::PageFlow& flow, double start, double width, const QString& text,
                                         const pdf::TextStyle& textStyle) {
    for (const QString& line : _s.splitLines(text, textStyle, width)) {
        const double h = height(line.isEmpty() ? QStringLiteral(" ") : line, textStyle, width);
        draw(start, flow.place(h), width, line, textStyle, startAlign());
    }
}

int AccountDocumentPainter::run() {
    decoratePage();
    pdf::PageFlow flow(_s, _margin + headerHeight(), _pageHeight - _margin - footerHeight(), [this] { decoratePage(); });
    metadataBlock(flow);
    flow.gap(20);
    itemTable(flow);
    totalsBreakdown(flow);
    totalBox(flow);
    paymentTerms(flow);
    if (!_compact) signatureBlock(flow);
    footerText(flow);
    return _s.page() + 1;
}

// --- Entry points -------------------------------------------------------------------------------

namespace {

DocumentView viewOf(const AccountDocumentInput& input) {
    return buildDocumentView({input.document, input.datePattern, input.labels, input.locale, input.organizationName,
                              input.settings});
}

// First pass: count the pages for the footers.
int countPages(QPagedPaintDevice& device, const AccountDocumentInput& input, const DocumentView& view,
               const pdf::PageFormat& format, const pdf::FontFamilies& fonts) {
    pdf::Surface measuring(device, format, fonts, input.rightToLeft, false);
    return AccountDocumentPainter(measuring, input, view, format, 1).run();
}

}  // namespace

AccountDocumentPdf buildAccountDocument(const AccountDocumentInput& input) {
    const pdf::FontFamilies fonts = pdf::documentFonts(input.rightToLeft, false);
    const DocumentView view = viewOf(input);
    pdf::PdfBuffer buffer(input.pageFormat, view.documentNumber.isEmpty() ? view.title : view.documentNumber);
    const int pages = countPages(buffer.device(), input, view, input.pageFormat, fonts);
    AccountDocumentPdf result;
    {
        pdf::Surface surface(buffer.device(), input.pageFormat, fonts, input.rightToLeft, true);
        AccountDocumentPainter(surface, input, view, input.pageFormat, pages).run();
        result.pages = surface.pageFormats();
        result.texts = surface.drawnTexts();
    }
    result.bytes = buffer.finish(result.pages);
    return result;
}

void paintAccountDocument(const AccountDocumentInput& input, QPagedPaintDevice& device, const pdf::PageFormat& format) {
    const pdf::FontFamilies fonts = pdf::documentFonts(input.rightToLeft, false);
    const DocumentView view = viewOf(input);
    const int pages = countPages(device, input, view, format, fonts);
    pdf::Surface surface(device, format, fonts, input.rightToLeft, true);
    AccountDocumentPainter(surface, input, view, format, pages).run();
}

}  // namespace shelvora::account_document
