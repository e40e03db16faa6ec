#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace shelvora {

struct DashboardOverviewTexts;

// The dashboard overview map as the overview panel reads it: a missing or wrongly typed section
// reads as empty, an unreadable figure as 0. The same shape comes from the local store and from
// the cloud service.
struct DashboardOverviewFigures {
    struct Segment {
        std::string label;
        std::int64_t value = 0;
        std::string key;  // a material type's key; the store labels a type without a stored name by it
    };
    struct Bucket {
        std::string label;
        std::int64_t issues = 0, returns = 0, renewals = 0, reservations = 0;
    };
    struct Insight {
        std::string key;
        std::string severity;
        nlohmann::ordered_json value;
    };

    std::int64_t totalItems = 0, itemsAdded = 0, circulated = 0, issues = 0, renewals = 0, returns = 0,
                 reservations = 0, currentlyBorrowed = 0, overdue = 0;
    std::int64_t collectionTotal = 0;
    std::vector<Segment> segments;
    std::int64_t membersTotal = 0, membersActive = 0, membersExpired = 0, membersInactive = 0;
    std::vector<Segment> distribution;
    std::vector<Insight> insights;
    std::vector<Bucket> series;
    bool accountsEnabled = false;
    std::string currencyCode = "INR";
    std::int64_t collectedMinor = 0, expenseMinor = 0, outstandingMinor = 0;
    // Figures ("kpis.totalItems") whose tally the store is still counting: none is shown yet.
    std::vector<std::string> counting;
    bool isCounting(std::string_view figure) const;

    // Null or not a map: every figure 0, every list empty.
    static DashboardOverviewFigures read(const nlohmann::ordered_json& overview);
};

// A figure of the map: a number rounded to the nearest integer, else a text read as an integer,
// else 0.
std::int64_t overviewNumber(const nlohmann::ordered_json& value);

// The period's label: "Today" for "daily" and any other value.
std::string_view overviewPeriodLabel(std::string_view period, const DashboardOverviewTexts& texts);

// The line of an insight in the "Needs attention" list ("3 overdue", "Circulation trend: 12.3%");
// an unknown key shows the key and its value's text.
std::string overviewInsightLabel(const DashboardOverviewFigures::Insight& insight, const DashboardOverviewTexts& texts);

// "%1" ... "%4" of a text replaced by the values.
std::string overviewText(std::string_view pattern, const std::vector<std::string>& values);

// The line under "Circulated": "1 issue · 2 renewals · 0 returns · 1 reservation", each count with
// the word for its number.
std::string overviewCirculatedCaption(const DashboardOverviewFigures& figures, const DashboardOverviewTexts& texts);

// A whole number in compact notation ("1.2K") and in the decimal pattern ("1,234") of an ICU
// locale ("en_US", "bn", "ar").
std::string overviewCompactNumber(std::int64_t value, std::string_view locale);
std::string overviewDecimalNumber(std::int64_t value, std::string_view locale);

}  // namespace shelvora
