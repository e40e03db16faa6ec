#include "core/printing/circulation_receipt/circulation_receipt_pdf.h"

#include "core/printing/document_printer.h"
#include "core/printing/pdf/page_flow.h"
#include "core/printing/pdf/pdf_fonts.h"
#include "core/utils/iso_time.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

const QColor kMemoAccent(0x0F, 0x76, 0x6E);

// Sizes of one layout, in points: thermal or A4.
struct MemoMetrics {
    double margin;
    double heading, library, title, labelRow, totals, staff, closing;
    double lineHeading, lineText;
    double afterHeading, afterTitle, afterTotals, afterStaff, lineGap;
    double labelColumn, labelRowGap;
};

MemoMetrics memoMetrics(bool thermal) {
    if (thermal) return {pdf::mm(4), 12, 8, 10, 7, 8, 7, 7, 8, 7, 3, 5, 4, 5, 4, 34, 2};
    return {42, 19, 10, 15, 9, 10, 9, 9, 10, 8.5, 3, 10, 8, 10, 8, 80, 4};
}

QString memoText(const std::string& text) { return QString::fromStdString(text); }

class MemoPainter {
public:
    MemoPainter(pdf::Surface& surface, const CirculationReceiptData& data, bool thermal, const pdf::PageFormat& page)
        : _s(surface), _data(data), _m(memoMetrics(thermal)), _page(page),
          _width(page.widthPt() - 2 * _m.margin) {}

    void run() {
        pdf::PageFlow flow(_s, _m.margin, _page.heightPt() - _m.margin, {}, &_page);
        text(flow, memoText(_data.organizationName), pdf::textStyle(_m.heading, true, kMemoAccent), pdf::TextAlign::Centre);
        flow.gap(_m.afterHeading);
        text(flow, memoText(_data.libraryName), pdf::textStyle(_m.library, false), pdf::TextAlign::Centre);
        rule(flow);
        text(flow, memoText(_data.transactionType + " TRANSACTION MEMO"), pdf::textStyle(_m.title, true, kMemoAccent),
             pdf::TextAlign::Centre);
        flow.gap(_m.afterTitle);
        labelRow(flow, "Memo", _data.receiptNumber());
        labelRow(flow, "Date", formatCirculationReceiptDate(createdAtIso(), _data.languageCode));
        labelRow(flow, "Member", _data.memberName + " (" + _data.memberId + ")");
        labelRow(flow, "Plan", _data.membershipPlanName);
        rule(flow);
        for (size_t i = 0; i < _data.items.size(); ++i) line(flow, i);
        rule(flow);
        text(flow,
             memoText("Completed: " + std::to_string(_data.successCount) + "   Failed: " +
                      std::to_string(_data.failedCount)),
             pdf::textStyle(_m.totals, true), leading());
        flow.gap(_m.afterTotals);
        text(flow, memoText("Processed by: " + _data.processedBy), pdf::textStyle(_m.staff, false), leading());
        flow.gap(_m.afterStaff);
        text(flow, QStringLiteral("Please retain this memo for your records."), pdf::textStyle(_m.closing, false),
             pdf::TextAlign::Centre);
    }

private:
    pdf::TextAlign leading() const { return _s.rightToLeft() ? pdf::TextAlign::Right : pdf::TextAlign::Left; }

    std::string createdAtIso() const { return formatUtcIsoTime(_data.createdAt); }

    void text(pdf::PageFlow& flow, const QString& value, const pdf::TextStyle& style, pdf::TextAlign align) {
        const double h = _s.textHeight(value, style, _width);
        _s.text(QRectF(_m.margin, flow.place(h), _width, h), value, style, align);
    }

    void rule(pdf::PageFlow& flow) {
        const double y = flow.place(8);
        _s.line(_m.margin, y + 4, _m.margin + _width, y + 4, QColor(158, 158, 158), 0.5);
    }

    void labelRow(pdf::PageFlow& flow, const char* label, const std::string& value) {
        const pdf::TextStyle bold = pdf::textStyle(_m.labelRow, true);
        const pdf::TextStyle regular = pdf::textStyle(_m.labelRow, false);
        const QString labelText = QString::fromLatin1(label) + QLatin1Char(':');
        const double valueWidth = _width - _m.labelColumn;
        const double h =
            std::max(_s.textHeight(labelText, bold, _m.labelColumn), _s.textHeight(memoText(value), regular, valueWidth));
        const double y = flow.place(h + _m.labelRowGap);
        // The label column stands at the leading edge.
        const bool rtl = _s.rightToLeft();
        const double labelX = rtl ? _m.margin + valueWidth : _m.margin;
        const double valueX = rtl ? _m.margin : _m.margin + _m.labelColumn;
        _s.text(QRectF(labelX, y, _m.labelColumn, h), labelText, bold, leading());
        _s.text(QRectF(valueX, y, valueWidth, h), memoText(value), regular, leading());
    }

    void line(pdf::PageFlow& flow, size_t index) {
        const CirculationReceiptItem& item = _data.items[index];
        const std::string& type = _data.transactionType;
        const pdf::TextStyle small = pdf::textStyle(_m.lineText, false);
        text(flow, memoText(std::to_string(index + 1) + ". " + item.title), pdf::textStyle(_m.lineHeading, true), leading());
        text(flow, memoText("Accession: " + item.accessionNumber), small, leading());
        text(flow, memoText("Status: " + item.status), small, leading());
        const auto date = [&](const std::string& value) { return formatCirculationReceiptDate(value, _data.languageCode); };
        if (type == "ISSUE" && item.issuedAt != "-") text(flow, memoText("Issued: " + date(item.issuedAt)), small, leading());
        if (item.dueAt != "-") {
            text(flow, memoText(std::string(type == "RESERVE" ? "Collect before" : "Due") + ": " + date(item.dueAt)), small,
                 leading());
        }
        if (type == "RETURN" && item.returnedAt != "-") {
            text(flow, memoText("Returned: " + date(item.returnedAt)), small, leading());
        }
        if (type == "RENEW" && item.previousDueAt != "-") {
            text(flow, memoText("Previous due: " + date(item.previousDueAt)), small, leading());
        }
        if (!item.message.empty()) text(flow, memoText(item.message), small, leading());
        flow.gap(_m.lineGap);
    }

    pdf::Surface& _s;
    const CirculationReceiptData& _data;
    MemoMetrics _m;
    pdf::PageFormat _page;
    double _width;
};

bool isThermal(CirculationReceiptTemplate layout) { return layout != CirculationReceiptTemplate::A4; }

void paintMemo(QPagedPaintDevice& device, const CirculationReceiptData& data, CirculationReceiptTemplate layout,
               const pdf::PageFormat& page, std::vector<pdf::PageFormat>* pages, std::vector<pdf::DrawnText>* texts) {
    pdf::Surface surface(device, page, pdf::documentFonts(data.rightToLeft(), true), data.rightToLeft(), true);
    MemoPainter(surface, data, isThermal(layout), page).run();
    if (pages != nullptr) *pages = surface.pageFormats();
    if (texts != nullptr) *texts = surface.drawnTexts();
}

}  // namespace

CirculationReceiptTemplate circulationReceiptTemplateFrom(std::string_view preference) {
    if (preference == "a4") return CirculationReceiptTemplate::A4;
    if (preference == "thermal_80") return CirculationReceiptTemplate::Thermal80;
    return CirculationReceiptTemplate::Thermal60;
}

pdf::PageFormat circulationReceiptPage(const CirculationReceiptData& data, CirculationReceiptTemplate layout) {
    switch (layout) {
        case CirculationReceiptTemplate::A4: return {210, 297, 0, 0, 0, 0};
        case CirculationReceiptTemplate::Thermal80: return {80, circulationReceiptThermalHeightMm(data), 0, 0, 0, 0};
        case CirculationReceiptTemplate::Thermal60: break;
    }
    return {60, circulationReceiptThermalHeightMm(data), 0, 0, 0, 0};
}

pdf::PageFormat circulationReceiptPrintFormat(const CirculationReceiptData& data, CirculationReceiptTemplate layout) {
    if (layout == CirculationReceiptTemplate::A4) return {210, 297, 20, 20, 20, 20};
    return circulationReceiptPage(data, layout);
}

CirculationReceiptPdf buildCirculationReceiptPdf(const CirculationReceiptData& data, CirculationReceiptTemplate layout) {
    const pdf::PageFormat page = circulationReceiptPage(data, layout);
    const QString title = QString::fromStdString(data.transactionType + " " + data.receiptNumber());
    pdf::PdfBuffer buffer(page, title);
    CirculationReceiptPdf result;
    paintMemo(buffer.device(), data, layout, page, &result.pages, &result.texts);
    result.bytes = buffer.finish(result.pages);
    return result;
}

PrintJob circulationReceiptPrintJob(const CirculationReceiptData& data, CirculationReceiptTemplate layout) {
    const CirculationReceiptPdf built = buildCirculationReceiptPdf(data, layout);
    PrintJob job;
    job.name = safeDocumentFileName(
        QString::fromStdString(toLowerAscii(data.transactionType) + "-" + data.receiptNumber() + ".pdf"));
    job.format = circulationReceiptPrintFormat(data, layout);
    job.pdf = built.bytes;
    job.pages = static_cast<int>(built.pages.size());
    job.paint = [data, layout](QPagedPaintDevice& device, const pdf::PageFormat&) {
        paintMemo(device, data, layout, circulationReceiptPage(data, layout), nullptr, nullptr);
    };
    return job;
}

}  // namespace shelvora
