#include "features/library_locations/presentation/inventory/inventory_report_pdf.h"

#include <algorithm>
#include <numeric>

#include "core/printing/pdf/page_flow.h"
#include "core/printing/pdf/pdf_fonts.h"

namespace shelvora {
namespace {

const QColor kHeaderFill(0xE0, 0xE0, 0xE0);
const QColor kRule(0xBD, 0xBD, 0xBD);
const QColor kMutedText(0x42, 0x42, 0x42);
constexpr double kPadding = 3;

QString qText(const std::string& text) { return QString::fromStdString(text); }

// The share of the width each column takes: titles get the most room, tick boxes the least.
std::vector<double> columnShares(std::size_t columns) {
    std::vector<double> shares{1.3, 2.8, 1.3, 1.3, 1.1, 1.0, 1.1, 0.7, 0.8};
    shares.resize(std::min(columns, shares.size()));
    while (shares.size() < columns) shares.push_back(1.0);
    return shares;
}

class InventoryReportLayout {
public:
    InventoryReportLayout(pdf::Surface& surface, const inventory::PrintedReport& report, const pdf::PageFormat& format)
        : _s(surface), _r(report), _left(pdf::mm(format.marginLeftMm)),
          _width(format.widthPt() - pdf::mm(format.marginLeftMm) - pdf::mm(format.marginRightMm)),
          _top(pdf::mm(format.marginTopMm)), _bottom(format.heightPt() - pdf::mm(format.marginBottomMm)) {
        const std::vector<double> shares = columnShares(_r.header.size());
        const double total = std::accumulate(shares.begin(), shares.end(), 0.0);
        for (double share : shares) _columns.push_back(_width * share / std::max(total, 1.0));
    }

    void run() {
        pdf::PageFlow flow(_s, _top, _bottom);
        block(flow, qText(_r.heading), pdf::textStyle(20, true));
        flow.gap(6);
        block(flow, qText(_r.shelvesLine), pdf::textStyle(10, false, kMutedText));
        flow.gap(2);
        block(flow, qText(_r.countsLine), pdf::textStyle(10, false));
        if (!_r.note.empty()) {
            flow.gap(2);
            block(flow, qText(_r.note), pdf::textStyle(10, false, kMutedText));
        }
        flow.gap(12);
        table(flow);
    }

private:
    pdf::TextAlign start() const { return _s.rightToLeft() ? pdf::TextAlign::Right : pdf::TextAlign::Left; }

    void block(pdf::PageFlow& flow, const QString& text, const pdf::TextStyle& style) {
        if (text.isEmpty()) return;
        const double height = _s.textHeight(text, style, _width);
        _s.text(QRectF(_left, flow.place(height), _width, height), text, style, start());
    }

    double rowHeight(const std::vector<QString>& cells, const pdf::TextStyle& style) const {
        double height = _s.textHeight(QStringLiteral("Ag"), style, _width);
        for (std::size_t column = 0; column < cells.size() && column < _columns.size(); ++column) {
            if (cells[column].isEmpty()) continue;
            height = std::max(height, _s.textHeight(cells[column], style, _columns[column] - 2 * kPadding));
        }
        return height + 2 * kPadding;
    }

    // Columns run from the reading start: from the right in a right-to-left document.
    void drawRow(double y, double height, const std::vector<QString>& cells, const pdf::TextStyle& style, bool header) {
        if (!_s.painting()) return;
        if (header) _s.fill(QRectF(_left, y, _width, height), kHeaderFill);
        double offset = 0;
        for (std::size_t column = 0; column < _columns.size(); ++column) {
            const double width = _columns[column];
            const double x = _s.rightToLeft() ? _left + _width - offset - width : _left + offset;
            if (column < cells.size() && !cells[column].isEmpty()) {
                _s.text(QRectF(x + kPadding, y + kPadding, width - 2 * kPadding, height - 2 * kPadding), cells[column],
                        style, start());
            }
            if (column > 0) {
                const double edge = _s.rightToLeft() ? x + width : x;
                _s.line(edge, y, edge, y + height, kRule, 0.5);
            }
            offset += width;
        }
        _s.stroke(QRectF(_left, y, _width, height), kRule, 0.5);
    }

    void table(pdf::PageFlow& flow) {
        const pdf::TextStyle headStyle = pdf::textStyle(9, true);
        const pdf::TextStyle cellStyle = pdf::textStyle(9, false);
        std::vector<QString> header;
        for (const auto& label : _r.header) header.push_back(qText(label));
        const double headHeight = rowHeight(header, headStyle);
        const auto drawHeader = [&] { drawRow(flow.place(headHeight), headHeight, header, headStyle, true); };
        if (_r.rows.empty()) {
            drawHeader();
            return;
        }
        std::vector<QString> cells;
        for (std::size_t index = 0; index < _r.rows.size(); ++index) {
            cells.clear();
            for (const auto& cell : _r.rows[index]) cells.push_back(qText(cell));
            const double height = rowHeight(cells, cellStyle);
            if (index == 0) {
                // The header never stands alone at the foot of a page.
                if (!flow.fits(headHeight + height) && !flow.atPageTop()) flow.breakPage();
                drawHeader();
            } else if (!flow.fits(height)) {
                flow.breakPage();
                drawHeader();
            }
            drawRow(flow.place(height), height, cells, cellStyle, false);
        }
    }

    pdf::Surface& _s;
    const inventory::PrintedReport& _r;
    double _left;
    double _width;
    double _top;
    double _bottom;
    std::vector<double> _columns;
};

}  // namespace

pdf::PageFormat inventoryReportFormat() { return {297, 210, 20, 20, 20, 20}; }

InventoryReportPdf buildInventoryReportPdf(const inventory::PrintedReport& report, bool rightToLeft,
                                           const pdf::PageFormat& format, bool keepTexts) {
    const pdf::FontFamilies fonts = pdf::documentFonts(rightToLeft, false);
    pdf::PdfBuffer buffer(format, qText(report.heading));
    InventoryReportPdf built;
    {
        pdf::Surface surface(buffer.device(), format, fonts, rightToLeft, true);
        surface.setKeepingDrawnTexts(keepTexts);
        InventoryReportLayout(surface, report, format).run();
        built.pages = surface.pageFormats();
        if (keepTexts) built.texts = surface.drawnTexts();
    }
    built.bytes = buffer.finish(built.pages);
    return built;
}

void paintInventoryReport(QPagedPaintDevice& device, const inventory::PrintedReport& report, bool rightToLeft,
                          const pdf::PageFormat& format) {
    pdf::Surface surface(device, format, pdf::documentFonts(rightToLeft, false), rightToLeft, true);
    surface.setKeepingDrawnTexts(false);
    InventoryReportLayout(surface, report, format).run();
}

PrintJob inventoryReportPrintJob(const inventory::PrintedReport& report, bool rightToLeft) {
    PrintJob job;
    job.name = QString::fromLatin1(kInventoryReportFileName);
    job.format = inventoryReportFormat();
    const InventoryReportPdf built = buildInventoryReportPdf(report, rightToLeft);
    job.pdf = built.bytes;
    job.pages = static_cast<int>(built.pages.size());
    job.paint = [report, rightToLeft](QPagedPaintDevice& device, const pdf::PageFormat& format) {
        paintInventoryReport(device, report, rightToLeft, format);
    };
    return job;
}

}  // namespace shelvora
