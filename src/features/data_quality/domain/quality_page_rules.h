#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/localization/app_language.h"

namespace shelvora {

// What the data-quality page's state belongs to: user, mode, organization, active library and
// the four permissions, joined by "|". Any change resets the page.
struct QualityScopeInputs {
    std::string userKey;
    std::string mode;
    std::string tenantId;
    std::string libraryId;
    bool membersView = false;
    bool collectionsView = false;
    bool membersUpdate = false;
    bool collectionsUpdate = false;
};
std::string qualityScopeSignature(const QualityScopeInputs& inputs);

// The pager of findings and records: 25 a page.
struct QualityPager {
    static constexpr long long kPageSize = 25;
    // total / 25 rounded up, kept between 1 and 1,000,000.
    static long long pages(long long total);
    static bool previousEnabled(long long page, bool loading) { return !loading && page > 1; }
    static bool nextEnabled(long long page, long long total, bool loading) { return !loading && page * kPageSize < total; }
};

// "<category title> (<count>)" with the count of the category's summary entry (0 without one);
// the bare title without a scan summary.
std::string qualityCategoryLabel(AppLanguage language, std::string_view category, const nlohmann::ordered_json* summary);

// The scan's "processed" divided by its "total", kept between 0 and 1; none when the total is 0
// (an indeterminate bar).
std::optional<double> qualityProgress(const nlohmann::ordered_json& scan);

// The message in place of an empty findings list.
std::string qualityEmptyText(AppLanguage language, bool hasScan, std::string_view status);

// The choices a record of a finding offers: "Open record" for "review" and "Edit" for "edit";
// copy records offer none.
struct QualityRecordAction {
    bool edit = false;
    std::string label;
};
std::vector<QualityRecordAction> qualityRecordActions(AppLanguage language, const nlohmann::ordered_json& entity);

// The record's label, or "Unnamed record" when it has none.
std::string qualityRecordLabel(AppLanguage language, const nlohmann::ordered_json& entity);

// The "items" of a findings or records page, each as an object (anything else as an empty one).
std::vector<nlohmann::ordered_json> qualityPageItems(const nlohmann::ordered_json& answer);

// A text or number member as text ("" when missing).
std::string qualityText(const nlohmann::ordered_json& object, std::string_view key);
long long qualityInteger(const nlohmann::ordered_json& object, std::string_view key);

}  // namespace shelvora
