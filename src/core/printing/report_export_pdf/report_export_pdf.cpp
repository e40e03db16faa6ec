#include "core/printing/report_export_pdf/report_export_pdf.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/printing/pdf/page_flow.h"
#include "core/printing/pdf/pdf_fonts.h"
#include "core/printing/pdf/pdf_surface.h"
#include "core/reports/report_export_progress.h"
#include "core/reports/report_export_rows.h"
#include "core/reports/report_export_values.h"
#include "core/utils/text.h"

namespace shelvora {

namespace {

using Json = nlohmann::ordered_json;
using report_export::given;
using report_export::givenText;
using report_export::memberText;
using report_export::optionNotFalse;

// Each further group of the detail table starts a page of its own, so a reader can find a row
// by its number.
constexpr std::size_t kRowsPerGroup = 500;
constexpr double kLogoHeight = 42;
constexpr double kCellPadding = 3;
constexpr double kFooterGap = 6;
constexpr double kTableFontSize = 8;
// The smallest the table's text is made so that the longest word of a column fits its width.
constexpr double kSmallestTableFontSize = 6;
// Rows whose words decide the table's fit (the header and the first page or so of rows).
constexpr std::size_t kFitSampleRows = 200;
// The most cell heights kept while the rows are measured; past it they are measured afresh.
constexpr std::size_t kKnownHeights = 20000;
const QColor kMuted(0x61, 0x61, 0x61);
const QColor kBorder(0x9E, 0xA7, 0xB3);
const QColor kHeaderFill(0xE2, 0xE8, 0xF0);
const QColor kChartBar(0x25, 0x63, 0xEB);
const QColor kChartBarBelowZero(0xDC, 0x26, 0x26);

QString qText(const std::string& text) { return QString::fromStdString(text); }

bool rightToLeftLocale(const Json& payload) {
    const std::string locale = toLowerAscii(givenText(payload, "locale").value_or("en"));
    return locale == "ar" || locale == "ur" || locale == "fa" || locale == "he";
}

pdf::PageFormat pageFormatOf(const ReportExportPage& page) {
    pdf::PageFormat format;
    format.widthMm = page.widthPt / pdf::kPointsPerMm;
    format.heightMm = page.heightPt / pdf::kPointsPerMm;
    const double margin = page.marginPt / pdf::kPointsPerMm;
    format.marginLeftMm = format.marginTopMm = format.marginRightMm = format.marginBottomMm = margin;
    return format;
}

// The table's cells: many small texts, so plain ASCII ones go without the shaper.
pdf::TextStyle tableTextStyle(double size, bool bold) {
    pdf::TextStyle style = pdf::textStyle(size, bold);
    style.plainAsciiUnshaped = true;
    return style;
}

// A table of texts whose rows are made as they are drawn, so a long report is never held as text
// whole.
struct TableSource {
    std::vector<QString> header;
    std::size_t first = 0;
    std::size_t count = 0;
    std::function<std::vector<QString>(std::size_t)> row;
};

// What both passes draw, read from the payload once.
struct ReportPdfContent {
    ReportPdfContent(const ReportExportPayload& source, ReportExportRows& detail) : payload(source), source(detail) {}

    const ReportExportPayload& payload;
    ReportExportRows& source;
    bool rightToLeft = false;
    pdf::PageFormat format;
    double margin = 0;
    QImage logo;
    QString title;
    QString names;
    QString generatedOn;
    QString generatedBy;
    std::optional<QString> details;
    std::vector<QString> kpis;
    std::vector<std::vector<QString>> chartRows;  // label, value as shown
    std::vector<double> chartValues;
    std::vector<ReportExportColumn> columns;
    // The detail rows, when the table is drawn.
    ReportExportRows* rows = nullptr;
    QString footerName;
    double tableFontSize = kTableFontSize;

    std::vector<QString> detailRow(std::size_t index) const {
        const std::vector<std::string>& shown = rows->row(index);
        std::vector<QString> cells;
        cells.reserve(columns.size());
        for (std::size_t column = 0; column < columns.size(); ++column) {
            cells.push_back(column < shown.size() ? qText(shown[column]) : QString());
        }
        return cells;
    }
};

void prepare(ReportPdfContent& content) {
    using Builder = ReportExportBuilder;
    const ReportExportPayload& payload = content.payload;
    const Json& options = report_export::payloadOptions(payload);
    const ReportExportPage page = reportExportPage(payload);
    content.rightToLeft = rightToLeftLocale(payload);
    content.format = pageFormatOf(page);
    content.margin = page.marginPt;
    if (const auto bytes = Builder::dataUriImageBytes(memberText(payload, "logo_data_uri"))) {
        // A picture that does not decode is left out rather than failing the report.
        content.logo = QImage::fromData(QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())));
    }
    content.title = qText(givenText(payload, "title").value_or("Report"));
    const std::string organization = memberText(payload, "organization_name");
    const std::string library = memberText(payload, "library_name");
    if (!organization.empty() || !library.empty()) content.names = qText(organization + "  " + library);
    const Json* generatedAt = given(payload, "generated_at");
    content.generatedOn = qText(Builder::_text(payload, "generated_on") + ": " +
                                Builder::_displayValue(payload, "generated_at", generatedAt ? *generatedAt : Json()));
    if (const auto by = report_export::shownGeneratedBy(payload))
        content.generatedBy = qText(Builder::_text(payload, "generated_by") + ": " + *by);
    if (optionNotFalse(options, "include_filters")) content.details = qText(Builder::_details(payload));
    const Json* kpis = given(payload, "kpis");
    if (optionNotFalse(options, "include_summary") && kpis && kpis->is_array()) {
        for (const auto& kpi : *kpis) {
            content.kpis.push_back(qText(report_export::kpiLabel(kpi) + ": " + Builder::_kpiValue(kpi, memberText(payload, "locale"))));
        }
    }
    const Json* points = report_export::chartPoints(payload);
    if (optionNotFalse(options, "include_chart") && points) {
        for (const auto& point : *points) {
            content.chartRows.push_back({qText(report_export::chartLabelText(payload, point)),
                                         qText(report_export::chartValueText(payload, point))});
            const Json* value = given(point, "value");
            double number = 0;
            if (value != nullptr && value->is_number()) {
                number = value->get<double>();
            } else if (value != nullptr && value->is_string()) {
                number = QString::fromStdString(value->get<std::string>()).toDouble();
            }
            content.chartValues.push_back(std::isfinite(number) ? number : 0);
        }
    }
    if (optionNotFalse(options, "include_table") && content.source.size() > 0) {
        content.columns = reportExportColumns(payload);
        if (!content.columns.empty()) content.rows = &content.source;
    }
    content.footerName = qText(!library.empty() ? library : organization);
}

// A table whose longest word does not fit its column would have words cut inside ("Transacti on",
// "30/12/20 26"): the page turns to landscape, and where that is not enough the table's text is
// made smaller, down to a size still read comfortably.
void fitTableToPage(ReportPdfContent& content, const pdf::FontFamilies& fonts) {
    if (content.rows == nullptr || content.columns.empty()) return;
    pdf::PdfBuffer probe(content.format);
    const pdf::Surface measure(probe.device(), content.format, fonts, content.rightToLeft, false);
    double widest = 0;
    const auto consider = [&](QString text, bool bold) {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            widest = std::max(widest, measure.textWidth(word, tableTextStyle(kTableFontSize, bold)));
        }
    };
    for (const auto& column : content.columns) consider(qText(column.label), true);
    const std::size_t sample = std::min(kFitSampleRows, content.rows->size());
    for (std::size_t index = 0; index < sample; ++index) {
        for (const QString& cell : content.detailRow(index)) consider(cell, false);
    }
    const double columns = static_cast<double>(content.columns.size());
    const auto room = [&](const pdf::PageFormat& format) {
        return (format.widthPt() - 2 * content.margin) / columns - 2 * kCellPadding - 1;
    };
    if (widest <= room(content.format)) return;
    if (content.format.widthMm < content.format.heightMm) {
        std::swap(content.format.widthMm, content.format.heightMm);
        if (widest <= room(content.format)) return;
    }
    content.tableFontSize =
        std::max(kSmallestTableFontSize, kTableFontSize * std::max(0.0, room(content.format)) / widest);
}

// Lays the document out once: with a measuring surface it only counts pages and notes every
// table row's height; the painting pass reuses those heights.
class ReportPdfLayout {
public:
    ReportPdfLayout(pdf::Surface& surface, const ReportPdfContent& content, int pageCount,
                    std::vector<double>& rowHeights)
        : _s(surface), _c(content), _pageCount(pageCount), _heights(rowHeights),
          _width(content.format.widthPt() - 2 * content.margin) {}

    int run() {
        const double footerTop = _c.format.heightPt() - _c.margin - footerHeight();
        pdf::PageFlow flow(_s, _c.margin, footerTop - kFooterGap, [this] { drawFooter(); });
        drawFooter();
        if (!_c.logo.isNull()) {
            const double y = flow.place(kLogoHeight);
            _s.image(QRectF(_c.margin, y, _width, kLogoHeight), _c.logo);
            flow.gap(6);
        }
        block(flow, _c.title, pdf::textStyle(20, true));
        flow.gap(6);
        block(flow, _c.names, pdf::textStyle(10, false));
        block(flow, _c.generatedOn, pdf::textStyle(10, false));
        block(flow, _c.generatedBy, pdf::textStyle(10, false));
        if (_c.details) {
            flow.gap(4);
            block(flow, *_c.details, pdf::textStyle(9, false, kMuted));
        }
        flow.gap(12);
        keyFigures(flow);
        if (!_c.chartRows.empty()) {
            flow.gap(12);
            block(flow, qText(ReportExportBuilder::_text(_c.payload, "chart_data")), pdf::textStyle(12, true));
            flow.gap(4);
            chart(flow);
        }
        if (_c.rows) {
            std::vector<QString> header;
            for (const auto& column : _c.columns) header.push_back(qText(column.label));
            const std::size_t total = _c.rows->size();
            flow.gap(12);
            for (std::size_t first = 0; first < total; first += kRowsPerGroup) {
                if (first > 0) flow.breakPage();
                TableSource group{header, first, std::min(kRowsPerGroup, total - first),
                                  [this](std::size_t index) { return _c.detailRow(index); }};
                table(flow, group);
            }
        }
        return _s.page() + 1;
    }

private:
    pdf::TextAlign startAlign() const { return _s.rightToLeft() ? pdf::TextAlign::Right : pdf::TextAlign::Left; }
    pdf::TextAlign endAlign() const { return _s.rightToLeft() ? pdf::TextAlign::Left : pdf::TextAlign::Right; }
    // The box `width` wide at `offset` from the start edge of the text area.
    QRectF span(double offset, double y, double width, double height) const {
        const double x = _s.rightToLeft() ? _c.margin + _width - offset - width : _c.margin + offset;
        return QRectF(x, y, width, height);
    }

    void block(pdf::PageFlow& flow, const QString& text, const pdf::TextStyle& style) {
        if (text.isEmpty()) return;
        const double height = _s.textHeight(text, style, _width);
        const double y = flow.place(height);
        _s.text(QRectF(_c.margin, y, _width, height), text, style, startAlign());
    }

    // The key figures side by side, 12 points apart, wrapping to further lines 6 points below.
    void keyFigures(pdf::PageFlow& flow) {
        if (_c.kpis.empty()) return;
        const pdf::TextStyle style = pdf::textStyle(10, false);
        std::vector<std::vector<std::pair<QString, double>>> lines(1);
        double x = 0;
        for (const QString& item : _c.kpis) {
            const double width = std::min(_width, _s.textWidth(item, style) + 1);
            if (x > 0 && x + width > _width) {
                lines.emplace_back();
                x = 0;
            }
            lines.back().push_back({item, width});
            x += width + 12;
        }
        for (std::size_t line = 0; line < lines.size(); ++line) {
            if (line > 0) flow.gap(6);
            double height = 0;
            for (const auto& [item, width] : lines[line]) height = std::max(height, _s.textHeight(item, style, width));
            const double y = flow.place(height);
            double offset = 0;
            for (const auto& [item, width] : lines[line]) {
                _s.text(span(offset, y, width, height), item, style, startAlign());
                offset += width + 12;
            }
        }
    }

    // The chart as bars, one line per point: its label, a bar as long as the value is against the
    // largest, and the value as the screen shows it.
    void chart(pdf::PageFlow& flow) {
        const pdf::TextStyle style = pdf::textStyle(8, false);
        double top = 0;
        for (const double value : _c.chartValues) top = std::max(top, std::abs(value));
        const double labelWidth = _width * 0.3;
        const double valueWidth = _width * 0.18;
        const double barRoom = std::max(1.0, _width - labelWidth - valueWidth - 18);
        for (std::size_t index = 0; index < _c.chartRows.size(); ++index) {
            const QString& label = _c.chartRows[index][0];
            const QString& value = _c.chartRows[index][1];
            const double height = std::max({10.0, _s.textHeight(label, style, labelWidth), _s.textHeight(value, style, valueWidth)}) + 4;
            const double y = flow.place(height);
            _s.text(span(0, y + 2, labelWidth, height - 4), label, style, startAlign());
            const double amount = index < _c.chartValues.size() ? _c.chartValues[index] : 0;
            const double length = top > 0 ? barRoom * std::abs(amount) / top : 0;
            if (length > 0) {
                _s.fill(span(labelWidth + 6, y + 2, length, height - 4), amount < 0 ? kChartBarBelowZero : kChartBar);
            }
            _s.text(span(labelWidth + 12 + barRoom, y + 2, valueWidth, height - 4), value, style, startAlign());
        }
    }

    // `lineHeight`: the height of one line in the style, the least a row takes. `known` keeps the
    // heights of texts already laid out in this style and width (a report repeats its statuses,
    // places and days many times over).
    double rowHeight(const std::vector<QString>& cells, const pdf::TextStyle& style, double columnWidth,
                     double lineHeight, std::unordered_map<QString, double>* known = nullptr) const {
        double height = lineHeight;
        for (const QString& cell : cells) {
            if (!known) {
                height = std::max(height, _s.textHeight(cell, style, columnWidth - 2 * kCellPadding));
                continue;
            }
            auto found = known->find(cell);
            if (found == known->end()) {
                if (known->size() >= kKnownHeights) known->clear();
                found = known->emplace(cell, _s.textHeight(cell, style, columnWidth - 2 * kCellPadding)).first;
            }
            height = std::max(height, found->second);
        }
        return height + 2 * kCellPadding;
    }

    // A row's fill and texts; its rules are drawn with the rest of the table's part on the page.
    void drawRow(double y, const std::vector<QString>& cells, const pdf::TextStyle& style, double columnWidth,
                 double height, bool header) {
        if (!_s.painting()) return;
        if (header) _s.fill(QRectF(_c.margin, y, _width, height), kHeaderFill);
        for (std::size_t column = 0; column < cells.size(); ++column) {
            const QRectF cell = span(columnWidth * static_cast<double>(column), y, columnWidth, height);
            _s.text(cell.adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding), cells[column], style,
                    startAlign());
        }
        _ruledRows.emplace_back(y, height);
    }

    // Where the next row goes; the rules of the rows above are drawn first when it starts a page.
    double placeRow(pdf::PageFlow& flow, double height) {
        if (!flow.fits(height) && !flow.atPageTop()) drawRules();
        return flow.place(height);
    }

    void breakTablePage(pdf::PageFlow& flow) {
        drawRules();
        flow.breakPage();
    }

    // The rules of the rows drawn on this page since the last rules, as one stroke: each row's
    // border inside its box and the column edges, where every row drew its own before (fourteen
    // strokes a row made the painting and the compression of each page several times slower).
    void drawRules() {
        if (_ruledRows.empty() || !_s.painting()) {
            _ruledRows.clear();
            return;
        }
        constexpr double kRule = 0.5;
        constexpr double kInset = kRule / 2;
        const double left = _c.margin;
        const double right = _c.margin + _width;
        const double top = _ruledRows.front().first;
        const double bottom = _ruledRows.back().first + _ruledRows.back().second;
        std::vector<QLineF> rules;
        rules.reserve(2 * _ruledRows.size() + _columnEdges.size() + 2);
        for (const auto& [y, height] : _ruledRows) {
            rules.emplace_back(left, y + kInset, right, y + kInset);
            rules.emplace_back(left, y + height - kInset, right, y + height - kInset);
        }
        rules.emplace_back(left + kInset, top + kInset, left + kInset, bottom - kInset);
        rules.emplace_back(right - kInset, top + kInset, right - kInset, bottom - kInset);
        for (const double edge : _columnEdges) rules.emplace_back(edge, top, edge, bottom);
        _s.lines(rules, kBorder, kRule);
        _ruledRows.clear();
    }

    // The header row, then the rows; the header is repeated at the top of every page the table
    // runs on to.
    void table(pdf::PageFlow& flow, const TableSource& source) {
        const std::size_t columns = std::max<std::size_t>(1, source.header.size());
        const double columnWidth = _width / static_cast<double>(columns);
        const pdf::TextStyle headStyle = tableTextStyle(_c.tableFontSize, true);
        const pdf::TextStyle cellStyle = tableTextStyle(_c.tableFontSize, false);
        const double headHeight = rowHeight(source.header, headStyle, columnWidth,
                                            _s.textHeight(QStringLiteral("Ag"), headStyle, columnWidth));
        const double lineHeight = _s.textHeight(QStringLiteral("Ag"), cellStyle, columnWidth);
        _columnEdges.clear();
        for (std::size_t column = 1; column < columns; ++column) {
            const QRectF cell = span(columnWidth * static_cast<double>(column), 0, columnWidth, 1);
            _columnEdges.push_back(_s.rightToLeft() ? cell.right() : cell.left());
        }
        const auto header = [&] {
            const double y = placeRow(flow, headHeight);
            drawRow(y, source.header, headStyle, columnWidth, headHeight, true);
        };
        if (source.count == 0) {
            header();
            drawRules();
            return;
        }
        for (std::size_t index = 0; index < source.count; ++index) {
            report_export_progress::rowsWritten(static_cast<long long>(source.first + index + 1));
            std::vector<QString> cells = source.row(source.first + index);
            double height = 0;
            if (_s.painting() && _nextHeight < _heights.size()) {
                height = _heights[_nextHeight++];
            } else {
                height = rowHeight(cells, cellStyle, columnWidth, lineHeight, &_cellHeights);
                _heights.push_back(height);
            }
            if (index == 0) {
                // The header never stands alone at the foot of a page.
                if (!flow.fits(headHeight + height) && !flow.atPageTop()) breakTablePage(flow);
                header();
            } else if (!flow.fits(height)) {
                breakTablePage(flow);
                header();
            }
            drawRow(placeRow(flow, height), cells, cellStyle, columnWidth, height, false);
        }
        drawRules();
    }

    double footerHeight() const { return _s.textHeight(QStringLiteral("Ag"), footerStyle(), _width); }
    static pdf::TextStyle footerStyle() { return pdf::textStyle(8, false, kMuted); }

    void drawFooter() {
        const pdf::TextStyle style = footerStyle();
        const double height = footerHeight();
        const double y = _c.format.heightPt() - _c.margin - height;
        const double pagesWidth = _s.textWidth(QStringLiteral("00000 / 00000"), style) + 2;
        const QString pages = QStringLiteral("%1 / %2").arg(_s.page() + 1).arg(_pageCount);
        // The footer stays on one line: a long name is cut at the page-number column.
        const double nameWidth = std::max(1.0, _width - pagesWidth - 12);
        const std::vector<QString> name =
            _c.footerName.isEmpty() ? std::vector<QString>{} : _s.splitLines(_c.footerName, style, nameWidth);
        if (!name.empty()) _s.text(span(0, y, nameWidth, height), name.front(), style, startAlign());
        _s.text(span(_width - pagesWidth, y, pagesWidth, height), pages, style, endAlign());
    }

    pdf::Surface& _s;
    const ReportPdfContent& _c;
    int _pageCount;
    std::vector<double>& _heights;
    std::size_t _nextHeight = 0;
    // Every table of the document has the same style and column width.
    std::unordered_map<QString, double> _cellHeights;
    // The rows drawn on this page whose rules are not drawn yet (top and height), and where the
    // table's columns meet.
    std::vector<std::pair<double, double>> _ruledRows;
    std::vector<double> _columnEdges;
    double _width;
};

}  // namespace

QByteArray reportExportPdf(const ReportExportPayload& payload) {
    ReportExportPayloadRows rows(payload);
    return reportExportPdf(payload, rows);
}

QByteArray reportExportPdf(const ReportExportPayload& payload, ReportExportRows& rows) {
    ReportPdfContent content(payload, rows);
    prepare(content);
    const pdf::FontFamilies fonts = pdf::documentFonts(content.rightToLeft, true);
    fitTableToPage(content, fonts);
    // The rows are laid out twice: measured, then painted.
    const auto rowCount = static_cast<long long>(content.rows ? content.rows->size() : 0);
    pdf::PdfBuffer buffer(content.format, content.title);
    std::vector<double> rowHeights;
    int pageCount = 1;
    {
        report_export_progress::startWriting(rowCount, 2);
        pdf::Surface measuring(buffer.device(), content.format, fonts, content.rightToLeft, false);
        measuring.setKeepingDrawnTexts(false);
        pageCount = ReportPdfLayout(measuring, content, 1, rowHeights).run();
    }
    std::vector<pdf::PageFormat> pages;
    {
        report_export_progress::startWriting(rowCount, 2);
        pdf::Surface surface(buffer.device(), content.format, fonts, content.rightToLeft, true);
        surface.setKeepingDrawnTexts(false);
        ReportPdfLayout(surface, content, pageCount, rowHeights).run();
        pages = surface.pageFormats();
    }
    return buffer.finish(pages);
}

std::string QtReportExportPdfWriter::write(const ReportExportPayload& payload, ReportExportRows& rows) const {
    const QByteArray bytes = reportExportPdf(payload, rows);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void installReportExportPdfWriter() { ReportExportBuilder::setPdfWriter(std::make_shared<QtReportExportPdfWriter>()); }

}  // namespace shelvora
