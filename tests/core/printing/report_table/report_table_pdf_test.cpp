#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/printing/pdf_test_support.h"
#include "core/printing/report_table/report_table_pdf.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

// The register's title and every row come out as text, over several pages, headed on each.
TEST(ReportTablePdfTest, TitleAndRowsReadBackAsText) {
    Json rows = Json::array();
    for (int i = 1; i <= 60; ++i) {
        rows.push_back(Json{{"accessionNumber", "ACC-" + std::to_string(i)}, {"title", "Road Atlas " + std::to_string(i)}});
    }
    const Json payload{{"title", "Accession Register"},
                       {"columns", Json::array({Json{{"key", "accessionNumber"}, {"label", "Accession"}},
                                                Json{{"key", "title"}, {"label", "Catalog Title"}}})},
                       {"rows", rows},
                       {"row_count", rows.size()},
                       {"text", Json::object()},
                       {"options", Json::object()}};
    const QByteArray pdf = reportTablePdf(payload, false);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const auto text = testing::popplerOutput(QStringLiteral("pdftotext"), pdf);
    if (!text) GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(text->contains(QStringLiteral("Accession Register")));
    EXPECT_TRUE(text->contains(QStringLiteral("ACC-1")));
    EXPECT_TRUE(text->contains(QStringLiteral("Road Atlas 60")));
    EXPECT_GE(text->count(QStringLiteral("Catalog Title")), 2);

    // Right to left with Arabic text still renders.
    Json arabic = payload;
    arabic["title"] = "سجل القيد";
    EXPECT_TRUE(testing::popplerOutput(QStringLiteral("pdftotext"), reportTablePdf(arabic, true))
                    ->contains(QStringLiteral("ACC-60")));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
