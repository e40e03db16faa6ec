#include "features/dashboard/domain/dashboard_overview_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include <unicode/numberformatter.h>

#include "core/localization/dashboard_overview_texts.h"
#include "core/utils/text.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

const Json& overviewSection(const Json& map, const char* key) {
    static const Json kEmptyMap = Json::object();
    if (!map.is_object()) return kEmptyMap;
    const auto found = map.find(key);
    return found != map.end() && found->is_object() ? *found : kEmptyMap;
}

// The map entries of a list; anything else reads as none.
std::vector<const Json*> overviewList(const Json& map, const char* key) {
    std::vector<const Json*> entries;
    if (!map.is_object()) return entries;
    const auto found = map.find(key);
    if (found == map.end() || !found->is_array()) return entries;
    for (const auto& entry : *found) {
        if (entry.is_object()) entries.push_back(&entry);
    }
    return entries;
}

std::int64_t overviewField(const Json& map, const char* key) {
    const auto found = map.find(key);
    return found == map.end() ? 0 : overviewNumber(*found);
}

std::string overviewTextField(const Json& map, const char* key) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) return {};
    return found->is_string() ? found->get<std::string>() : found->dump();
}

std::vector<DashboardOverviewFigures::Segment> overviewSegments(const Json& section, const char* key) {
    std::vector<DashboardOverviewFigures::Segment> segments;
    for (const Json* entry : overviewList(section, key)) {
        segments.push_back({overviewTextField(*entry, "label"), overviewField(*entry, "value"), overviewTextField(*entry, "key")});
    }
    return segments;
}

std::string overviewIcuText(const icu::number::FormattedNumber& formatted, UErrorCode& status, std::int64_t value) {
    const icu::UnicodeString text = formatted.toString(status);
    if (U_FAILURE(status)) return std::to_string(value);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The locale with Latin digits: the rest of the interface writes its counts in Latin digits in
// every language, so the figures and the lines under them read alike (the Arabic-Indic zero
// also read as blank at the figures' size). Words and separators stay the locale's.
icu::Locale overviewLocale(std::string_view name) {
    icu::Locale locale(std::string(name).c_str());
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("numbers", "latn", status);
    return locale;
}

}  // namespace

std::int64_t overviewNumber(const Json& value) {
    if (value.is_number_integer()) {
        return value.is_number_unsigned() ? static_cast<std::int64_t>(value.get<std::uint64_t>() & INT64_MAX)
                                          : value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) && std::abs(number) < 9.2e18 ? static_cast<std::int64_t>(std::llround(number)) : 0;
    }
    if (!value.is_string()) return 0;
    const std::string text = trim(value.get<std::string>());
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? number : 0;
}

bool DashboardOverviewFigures::isCounting(std::string_view figure) const {
    return std::find(counting.begin(), counting.end(), figure) != counting.end();
}

DashboardOverviewFigures DashboardOverviewFigures::read(const Json& overview) {
    DashboardOverviewFigures figures;
    const Json& kpis = overviewSection(overview, "kpis");
    figures.totalItems = overviewField(kpis, "totalItems");
    figures.itemsAdded = overviewField(kpis, "itemsAdded");
    figures.circulated = overviewField(kpis, "circulated");
    figures.issues = overviewField(kpis, "issues");
    figures.renewals = overviewField(kpis, "renewals");
    figures.returns = overviewField(kpis, "returns");
    figures.reservations = overviewField(kpis, "reservations");
    figures.currentlyBorrowed = overviewField(kpis, "currentlyBorrowed");
    figures.overdue = overviewField(kpis, "overdue");

    const Json& collection = overviewSection(overview, "collection");
    figures.collectionTotal = overviewField(collection, "total");
    figures.segments = overviewSegments(collection, "segments");

    const Json& membership = overviewSection(overview, "membership");
    figures.membersTotal = overviewField(membership, "total");
    figures.membersActive = overviewField(membership, "active");
    figures.membersExpired = overviewField(membership, "expired");
    figures.membersInactive = overviewField(membership, "inactive");
    figures.distribution = overviewSegments(membership, "distribution");

    for (const Json* entry : overviewList(overview, "insights")) {
        const auto value = entry->find("value");
        figures.insights.push_back({overviewTextField(*entry, "key"), overviewTextField(*entry, "severity"),
                                    value == entry->end() ? Json() : *value});
    }
    for (const Json* entry : overviewList(overviewSection(overview, "circulation"), "series")) {
        figures.series.push_back({overviewTextField(*entry, "label"), overviewField(*entry, "issues"),
                                  overviewField(*entry, "returns"), overviewField(*entry, "renewals"),
                                  overviewField(*entry, "reservations")});
    }

    const Json& accounts = overviewSection(overview, "accounts");
    const auto enabled = accounts.find("enabled");
    figures.accountsEnabled = enabled != accounts.end() && enabled->is_boolean() && enabled->get<bool>();
    const std::string currency = trim(overviewTextField(accounts, "currencyCode"));
    if (!currency.empty()) figures.currencyCode = currency;
    figures.collectedMinor = overviewField(accounts, "collectedMinor");
    const auto counting = overview.is_object() ? overview.find("countingFigures") : overview.end();
    if (overview.is_object() && counting != overview.end() && counting->is_array()) {
        for (const auto& figure : *counting) {
            if (figure.is_string()) figures.counting.push_back(figure.get<std::string>());
        }
    }
    figures.expenseMinor = overviewField(accounts, "expenseMinor");
    figures.outstandingMinor = overviewField(accounts, "outstandingMinor");
    return figures;
}

std::string_view overviewPeriodLabel(std::string_view period, const DashboardOverviewTexts& texts) {
    if (period == "weekly") return texts.thisWeek;
    if (period == "monthly") return texts.thisMonth;
    if (period == "yearly") return texts.thisYear;
    return texts.today;
}

std::string overviewText(std::string_view pattern, const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (pattern[i] == '%' && next >= '1' && next <= '9' && static_cast<std::size_t>(next - '1') < values.size()) {
            text += values[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string overviewCirculatedCaption(const DashboardOverviewFigures& figures, const DashboardOverviewTexts& texts) {
    const auto part = [&texts](std::int64_t count, const PluralForms& forms) {
        return pluralText(texts.language, forms, count);
    };
    const std::string separator(texts.circulatedSeparator);
    return part(figures.issues, texts.circulatedIssues) + separator + part(figures.renewals, texts.circulatedRenewals) +
           separator + part(figures.returns, texts.circulatedReturns) + separator +
           part(figures.reservations, texts.circulatedReservations);
}

std::string overviewInsightLabel(const DashboardOverviewFigures::Insight& insight, const DashboardOverviewTexts& texts) {
    const std::string count = std::to_string(overviewNumber(insight.value));
    if (insight.key == "overdue") return overviewText(texts.overdueInsight, {count});
    if (insight.key == "expiring_members") return std::string(texts.expiringSoon) + ": " + count;
    if (insight.key == "pending_members") return std::string(texts.pendingRegistrations) + ": " + count;
    if (insight.key == "reservations") return std::string(texts.reservations) + ": " + count;
    const std::string valueText = insight.value.is_string() ? insight.value.get<std::string>()
                                  : insight.value.is_null() ? std::string()
                                                            : insight.value.dump();
    if (insight.key == "circulation_change") {
        if (!insight.value.is_number()) return std::string(texts.circulationTrend) + ": " + valueText;
        char number[48];
        std::snprintf(number, sizeof number, "%.1f", insight.value.get<double>());
        return std::string(texts.circulationTrend) + ": " + number + "%";
    }
    return insight.key + ": " + valueText;
}

std::string overviewCompactNumber(std::int64_t value, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted = icu::number::NumberFormatter::withLocale(overviewLocale(locale))
                               .notation(icu::number::Notation::compactShort())
                               .formatInt(value, status);
    return overviewIcuText(formatted, status, value);
}

std::string overviewDecimalNumber(std::int64_t value, std::string_view locale) {
    UErrorCode status = U_ZERO_ERROR;
    const auto formatted =
        icu::number::NumberFormatter::withLocale(overviewLocale(locale)).formatInt(value, status);
    return overviewIcuText(formatted, status, value);
}

}  // namespace shelvora
