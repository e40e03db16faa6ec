#include "features/data_quality/domain/quality_texts.h"

#include <algorithm>
#include <array>

#include "core/localization/data_quality_texts.h"
#include "core/domain/data_quality/quality_rules.h"

namespace shelvora {
namespace {

constexpr std::array<std::string_view, 14> kQualityRuleKeys = {
    "member_id_conflict",  "member_email_match",      "member_phone_match",  "member_name_match",
    "catalog_isbn_match",  "catalog_title_match",     "invalid_isbn",        "invalid_issn",
    "missing_cover",       "member_name_variants",    "publisher_name_variants", "copy_parent_missing",
    "copy_catalog_missing", "copy_library_mismatch"};

template <size_t N>
int qualityTextIndex(const std::array<std::string_view, N>& keys, std::string_view key) {
    const auto it = std::find(keys.begin(), keys.end(), key);
    return it == keys.end() ? -1 : static_cast<int>(it - keys.begin());
}

}  // namespace

std::string qualityCategoryText(AppLanguage language, std::string_view category) {
    const auto& t = dataQualityTexts(language);
    const int index = qualityTextIndex(kQualityCategories, category);
    return std::string(index < 0 ? t.review : t.categoryTitles[static_cast<size_t>(index)]);
}

std::string qualityRuleText(AppLanguage language, std::string_view rule) {
    const auto& t = dataQualityTexts(language);
    const int index = qualityTextIndex(kQualityRuleKeys, rule);
    return std::string(index < 0 ? t.review : t.ruleTitles[static_cast<size_t>(index)]);
}

std::string qualityGuidanceText(AppLanguage language, std::string_view category) {
    const auto& t = dataQualityTexts(language);
    const int index = qualityTextIndex(kQualityCategories, category);
    return std::string(index < 0 ? t.review : t.categoryGuidance[static_cast<size_t>(index)]);
}

std::string qualityStatusText(AppLanguage language, std::string_view status) {
    const auto& t = dataQualityTexts(language);
    if (status == "running") return std::string(t.statusRunning);
    if (status == "completed") return std::string(t.statusCompleted);
    if (status == "cancelled") return std::string(t.statusCancelled);
    if (status == "failed") return std::string(t.statusFailed);
    return std::string(t.review);
}

}  // namespace shelvora
