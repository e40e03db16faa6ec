#include "features/reports/presentation/report_chart_view.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/widgets/localization_scope.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using Json = nlohmann::ordered_json;

Json columnsChart(std::vector<long long> values, const char* format, const char* currency) {
    Json data = Json::array();
    for (std::size_t i = 0; i < values.size(); ++i) data.push_back({{"label", "P" + std::to_string(i)}, {"value", values[i]}});
    Json chart = {{"type", "bar"}, {"value_format", format}, {"series", Json::array({{{"data", data}}})}};
    if (currency) chart["currency_code"] = currency;
    return chart;
}

std::vector<QString> labels(std::initializer_list<const char*> texts) {
    std::vector<QString> out;
    for (const char* text : texts) out.push_back(QString::fromUtf8(text));
    return out;
}

// The value axis reads as the figures do: counts in whole numbers, money in the run's currency
// as the screen's language writes it, with round steps up to the largest value.
TEST(ReportChartViewTest, TheValueAxisReadsCountsWholeAndMoneyInTheRunsCurrency) {
    const struct {
        const char* language;
        std::vector<long long> values;
        const char* format;
        const char* currency;
        std::vector<QString> axis;
    } cases[] = {
        {"en", {3, 1}, "number", nullptr, labels({"0", "1", "2", "3"})},
        {"en", {1650, 825}, "currency_minor", "USD", labels({"$0.00", "$5.00", "$10.00", "$15.00", "$20.00"})},
        // One cent: the steps never go below a whole cent, so no two labels read alike.
        {"en", {1}, "currency_minor", "USD", labels({"$0.00", "$0.01"})},
        // A result without its currency keeps plain figures.
        {"en", {1650}, "currency_minor", nullptr, labels({"0.00", "5.00", "10.00", "15.00", "20.00"})},
        {"bn", {1650}, "currency_minor", "BDT", labels({"০.০০৳", "৫.০০৳", "১০.০০৳", "১৫.০০৳", "২০.০০৳"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.format);
        LocalizationScope::setLanguage(c.language);
        ReportChartView view;
        view.setChart(columnsChart(c.values, c.format, c.currency), {}, QStringLiteral("none"));
        EXPECT_EQ(view.shownKind(), "columns");
        EXPECT_EQ(view.shownAxisLabels(), c.axis);
    }
    LocalizationScope::setLanguage("en");
}

}  // namespace
}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
