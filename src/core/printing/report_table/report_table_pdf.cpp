#include "core/printing/report_table/report_table_pdf.h"

#include <QColor>
#include <QRectF>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/printing/pdf/pdf_fonts.h"
#include "core/printing/pdf/pdf_surface.h"
#include "core/reports/report_export_builder.h"

namespace shelvora {

namespace {

constexpr double kReportMarginMm = 12;
constexpr double kReportCellPadding = 4;

// Lays the table out on `surface`; with painting off it only counts pages.
void layoutReportTable(pdf::Surface& surface, const pdf::PageFormat& format, const QString& title,
                       const SpreadsheetTable& table) {
    const double left = pdf::mm(kReportMarginMm);
    const double top = pdf::mm(kReportMarginMm);
    const double width = format.widthPt() - 2 * left;
    const double bottom = format.heightPt() - pdf::mm(kReportMarginMm);
    const std::size_t columns = table.empty() ? 0 : table.front().size();
    if (columns == 0) return;
    const double columnWidth = width / static_cast<double>(columns);
    const pdf::TextStyle titleStyle = pdf::textStyle(16, true);
    const pdf::TextStyle headStyle = pdf::textStyle(8, true, QColor(0x33, 0x41, 0x55));
    const pdf::TextStyle cellStyle = pdf::textStyle(8, false);
    // Columns run from the right edge in a right-to-left document.
    const auto columnX = [&](std::size_t column) {
        const double offset = columnWidth * static_cast<double>(column);
        return surface.rightToLeft() ? left + width - offset - columnWidth : left + offset;
    };
    const auto rowHeight = [&](const std::vector<std::string>& row, const pdf::TextStyle& style) {
        double height = 0;
        for (const auto& cell : row) {
            height = std::max(height, surface.textHeight(QString::fromStdString(cell), style,
                                                         columnWidth - 2 * kReportCellPadding));
        }
        return height + 2 * kReportCellPadding;
    };
    const auto drawRow = [&](double y, const std::vector<std::string>& row, const pdf::TextStyle& style, bool header,
                             double height) {
        if (header) surface.fill(QRectF(left, y, width, height), QColor(0xF1, 0xF5, 0xF9));
        for (std::size_t column = 0; column < columns && column < row.size(); ++column) {
            const QRectF box(columnX(column) + kReportCellPadding, y + kReportCellPadding,
                             columnWidth - 2 * kReportCellPadding, height - 2 * kReportCellPadding);
            surface.text(box, QString::fromStdString(row[column]), style,
                         surface.rightToLeft() ? pdf::TextAlign::Right : pdf::TextAlign::Left);
        }
        surface.line(left, y + height, left + width, y + height, QColor(0xCB, 0xD5, 0xE1), 0.5);
        return height;
    };

    double y = top;
    const double titleHeight = surface.textHeight(title, titleStyle, width);
    surface.text(QRectF(left, y, width, titleHeight), title, titleStyle,
                 surface.rightToLeft() ? pdf::TextAlign::Right : pdf::TextAlign::Left);
    y += titleHeight + pdf::mm(4);
    const double headHeight = rowHeight(table.front(), headStyle);
    y += drawRow(y, table.front(), headStyle, true, headHeight);
    for (std::size_t index = 1; index < table.size(); ++index) {
        const double height = rowHeight(table[index], cellStyle);
        if (y + height > bottom) {
            surface.newPage();
            y = top;
            y += drawRow(y, table.front(), headStyle, true, headHeight);
        }
        y += drawRow(y, table[index], cellStyle, false, height);
    }
}

}  // namespace

QByteArray reportTablePdf(const nlohmann::ordered_json& payload, bool rightToLeft) {
    const SpreadsheetTable table = reportExportTable(payload);
    const auto titleValue = payload.find("title");
    const QString title = titleValue != payload.end() && titleValue->is_string()
                              ? QString::fromStdString(titleValue->get<std::string>())
                              : QString();
    pdf::PageFormat format;
    format.widthMm = 297;
    format.heightMm = 210;
    pdf::PdfBuffer buffer(format, title);
    std::vector<pdf::PageFormat> pages;
    {
        pdf::Surface surface(buffer.device(), format, pdf::documentFonts(rightToLeft, true), rightToLeft, true);
        layoutReportTable(surface, format, title, table);
        pages = surface.pageFormats();
    }
    return buffer.finish(pages);
}

}  // namespace shelvora
