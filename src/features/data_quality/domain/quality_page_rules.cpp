#include "features/data_quality/domain/quality_page_rules.h"

#include <algorithm>

#include "core/localization/data_quality_texts.h"
#include "features/data_quality/domain/quality_texts.h"

namespace shelvora {

std::string qualityScopeSignature(const QualityScopeInputs& inputs) {
    auto flag = [](bool value) { return value ? "1" : "0"; };
    return inputs.userKey + "|" + inputs.mode + "|" + inputs.tenantId + "|" + inputs.libraryId + "|" +
           flag(inputs.membersView) + "|" + flag(inputs.collectionsView) + "|" + flag(inputs.membersUpdate) + "|" +
           flag(inputs.collectionsUpdate);
}

long long QualityPager::pages(long long total) {
    const long long pages = total <= 0 ? 0 : (total + kPageSize - 1) / kPageSize;
    return std::clamp<long long>(pages, 1, 1000000);
}

std::string qualityText(const nlohmann::ordered_json& object, std::string_view key) {
    if (!object.is_object()) return {};
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

long long qualityInteger(const nlohmann::ordered_json& object, std::string_view key) {
    if (!object.is_object()) return 0;
    const auto it = object.find(key);
    if (it == object.end()) return 0;
    if (it->is_number_integer()) return it->get<long long>();
    if (it->is_number()) return static_cast<long long>(it->get<double>());
    if (it->is_string()) {
        try {
            return std::stoll(it->get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::vector<nlohmann::ordered_json> qualityPageItems(const nlohmann::ordered_json& answer) {
    std::vector<nlohmann::ordered_json> items;
    if (!answer.is_object() || !answer.contains("items") || !answer["items"].is_array()) return items;
    for (const auto& item : answer["items"]) items.push_back(item.is_object() ? item : nlohmann::ordered_json::object());
    return items;
}

std::string qualityCategoryLabel(AppLanguage language, std::string_view category, const nlohmann::ordered_json* summary) {
    std::string label = qualityCategoryText(language, category);
    if (!summary) return label;
    long long count = 0;
    if (summary->is_array()) {
        for (const auto& entry : *summary) {
            if (qualityText(entry, "category") == category) {
                count = qualityInteger(entry, "total");
                break;
            }
        }
    }
    return label + " (" + std::to_string(count) + ")";
}

std::optional<double> qualityProgress(const nlohmann::ordered_json& scan) {
    const long long total = qualityInteger(scan, "total");
    if (total <= 0) return std::nullopt;
    return std::clamp(static_cast<double>(qualityInteger(scan, "processed")) / static_cast<double>(total), 0.0, 1.0);
}

std::string qualityEmptyText(AppLanguage language, bool hasScan, std::string_view status) {
    const auto& t = dataQualityTexts(language);
    if (!hasScan) return std::string(t.emptyNoScan);
    if (status == "completed") return std::string(t.emptyCompleted);
    return std::string(t.emptyPage);
}

std::vector<QualityRecordAction> qualityRecordActions(AppLanguage language, const nlohmann::ordered_json& entity) {
    std::vector<QualityRecordAction> actions;
    if (qualityText(entity, "type") == "copy") return actions;
    const auto& t = dataQualityTexts(language);
    const auto allowed = entity.is_object() ? entity.value("allowedActions", nlohmann::ordered_json::array())
                                            : nlohmann::ordered_json::array();
    auto has = [&](const char* action) {
        return allowed.is_array() && std::find(allowed.begin(), allowed.end(), action) != allowed.end();
    };
    if (has("review")) actions.push_back({false, std::string(t.openRecord)});
    if (has("edit")) actions.push_back({true, std::string(t.edit)});
    return actions;
}

std::string qualityRecordLabel(AppLanguage language, const nlohmann::ordered_json& entity) {
    const std::string label = qualityText(entity, "label");
    return label.empty() ? std::string(dataQualityTexts(language).unnamedRecord) : label;
}

}  // namespace shelvora
