#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/reports/report_export_builder.h"
#include "core/reports/report_export_values.h"
#include "core/utils/base64.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json rowsOf(int count) {
    Json rows = Json::array();
    for (int i = 1; i <= count; ++i) rows.push_back(Json{{"title", "Book " + std::to_string(i)}});
    return rows;
}

Json loansResult(int rowCount) {
    return Json{{"definition", Json{{"name", "Loans by title"},
                                    {"description", "Every loan"},
                                    {"dataset", "circulation_loans"},
                                    {"columns", Json::array({Json{{"key", "title"}, {"label", "Title"}},
                                                             Json{{"key", "issue_date"}, {"label", "Issued"}}})}}},
                {"applied", Json{{"columns", Json::array({"title", "issue_date", "shelf_location_code"})},
                                 {"filters", Json::object()}}},
                {"rows", rowsOf(rowCount)},
                {"kpis", Json::array({Json{{"key", "loans"}, {"label", "Loans"}, {"value", rowCount}}})},
                {"chart", nullptr},
                {"pagination", Json{{"total", rowCount}}},
                {"generated", Json{{"generated_at", "2026-03-05T09:30:00Z"}, {"generated_by", "user-7"}}},
                {"context", Json{{"organization_name", "City Library"},
                                 {"library_names", Json::array({"Central", "", "North"})},
                                 {"generated_by_name", "Ayesha Rahman"},
                                 {"logo_data_uri", ""}}}};
}

TEST(ReportExportModelTest, PayloadTakesTheRequestThenTheResultThenTheDefaults) {
    const Json payload = ReportExportBuilder::previewModel(Json::object(), loansResult(3));
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "description", "organization_name", "library_name",
                                              "generated_at", "generated_by", "logo_data_uri", "applied", "columns",
                                              "kpis", "chart", "groups", "rows", "row_count", "preview_truncated",
                                              "locale", "localized_labels", "localized_filter_labels", "text",
                                              "options"}));
    EXPECT_EQ(payload["title"], "Loans by title");
    EXPECT_EQ(payload["library_name"], "Central, North");
    EXPECT_EQ(payload["generated_by"], "Ayesha Rahman");
    EXPECT_EQ(payload["locale"], "en");
    EXPECT_TRUE(payload["chart"].is_null());
    EXPECT_EQ(payload["groups"], Json::array());
    EXPECT_EQ(payload["text"]["no_filters"], "No filters applied");
    EXPECT_EQ(payload["text"].size(), 17u);

    // A request's own texts win, an empty one included; the export texts overlay the defaults.
    const Json request{{"localized_title", "ধার"},
                       {"localized_description", ""},
                       {"library_name", "Branch"},
                       {"generated_by", "Desk 2"},
                       {"locale", "bn"},
                       {"localized_labels", Json{{"issue_date", "জারি"}}},
                       {"localized_kpi_labels", Json{{"loans", "ধার সংখ্যা"}}},
                       {"export_text", Json{{"summary", "সারাংশ"}, {"total", "মোট"}}}};
    const Json localized = ReportExportBuilder::previewModel(request, loansResult(3));
    EXPECT_EQ(localized["title"], "ধার");
    EXPECT_EQ(localized["description"], "");
    EXPECT_EQ(localized["library_name"], "Branch");
    EXPECT_EQ(localized["generated_by"], "Desk 2");
    EXPECT_EQ(localized["locale"], "bn");
    EXPECT_EQ(localized["text"]["summary"], "সারাংশ");
    EXPECT_EQ(localized["text"]["total"], "মোট");
    EXPECT_EQ(localized["kpis"][0]["label"], "ধার সংখ্যা");
    EXPECT_EQ(localized["options"], request);

    // A user without a stored name still shows who generated the file.
    Json unnamed = loansResult(3);
    unnamed["context"]["generated_by_name"] = "";
    EXPECT_EQ(ReportExportBuilder::previewModel(Json{{"generated_by", " "}}, unnamed)["generated_by"], "user-7");

    // Nothing to go on at all.
    const Json bare = ReportExportBuilder::previewModel(Json::object(), Json::object());
    EXPECT_EQ(bare["title"], "Report");
    EXPECT_EQ(bare["library_name"], "");
    EXPECT_TRUE(bare["generated_by"].is_null());
    EXPECT_EQ(bare["columns"], Json::array());
    EXPECT_EQ(bare["row_count"], 0);
}

TEST(ReportExportModelTest, ColumnLabelsComeFromTheLocalizedLabelsThenTheDefinitionThenTheKey) {
    const Json payload = ReportExportBuilder::previewModel(
        Json{{"localized_labels", Json{{"issue_date", "Date issued"}}}}, loansResult(1));
    EXPECT_EQ(payload["columns"], Json::parse(R"([{"key":"title","label":"Title"},
                                                   {"key":"issue_date","label":"Date issued"},
                                                   {"key":"shelf_location_code","label":"Shelf Location Code"}])"));
    EXPECT_EQ(ReportExportBuilder::_label("due_date"), "Due Date");
    EXPECT_EQ(ReportExportBuilder::_label("isbn"), "Isbn");
    EXPECT_EQ(ReportExportBuilder::_label(""), "");
}

TEST(ReportExportModelTest, PreviewsKeepFiftyRowsAndTheCountsSurviveAHiddenTable) {
    struct Case {
        int rows;
        Json request;
        bool previewOnly;
        std::size_t payloadRows;
        bool truncated;
    };
    const Case cases[] = {
        {120, Json::object(), true, 50, true},
        {120, Json::object(), false, 120, true},
        {50, Json::object(), true, 50, false},
        {120, Json{{"include_table", false}}, false, 0, true},
        {7, Json{{"include_table", false}}, true, 0, false},
    };
    for (const auto& c : cases) {
        const Json payload = ReportExportBuilder::previewModel(c.request, loansResult(c.rows), c.previewOnly);
        EXPECT_EQ(payload["rows"].size(), c.payloadRows) << c.rows << " " << c.request.dump();
        EXPECT_EQ(payload["row_count"], c.rows);
        EXPECT_EQ(payload["preview_truncated"], c.truncated);
    }
    const Json kept = loansResult(120);
    const Json all = ReportExportBuilder::previewModel(Json::object(), kept, false);
    EXPECT_EQ(all["rows"].back()["title"], "Book 120");
    // A result handed over gives its rows up instead of copying them, for the same payload.
    Json handedOver = kept;
    EXPECT_EQ(ReportExportBuilder::previewModel(Json::object(), std::move(handedOver), false), all);
    EXPECT_EQ(kept["rows"].size(), 120u);
}

TEST(ReportExportModelTest, DepartmentReportsEndWithATotalRowOnlyTheFileShowsWhenLong) {
    Json result{{"definition", Json{{"dataset", "collection_departments"}}},
                {"applied", Json{{"columns", Json::array({"department", "titles"})}}},
                {"rows", Json::array({Json{{"department", "Science"}, {"titles", 4}}})},
                {"kpis", Json::array({Json{{"key", "titles"}, {"label", "Titles"}, {"value", 12}},
                                      Json{{"key", "volumes"}, {"label", "Volumes"}, {"value", 30}},
                                      Json{{"key", "amount"}, {"label", "Cost"}, {"value_minor", 123456}}})}};
    const Json withKpis = ReportExportBuilder::previewModel(Json::object(), result);
    ASSERT_EQ(withKpis["rows"].size(), 2u);
    EXPECT_EQ(withKpis["rows"][1], Json::parse(R"({"department":"Total","subject":"—","titles":12,"volumes":30,
                                                    "acquisition_cost":123456})"));
    EXPECT_EQ(withKpis["row_count"], 2);

    // Without figures the row still closes the table, and its label follows the export texts.
    result["kpis"] = Json::array();
    const Json withoutKpis = ReportExportBuilder::previewModel(Json{{"export_text", Json{{"total", "মোট"}}}}, result);
    EXPECT_EQ(withoutKpis["rows"][1], Json::parse(R"({"department":"মোট","subject":"—","titles":0,"volumes":0,
                                                       "acquisition_cost":0})"));

    // Fifty departments and the total: the preview stops at the fiftieth department.
    result["rows"] = Json::array();
    for (int i = 1; i <= 50; ++i) result["rows"].push_back(Json{{"department", "D" + std::to_string(i)}});
    const Json preview = ReportExportBuilder::previewModel(Json::object(), result);
    EXPECT_EQ(preview["rows"].size(), 50u);
    EXPECT_EQ(preview["rows"].back()["department"], "D50");
    EXPECT_EQ(preview["preview_truncated"], true);
    EXPECT_EQ(ReportExportBuilder::previewModel(Json::object(), result, false)["rows"].back()["department"], "Total");
}

TEST(ReportExportModelTest, SummaryAndChartFollowTheRequestAndOtherIsRelabelled) {
    Json result = loansResult(2);
    result["chart"] = Json{
        {"type", "bar"},
        {"series",
         Json::array({Json{{"name", "Loans"},
                           {"data", Json::array({Json{{"label", "Fiction"}, {"value", 5}},
                                                 Json{{"label", "Other"}, {"value", 2}, {"is_other", true}}})}}})}};
    const Json shown = ReportExportBuilder::previewModel(Json{{"export_text", Json{{"other", "অন্যান্য"}}}}, result);
    EXPECT_EQ(shown["chart"]["series"][0]["data"][1]["label"], "অন্যান্য");
    EXPECT_EQ(shown["chart"]["series"][0]["data"][0]["label"], "Fiction");
    EXPECT_EQ(result["chart"]["series"][0]["data"][1]["label"], "Other");  // the result is left alone
    EXPECT_EQ(shown["kpis"].size(), 1u);

    const Json hidden =
        ReportExportBuilder::previewModel(Json{{"include_chart", false}, {"include_summary", false}}, result);
    EXPECT_TRUE(hidden["chart"].is_null());
    EXPECT_EQ(hidden["kpis"], Json::array());
}

TEST(ReportExportModelTest, CellsShowMoneyDatesTimesAndUnassignedDepartments) {
    const Json payload{{"options", Json{{"date_format", "d/m/Y"}, {"time_format", "H:i"}, {"timezone", "Asia/Dhaka"}}},
                       {"text", Json{{"unassigned", "No department"}}}};
    struct Case {
        std::string key;
        Json value;
        std::string shown;
    };
    const Case cases[] = {
        {"acquisition_cost", "1234", "12.34"},
        {"fee_amount", 1234, "12.34"},
        {"Acquisition_Cost", "-5", "-0.05"},
        {"acquisition_cost", "9007199254740993", "90071992547409.93"},
        {"acquisition_cost", "-0", "0.00"},
        {"acquisition_cost", "250.0", "2.50"},
        {"acquisition_cost", " +1e3 ", "10.00"},
        {"acquisition_cost", "n/a", "0.00"},
        {"acquisition_cost", "nan", "0.00"},
        {"issue_date", "2026-03-05", "05/03/2026"},
        {"date", "2026-12-31T23:00:00", "31/12/2026"},
        {"due_date", "soon", "soon"},
        {"returned_at", "2026-03-05T14:30:00Z", "05/03/2026 20:30"},
        {"department", "", "No department"},
        {"subject", nullptr, "No department"},
        {"Department", "", ""},
        {"title", nullptr, ""},
        {"copies", 3, "3"},
        {"title", "  spaced  ", "  spaced  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportExportBuilder::_displayValue(payload, c.key, c.value), c.shown)
            << c.key << " " << c.value.dump();
    }
    // Without options the date pattern is d/m/Y, times h:i A in UTC.
    EXPECT_EQ(ReportExportBuilder::_displayValue(Json::object(), "created_at", "2026-03-05T14:30:00Z"),
              "05/03/2026 02:30 PM");
    EXPECT_EQ(ReportExportBuilder::_displayValue(Json::object(), "department", ""), "Unassigned");
}

TEST(ReportExportModelTest, ColumnsTheResultDeclaresAsMoneyShowTwoDecimals) {
    // A ledger result: "amount" and "balance" are declared money, "copies" is a count and
    // "reference" a text that happens to hold digits.
    Json result = loansResult(0);
    result["applied"]["columns"] = Json::array({"amount", "balance", "copies", "reference"});
    result["column_formats"] = Json{{"amount", "currency_minor"}, {"balance", "currency_minor"}};
    result["chart"] = Json{{"type", "bar"},
                           {"value_format", "currency_minor"},
                           {"series", Json::array({Json{{"data", Json::array({Json{{"label", "Cash"}, {"value", 123456}},
                                                                              Json::object()})}}})}};
    const Json payload = ReportExportBuilder::previewModel(Json::object(), result);
    EXPECT_EQ(payload["columns"][0], (Json{{"key", "amount"}, {"label", "Amount"}, {"value_format", "currency_minor"}}));
    EXPECT_FALSE(payload["columns"][2].contains("value_format"));

    struct Case {
        std::string key;
        Json value;
        std::string shown;
    };
    const Case cases[] = {
        {"amount", 0, "0.00"},
        {"amount", -500, "-5.00"},  // a refund
        {"amount", 123456, "1234.56"},
        {"balance", 9007199254740993LL, "90071992547409.93"},
        {"balance", "7", "0.07"},
        {"AMOUNT", 1, "0.01"},
        {"amount", nullptr, ""},
        {"copies", 123456, "123456"},
        {"reference", "1234", "1234"},
        {"fee_amount", 1234, "12.34"},  // money in every payload, declared or not
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReportExportBuilder::_displayValue(payload, c.key, c.value), c.shown) << c.key << " " << c.value.dump();
    }
    // Nothing is money by its name alone: a payload that declares nothing keeps the amount as is.
    EXPECT_EQ(ReportExportBuilder::_displayValue(Json::object(), "amount", 123456), "123456");

    // A money chart's points read as money too; a chart of counts keeps its numbers.
    const Json& point = payload["chart"]["series"][0]["data"][0];
    EXPECT_EQ(report_export::chartValueText(payload, point), "1234.56");
    EXPECT_EQ(report_export::chartValueText(payload, Json::object()), "0");
    Json counts = payload;
    counts["chart"]["value_format"] = "number";
    EXPECT_EQ(report_export::chartValueText(counts, point), "123456");
}

TEST(ReportExportModelTest, CellsShowWhatTheirDeclaredKindSaysInTheOrganizationsZone) {
    // A day stays the day it is in every zone; a time moves to the organization's zone; a code
    // reads as its label, translated when the screen gave one.
    const Json columns = Json::array({Json{{"key", "acquired_at"}, {"value_format", "date"}},
                                      Json{{"key", "period_start"}, {"value_format", "date"}},
                                      Json{{"key", "entry_at"}, {"value_format", "instant"}},
                                      Json{{"key", "status"}, {"value_format", "code"}},
                                      Json{{"key", "transaction_type"}, {"value_format", "code"}},
                                      Json{{"key", "amount"}, {"value_format", "currency_minor"}},
                                      Json{{"key", "copies"}, {"value_format", "count"}}});
    struct Case {
        const char* zone;
        const char* key;
        Json value;
        const char* shown;
    };
    const Case cases[] = {
        {"America/New_York", "acquired_at", "2026-12-29", "29/12/2026"},
        {"Asia/Dhaka", "acquired_at", "2026-12-29", "29/12/2026"},
        {"America/New_York", "period_start", "2026-12-30", "30/12/2026"},
        {"America/New_York", "entry_at", "2026-12-30T00:30:00.000Z", "29/12/2026 07:30 PM"},
        {"Asia/Dhaka", "entry_at", "2026-12-30T00:30:00.000Z", "30/12/2026 06:30 AM"},
        {"Asia/Dhaka", "status", "partially_paid", "Partially paid"},
        {"Asia/Dhaka", "transaction_type", "payment_reversal", "Payment reversal"},
        {"Asia/Dhaka", "amount", 2000, "20.00"},
        {"Asia/Dhaka", "copies", 12, "12"},
    };
    for (const auto& c : cases) {
        const Json payload{{"options", Json{{"date_format", "d/m/Y"}, {"time_format", "h:i A"}, {"timezone", c.zone}}},
                           {"columns", columns}};
        EXPECT_EQ(ReportExportBuilder::_displayValue(payload, c.key, c.value), c.shown) << c.zone << " " << c.key;
    }
    const Json arabic{{"options", Json{{"localized_codes", Json{{"paid", "\u0645\u062f\u0641\u0648\u0639"}}}}},
                      {"columns", columns}};
    EXPECT_EQ(ReportExportBuilder::_displayValue(arabic, "status", "paid"), "\u0645\u062f\u0641\u0648\u0639");
    EXPECT_EQ(ReportExportBuilder::_displayValue(arabic, "status", "unpaid"), "Unpaid");
}

TEST(ReportExportModelTest, ChartLabelsReadAsTheCellsDo) {
    const struct {
        const char* format;
        const char* pattern;
        const char* label;
        const char* shown;
    } cases[] = {
        {"month", "d/m/Y", "2026-12", "12/2026"},
        {"month", "Y-m-d", "2026-12", "2026-12"},
        {"date", "d/m/Y", "2026-12-30", "30/12/2026"},
        {"code", "d/m/Y", "payment_reversal", "Payment reversal"},
        {"code", "d/m/Y", "-", "-"},
    };
    for (const auto& c : cases) {
        const Json payload{{"options", Json{{"date_format", c.pattern}}},
                           {"chart", Json{{"label_format", c.format}}}};
        EXPECT_EQ(report_export::chartLabelText(payload, Json{{"label", c.label}}), c.shown) << c.format << " " << c.label;
    }
    // A chart that declares nothing keeps its labels.
    EXPECT_EQ(report_export::chartLabelText(Json{{"chart", Json::object()}}, Json{{"label", "2026-12"}}), "2026-12");
}

TEST(ReportExportModelTest, AColumnNamedTotalKeepsItsLabelBesideTheRecordCount) {
    Json result = loansResult(0);
    result["applied"]["columns"] = Json::array({"invoice_number", "total"});
    result["kpis"] = Json::array({Json{{"key", "total"}, {"label", "Records"}, {"value", 3}}});
    const Json request{{"localized_labels", Json{{"invoice_number", "Invoice Number"}, {"total", "Total"}}},
                       {"localized_kpi_labels", Json{{"total", "Records"}}}};
    const Json payload = ReportExportBuilder::previewModel(request, result);
    EXPECT_EQ(payload["columns"][1]["label"], "Total");
    EXPECT_EQ(payload["kpis"][0]["label"], "Records");
    const auto table = reportExportTable(payload);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(table.front().back(), "Total");
}

TEST(ReportExportModelTest, KpiValuesAndTexts) {
    struct Case {
        Json kpi;
        std::string shown;
    };
    const Case cases[] = {
        {Json{{"value_minor", 150}}, "1.50"},
        {Json{{"value_minor", -5}, {"value", 99}}, "-0.05"},
        {Json{{"value", 7}}, "7"},
        {Json{{"value", "12.5"}}, "12.5"},
        {Json{{"value_minor", "150"}, {"value", "x"}}, "x"},
        {Json::object(), "0"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReportExportBuilder::_kpiValue(c.kpi), c.shown) << c.kpi.dump();

    // A money figure that names its currency reads in it as the language writes money; without a
    // code, with one ICU does not know, or a sum past a signed count, as before.
    struct MoneyCase {
        Json kpi;
        const char* locale;
        std::string shown;
    };
    const MoneyCase money[] = {
        {Json{{"value_minor", 540000}, {"currency_code", "USD"}}, "en", "$5,400.00"},
        {Json{{"value_minor", -5}, {"currency_code", "usd"}}, "en", "-$0.05"},
        {Json{{"value_minor", 540000}, {"currency_code", "BDT"}}, "bn", "\u09eb,\u09ea\u09e6\u09e6.\u09e6\u09e6\u09f3"},
        {Json{{"value_minor", 540000}}, "en", "5400.00"},
        {Json{{"value_minor", 540000}, {"currency_code", "X1"}}, "en", "5400.00"},
        {Json{{"value_minor", 18446744073709551615ULL}, {"currency_code", "USD"}}, "en", "184467440737095516.15"},
        {Json{{"value", 7}, {"currency_code", "USD"}}, "en", "7"},
    };
    for (const auto& c : money) EXPECT_EQ(ReportExportBuilder::_kpiValue(c.kpi, c.locale), c.shown) << c.kpi.dump();

    const Json payload{{"text", Json{{"summary", "Overview"}}}};
    EXPECT_EQ(ReportExportBuilder::_text(payload, "summary"), "Overview");
    EXPECT_EQ(ReportExportBuilder::_text(payload, "chart_data"), "Chart data");
    EXPECT_EQ(ReportExportBuilder::_text(payload, "other"), "Other");
    EXPECT_EQ(ReportExportBuilder::_text(payload, "made_up"), "made_up");
}

TEST(ReportExportModelTest, TheDetailsLineDescribesWhatWasApplied) {
    const Json applied = Json::parse(R"({
        "date_from": "2026-01-01", "date_to": "",
        "filters": {"catalog_id": "c-1", "department": "[\"Science\",\"Arts\"]", "subject": "not json",
                    "status": "on_loan", "branch": "b-1", "material_type": "", "member_type": null},
        "search": "atlas", "group_by": "material_type",
        "sort": [{"field": "due_date", "direction": "desc"}, {"field": "title"}, {"direction": "asc"}]})");
    const Json labels{{"status", "Loan status"}};
    const Json texts{{"date", "Period"}};
    EXPECT_EQ(ReportExportBuilder::describeApplied(applied, "Y-m-d", labels, texts, Json{{"branch", "North branch"}}),
              "Period: 2026-01-01 - Any | Department: Science, Arts | Subject: not json | Loan status: on_loan | "
              "Branch: North branch | Search: atlas | Group by: Material Type | Sort: Due Date desc, Title asc");

    // A screen's texts carry the sort directions in its language; an unknown direction stays as stored.
    const Json arabic{{"sort", "الترتيب"}, {"sort_asc", "تصاعدي"}, {"sort_desc", "تنازلي"}};
    const Json sorted = Json::parse(R"({"sort": [{"field": "title", "direction": "desc"}, {"field": "due_date"},
                                                 {"field": "isbn", "direction": "random"}]})");
    EXPECT_EQ(ReportExportBuilder::describeApplied(sorted, "Y-m-d", Json{{"title", "العنوان"}}, arabic),
              "الترتيب: العنوان تنازلي, Due Date تصاعدي, Isbn random");

    // The payload form reads the same parts from the payload and its options.
    const Json payload{{"applied", applied},
                       {"localized_labels", labels},
                       {"text", texts},
                       {"options", Json{{"localized_filter_values", Json{{"branch", "North branch"}}}}}};
    EXPECT_EQ(ReportExportBuilder::_details(payload).rfind("Period: 01/01/2026 - Any | Department", 0), 0u);

    EXPECT_EQ(ReportExportBuilder::describeApplied(Json{{"filters", Json{{"catalog_id", "c-1"}}}}, std::nullopt,
                                                   Json::object(), Json::object()),
              "No filters applied");
    EXPECT_EQ(ReportExportBuilder::_details(Json{{"text", Json{{"no_filters", "—"}}}}), "—");
}

TEST(ReportExportModelTest, OnlyASoundSmallImageDataUriGivesALogo) {
    const std::string png = "\x89PNG\r\n\x1a\nrest";
    EXPECT_EQ(ReportExportBuilder::dataUriImageBytes("data:image/png;base64," + base64Encode(png)), png);
    EXPECT_EQ(ReportExportBuilder::dataUriImageBytes("data:image/png;name=a;base64,x;base64," + base64Encode(png)),
              png);
    for (const std::string& text :
         {std::string("https://example.org/logo.png"), std::string("data:text/plain;base64,QUJD"),
          std::string("data:image/png,QUJD"), std::string("data:image/png;base64,QU*D"),
          std::string("data:image/png;base64,QUJ"), std::string("data:image/png;base64,")}) {
        EXPECT_FALSE(ReportExportBuilder::dataUriImageBytes(text)) << text;
    }
    const std::string limit(2u << 20, 'x');
    EXPECT_TRUE(ReportExportBuilder::dataUriImageBytes("data:image/png;base64," + base64Encode(limit)));
    EXPECT_FALSE(ReportExportBuilder::dataUriImageBytes("data:image/png;base64," + base64Encode(limit + "x")));
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
