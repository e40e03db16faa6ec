#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <set>

#include <nlohmann/json.hpp>

#include "core/printing/pdf_page_images.h"
#include "core/printing/pdf_test_support.h"
#include "core/printing/report_export_pdf/report_export_pdf.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

class ReportExportPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
        installReportExportPdfWriter();
    }

    static QByteArray pdfOf(const Json& payload) {
        return QByteArray::fromStdString(ReportExportBuilder::generate(payload, "pdf"));
    }
    static QString text(const QByteArray& pdf, QStringList extra = {}) {
        return testing::popplerOutput(QStringLiteral("pdftotext"), pdf, extra).value_or(QString());
    }
    static QString pageText(const QByteArray& pdf, int page) {
        return text(pdf, {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page)});
    }
    static int pageCount(const QByteArray& pdf) {
        const QString info = testing::popplerOutput(QStringLiteral("pdfinfo"), pdf).value_or(QString());
        return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    }
    // The left edge of the first word `word` on the first page, in points.
    static double wordLeft(const QByteArray& pdf, const QString& word) {
        const QString boxes = text(pdf, {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                         QStringLiteral("-l"), QStringLiteral("1")});
        const QRegularExpression pattern(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>") +
                                         QRegularExpression::escape(word) + QStringLiteral("</word>"));
        const auto match = pattern.match(boxes);
        return match.hasMatch() ? match.captured(1).toDouble() : -1;
    }

    static Json payload() {
        return Json{{"title", "Quarterly loans"},
                    {"organization_name", "City Library Trust"},
                    {"library_name", "Central Branch"},
                    {"generated_at", "2026-03-05T09:30:00Z"},
                    {"applied", Json{{"search", "atlas"}}},
                    {"columns", Json::array({Json{{"key", "code"}, {"label", "Code"}},
                                             Json{{"key", "fee_amount"}, {"label", "Fee"}}})},
                    {"kpis", Json::array({Json{{"key", "loans"}, {"label", "Loans"}, {"value", 42}},
                                          Json{{"key", "fines"}, {"label", "Fines"}, {"value_minor", 1250}}})},
                    {"chart", Json{{"series", Json::array({Json{{"data", Json::array({Json{{"label", "Maps"},
                                                                                             {"value", 9}}})}}})}}},
                    {"rows", Json::array({Json{{"code", "Row-one"}, {"fee_amount", 150}}})},
                    {"options", Json::object()}};
    }
    static Json rows(int count) {
        Json list = Json::array();
        char code[16];
        for (int index = 1; index <= count; ++index) {
            std::snprintf(code, sizeof code, "R%04d", index);
            list.push_back(Json{{"code", code}, {"fee_amount", index}});
        }
        return list;
    }
};

// The row numbers "R0001"... found in a page's text.
std::set<int> rowsOn(const QString& page) {
    std::set<int> found;
    auto matches = QRegularExpression(QStringLiteral("\\bR(\\d{4})\\b")).globalMatch(page);
    while (matches.hasNext()) found.insert(matches.next().captured(1).toInt());
    return found;
}

TEST_F(ReportExportPdfTest, HeaderBlocksThenKeyFiguresChartDataAndTheTable) {
    const QByteArray pdf = pdfOf(payload());
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString all = text(pdf);
    // The text tool reads the two blanks between the names as one.
    const QStringList expected{QStringLiteral("Quarterly loans"), QStringLiteral("City Library Trust Central Branch"),
                               QStringLiteral("Generated on: "), QStringLiteral("atlas"), QStringLiteral("Loans: 42"),
                               QStringLiteral("Fines: 12.50"), QStringLiteral("Chart data"), QStringLiteral("Maps"),
                               QStringLiteral("Code"), QStringLiteral("1.50")};
    qsizetype from = 0;
    for (const QString& item : expected) {
        const qsizetype at = all.indexOf(item, from);
        EXPECT_GE(at, 0) << item.toStdString() << " in order in:\n" << all.toStdString();
        if (at >= 0) from = at;
    }
    // No logo: the document begins with the title; the footer names the library and counts pages.
    EXPECT_TRUE(all.trimmed().startsWith(QStringLiteral("Quarterly loans")));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Central Branch\\s+1\\s*/\\s*1"))));
    EXPECT_EQ(testing::countOf(pdf, "/Subtype /Image"), 0);
}

TEST_F(ReportExportPdfTest, DeclaredMoneyReadsInMajorUnits) {
    Json money = payload();
    money["columns"] = Json::array({Json{{"key", "code"}, {"label", "Code"}},
                                    Json{{"key", "balance"}, {"label", "Balance"}, {"value_format", "currency_minor"}}});
    money["rows"] = Json::array({Json{{"code", "Refund"}, {"balance", -1250}}, Json{{"code", "Paid"}, {"balance", 0}},
                                 Json{{"code", "Grant"}, {"balance", 123456789012LL}}});
    money["chart"]["value_format"] = "currency_minor";
    const QString all = text(pdfOf(money));
    for (const char* shown : {"Maps 0.09", "Paid 0.00", "Grant 1234567890.12"}) {
        EXPECT_TRUE(all.simplified().contains(QString::fromLatin1(shown))) << shown << " in:\n" << all.toStdString();
    }
    // The text tool does not read the minus the font draws before digits, only what follows it.
    EXPECT_TRUE(all.simplified().contains(QRegularExpression(QStringLiteral("Refund \\S?12\\.50"))))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("1250 ")) || all.contains(QStringLiteral("123456789012")))
        << all.toStdString();
}

TEST_F(ReportExportPdfTest, RowsBeyondTheFirstFiveHundredComeInGroupsOnNewPages) {
    Json report = payload();
    report["rows"] = rows(1234);
    report.erase("library_name");
    const QByteArray pdf = pdfOf(report);
    const int pages = pageCount(pdf);
    ASSERT_GT(pages, 3);
    int previousLast = 0;
    std::set<int> groupStarts;
    for (int page = 1; page <= pages; ++page) {
        const QString content = pageText(pdf, page);
        const std::set<int> found = rowsOn(content);
        ASSERT_FALSE(found.empty()) << page;
        // Rows come in order, none lost or repeated, each page headed by the column labels.
        EXPECT_EQ(*found.begin(), previousLast + 1) << page;
        EXPECT_EQ(static_cast<int>(found.size()), *found.rbegin() - *found.begin() + 1) << page;
        EXPECT_TRUE(content.contains(QStringLiteral("Code"))) << page;
        // The footer carries the organization (no library here) and the whole document's count.
        EXPECT_TRUE(content.contains(QRegularExpression(QStringLiteral("\\b%1\\s*/\\s*%2\\b").arg(page).arg(pages))))
            << page;
        EXPECT_TRUE(content.contains(QStringLiteral("City Library Trust"))) << page;
        // A group never shares a page with the one before it.
        for (const int start : {501, 1001}) {
            if (found.count(start)) {
                EXPECT_EQ(*found.begin(), start) << page;
                groupStarts.insert(page);
            }
        }
        if (found.count(500)) EXPECT_EQ(*found.rbegin(), 500);
        if (found.count(1000)) EXPECT_EQ(*found.rbegin(), 1000);
        previousLast = *found.rbegin();
    }
    EXPECT_EQ(previousLast, 1234);
    EXPECT_EQ(groupStarts.size(), 2u);
}

TEST_F(ReportExportPdfTest, PaperAndOrientationSetThePageSize) {
    struct Case {
        Json options;
        const char* size;
    };
    const std::vector<Case> cases{
        {Json::object(), "595.276 x 841.89"},
        {Json{{"paper", "Letter"}, {"orientation", "landscape"}}, "792 x 612"},
        {Json{{"paper", "A3"}}, "841.89 x 1190.55"},
        {Json{{"paper", "a3"}, {"orientation", "sideways"}}, "595.276 x 841.89"},
    };
    for (const Case& test : cases) {
        Json report = payload();
        report["options"] = test.options;
        const QString info = testing::popplerOutput(QStringLiteral("pdfinfo"), pdfOf(report)).value_or(QString());
        EXPECT_TRUE(info.contains(QStringLiteral("Page size:       ") + QLatin1String(test.size)))
            << test.options.dump() << "\n" << info.toStdString();
    }
}

TEST_F(ReportExportPdfTest, AWideTableTurnsThePageSoNoWordIsCut) {
    const std::vector<std::pair<const char*, const char*>> cells{
        {"Transaction Number", "INV-2026-0001"}, {"Registration Date", "30/12/2026"}, {"Membership Plan", "Standard"},
        {"Accession Number", "ACC-2026-0042"},   {"Payment Method", "Cash"},          {"Reference", "REF-0042"},
        {"Description", "Overdue"},              {"Amount", "8.00"},                  {"Balance", "0.00"},
        {"Status", "Cancelled"},                 {"Recorded By", "Karim"}};
    struct Case {
        std::size_t columns;
        const char* size;
    };
    for (const Case& test : {Case{2, "595.276 x 841.89"}, Case{cells.size(), "841.89 x 595.276"}}) {
        Json report = payload();
        report["columns"] = Json::array();
        Json row = Json::object();
        for (std::size_t index = 0; index < test.columns; ++index) {
            const std::string key = "c" + std::to_string(index);
            report["columns"].push_back(Json{{"key", key}, {"label", cells[index].first}});
            row[key] = cells[index].second;
        }
        report["rows"] = Json::array({row});
        const QByteArray pdf = pdfOf(report);
        const QString info = testing::popplerOutput(QStringLiteral("pdfinfo"), pdf).value_or(QString());
        EXPECT_TRUE(info.contains(QStringLiteral("Page size:       ") + QLatin1String(test.size))) << info.toStdString();
        // Every word of the header and the row reads whole, the hyphenated codes and dates too.
        const QString words = text(pdf).simplified();
        for (std::size_t index = 0; index < test.columns; ++index) {
            for (const QString& word : QString::fromUtf8(cells[index].first).split(QLatin1Char(' '))) {
                EXPECT_TRUE(words.contains(QStringLiteral(" ") + word + QStringLiteral(" "))) << word.toStdString()
                                                                                              << "\n" << words.toStdString();
            }
            EXPECT_TRUE(words.contains(QString::fromUtf8(cells[index].second))) << cells[index].second;
        }
    }
}

TEST_F(ReportExportPdfTest, TheChartIsDrawnAsBarsAsLongAsTheirValues) {
    Json report = payload();
    report["chart"]["series"][0]["data"] =
        Json::array({Json{{"label", "Maps"}, {"value", 900}}, Json{{"label", "Atlases"}, {"value", "300"}}});
    const QByteArray pdf = pdfOf(report);
    const auto pages = testing::rendered(pdf, 72);
    if (!pages || pages->empty()) GTEST_SKIP() << "pdftoppm not installed";
    const QString boxes = text(pdf, {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                     QStringLiteral("-l"), QStringLiteral("1")});
    const auto box = [&](const QString& word) {
        const QRegularExpression pattern(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                                        "yMax=\"([0-9.]+)\">") +
                                         QRegularExpression::escape(word) + QStringLiteral("</word>"));
        const auto match = pattern.match(boxes);
        return match.hasMatch() ? QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()),
                                         QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()))
                                : QRectF();
    };
    // The bar lies between the point's label and its value, on the label's line.
    const auto barLength = [&](const QString& label, const QString& value) {
        const QRectF start = box(label);
        const QRectF end = box(value);
        EXPECT_FALSE(start.isNull() || end.isNull()) << label.toStdString() << "\n" << boxes.toStdString();
        const GreyImage& page = pages->front();
        const int y = static_cast<int>(start.center().y());
        int dark = 0;
        for (int x = static_cast<int>(start.right()) + 2; x < static_cast<int>(end.left()) - 2 && x < page.width; ++x) {
            dark += page.pixels[static_cast<std::size_t>(y) * page.width + x] < 200;
        }
        return dark;
    };
    const int maps = barLength(QStringLiteral("Maps"), QStringLiteral("900"));
    const int atlases = barLength(QStringLiteral("Atlases"), QStringLiteral("300"));
    ASSERT_GT(atlases, 0);
    EXPECT_NEAR(static_cast<double>(maps) / atlases, 3.0, 0.15) << maps << " against " << atlases;
}

TEST_F(ReportExportPdfTest, SamplesForReview) {
    const QByteArray folder = qgetenv("SHELVORA_PDF_SAMPLES");
    if (folder.isEmpty()) GTEST_SKIP() << "set SHELVORA_PDF_SAMPLES to write samples";
    Json report = payload();
    report["chart"]["series"][0]["data"] = Json::array(
        {Json{{"label", "Maps"}, {"value", 900}}, Json{{"label", "পথের পাঁচালী"}, {"value", 300}},
         Json{{"label", "Atlases"}, {"value", 0}}, Json{{"label", "Refunds"}, {"value", -150}}});
    report["columns"] = Json::array();
    Json row = Json::object();
    for (const char* label : {"Transaction Number", "Registration Date", "Membership Plan", "Accession Number",
                              "Payment Method", "Reference", "Description", "Amount", "Balance", "Status", "Recorded By"}) {
        const std::string key = "c" + std::to_string(report["columns"].size());
        report["columns"].push_back(Json{{"key", key}, {"label", label}});
        row[key] = key == "c0" ? "INV-2026-0001" : key == "c1" ? "30/12/2026" : "রহিম প্রধান";
    }
    report["rows"] = Json::array({row, row});
    QFile out(QString::fromUtf8(folder) + QStringLiteral("/report-wide-chart.pdf"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdfOf(report));
}

TEST_F(ReportExportPdfTest, RightToLeftLocalesStartAtTheRightEdge) {
    struct Case {
        Json locale;
        bool rightToLeft;
    };
    const std::vector<Case> cases{{"AR", true}, {"fa", true}, {"ur", true}, {"He", true},
                                  {"bn", false}, {"en", false}, {Json(), false}, {"ar-SA", false}};
    for (const Case& test : cases) {
        Json report = payload();
        report["locale"] = test.locale;
        const QByteArray pdf = pdfOf(report);
        // A4 is 595 points wide: the title and the first column sit at the start edge.
        const double title = wordLeft(pdf, QStringLiteral("Quarterly"));
        const double code = wordLeft(pdf, QStringLiteral("Code"));
        ASSERT_GE(title, 0) << test.locale.dump();
        EXPECT_EQ(title > 297, test.rightToLeft) << test.locale.dump() << " title at " << title;
        EXPECT_EQ(code > 297, test.rightToLeft) << test.locale.dump() << " column at " << code;
    }
}

TEST_F(ReportExportPdfTest, BengaliAndArabicComeFromTheirEmbeddedFonts) {
    Json report = payload();
    report["locale"] = "bn";
    report["title"] = "মাসিক প্রতিবেদন";
    report["rows"] = Json::array({Json{{"code", "গ্রন্থাগার"}}, Json{{"code", "مكتبة"}}});
    const QByteArray pdf = pdfOf(report);
    const QString fonts = testing::popplerOutput(QStringLiteral("pdffonts"), pdf).value_or(QString());
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansBengali"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("NotoSansArabic"))) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("Inter"))) << fonts.toStdString();
    // Every font is embedded.
    for (const QString& line : fonts.split(QLatin1Char('\n')).mid(2)) {
        if (line.trimmed().isEmpty()) continue;
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+\\s*$"))))
            << line.toStdString();
    }
    EXPECT_LT(wordLeft(pdf, QStringLiteral("Code")), 297);
}

TEST_F(ReportExportPdfTest, OptionsAndMissingDataLeaveOutTheirParts) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        QStringList present;
        QStringList absent;
    };
    const std::vector<Case> cases{
        {"filters off", [](Json& p) { p["options"]["include_filters"] = false; }, {"Generated on"}, {"atlas"}},
        {"no chart data", [](Json& p) { p["chart"]["series"][0]["data"] = Json::array(); }, {"Loans: 42"},
         {"Chart data", "Maps"}},
        {"chart off", [](Json& p) { p["options"]["include_chart"] = false; }, {"Code"}, {"Chart data"}},
        {"summary off", [](Json& p) { p["options"]["include_summary"] = false; }, {"Chart data"}, {"Loans: 42"}},
        {"table off", [](Json& p) { p["options"]["include_table"] = false; }, {"Maps"}, {"Code", "Row"}},
        {"no rows", [](Json& p) { p["rows"] = Json::array(); }, {"Maps"}, {"Code"}},
        {"generated by", [](Json& p) {
             p["generated_by"] = "Ayesha";
             p["options"]["include_generated_by"] = true;
         }, {"Generated by: Ayesha"}, {}},
        {"generated by not asked", [](Json& p) { p["generated_by"] = "Ayesha"; }, {"Quarterly"}, {"Ayesha"}},
        {"damaged logo", [](Json& p) { p["logo_data_uri"] = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUg=="; },
         {"Quarterly"}, {}},
    };
    for (const Case& test : cases) {
        Json report = payload();
        test.change(report);
        const QByteArray pdf = pdfOf(report);
        const QString all = text(pdf);
        for (const QString& item : test.present) EXPECT_TRUE(all.contains(item)) << test.name << ": " << item.toStdString();
        for (const QString& item : test.absent) EXPECT_FALSE(all.contains(item)) << test.name << ": " << item.toStdString();
        EXPECT_TRUE(all.trimmed().startsWith(QStringLiteral("Quarterly loans"))) << test.name;
        EXPECT_EQ(testing::countOf(pdf, "/Subtype /Image"), 0) << test.name;
    }
}

TEST_F(ReportExportPdfTest, ALogoIsDrawnAboveTheTitle) {
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    Json report = payload();
    report["logo_data_uri"] = "data:image/png;base64," + png.toBase64().toStdString();
    const QByteArray pdf = pdfOf(report);
    EXPECT_EQ(testing::countOf(pdf, "/Subtype /Image"), 1);
    EXPECT_TRUE(text(pdf).trimmed().startsWith(QStringLiteral("Quarterly loans")));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
