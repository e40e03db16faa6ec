#include "features/collection_manager/domain/print_labels/page_layout_rows.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "core/utils/text.h"
#include "core/domain/print_labels/page_layout.h"
#include "core/domain/print_labels/page_layout_presets.h"
#include "features/collection_manager/domain/print_labels/page_layout_settings.h"

namespace shelvora::print_labels {
namespace {

constexpr double kLargestExactInteger = 9007199254740991.0;

Json layoutOf(const Json& row) {
    const auto it = row.is_object() ? row.find("layout") : row.end();
    return normalizedPageLayout(row.is_object() && it != row.end() && it->is_object() ? *it : Json::object());
}

Json savedTemplates(const Json& settings, SystemTime now) {
    return normalizedPageLayoutTemplates(settings.is_object() ? settings.value("page_layout_templates", Json::array()) : Json(), now);
}

Json settingsCopy(const Json& settings) { return settings.is_object() ? settings : Json::object(); }

}  // namespace

Json LayoutManagerRow::templateMap() const {
    Json map = Json::object();
    map["id"] = id;
    map["name"] = name;
    map["protected"] = isProtected;
    map["layout"] = normalizedPageLayout(layout);
    return map;
}

std::vector<LayoutManagerRow> layoutManagerRows(const Json& currentLayout, const std::vector<Json>& presets,
                                                const Json& saved, const std::string& defaultTemplateId) {
    const std::string current = normalizedPageLayout(currentLayout).dump();
    const std::string defaultId = trim(defaultTemplateId);
    bool fallbackTaken = false;
    auto markDefault = [&](LayoutManagerRow& row) {
        if (!defaultId.empty()) {
            row.isDefault = row.id == defaultId;
        } else if (!fallbackTaken && row.layout.dump() == current) {
            row.isDefault = true;
            fallbackTaken = true;
        }
    };
    std::vector<LayoutManagerRow> rows;
    for (const Json& preset : presets) {
        LayoutManagerRow row;
        row.id = "preset-" + labelTextAt(preset, "id");
        const char* nameKey = labelHasValue(preset, "label") ? "label" : labelHasValue(preset, "name") ? "name" : "id";
        row.name = labelTextAt(preset, nameKey);
        row.isProtected = true;
        row.layout = layoutFromPrintLabelPreset(preset);
        row.summary = printLabelLayoutPresetSummary(preset);
        markDefault(row);
        rows.push_back(std::move(row));
    }
    if (saved.is_array()) {
        for (const Json& entry : saved) {
            if (!entry.is_object()) continue;
            LayoutManagerRow row;
            row.id = labelTextAt(entry, "id");
            row.name = labelTextAt(entry, "name");
            row.layout = layoutOf(entry);
            markDefault(row);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<LayoutRowAction> layoutRowActions(const LayoutManagerRow& row) {
    std::vector<LayoutRowAction> actions{LayoutRowAction::use, LayoutRowAction::copyAndModify};
    if (!row.isProtected) actions.push_back(LayoutRowAction::edit);
    actions.push_back(LayoutRowAction::setDefault);
    actions.push_back(LayoutRowAction::exportFile);
    if (!row.isProtected) actions.push_back(LayoutRowAction::remove);
    return actions;
}

std::optional<Json> layoutFieldNumber(const std::string& text, double minimum, std::optional<double> maximum, bool whole) {
    const std::string trimmed = trim(text);
    if (trimmed.empty()) return std::nullopt;
    const std::optional<Json> parsed = lenientNumber(Json(trimmed));
    if (!parsed) return std::nullopt;
    const double upper = maximum.value_or(kLargestExactInteger);
    const double value = labelNumberValue(*parsed);
    Json clamped = *parsed;
    if (value < minimum) clamped = parsed->is_number_integer() || whole ? Json(static_cast<std::int64_t>(minimum)) : Json(minimum);
    if (value > upper) clamped = parsed->is_number_integer() || whole ? Json(static_cast<std::int64_t>(upper)) : Json(upper);
    if (!whole) return clamped;
    return Json(static_cast<std::int64_t>(std::floor(labelNumberValue(clamped) + 0.5)));
}

Json patchedPageLayout(const Json& draft, const std::string& key, const Json& value) {
    Json copy = draft.is_object() ? draft : Json::object();
    copy[key] = value;
    return normalizedPageLayout(copy);
}

std::string pageLayoutMediaType(const Json& layout) {
    return startsWith(toLowerAscii(labelTextAt(layout, "paper")), "roll") ? "roll" : "sheet";
}

Json pageLayoutWithMediaType(const Json& draft, const std::string& mediaType) {
    if (mediaType != "roll") return patchedPageLayout(draft, "paper", "A4");
    Json layout = patchedPageLayout(draft, "paper", "Roll 50mm");
    layout = patchedPageLayout(layout, "columns", 1);
    return patchedPageLayout(layout, "rows", 1);
}

std::string pageLayoutSizeText(const Json& layout) {
    const PaperSizeMm size = pageLayoutPaperSizeMm(layout);
    return labelOneDecimal(size.width) + " x " + labelOneDecimal(size.height) + " mm";
}

std::string pageLayoutDetailsText(const Json& layout) {
    const Json normalized = normalizedPageLayout(layout);
    return printedLabelNumber(normalized["columns"]) + " x " + printedLabelNumber(normalized["rows"]) + " | " +
           printedLabelNumber(normalized["column_gap"]) + "mm x " + printedLabelNumber(normalized["row_gap"]) + "mm gap";
}

LayoutEditorOpening layoutEditorOpening(const Json* layoutTemplate, bool copy, const Json& settings,
                                        const Json& currentLayout, const std::vector<Json>& presets, SystemTime now) {
    LayoutEditorOpening opening;
    if (!layoutTemplate) {
        opening.name = defaultLayoutTemplateName(currentLayout, presets);
        opening.layout = normalizedPageLayout(currentLayout);
        opening.setDefault = true;
        return opening;
    }
    const bool isProtected = layoutTemplate->is_object() && layoutTemplate->value("protected", Json()) == true;
    const Json normalized = normalizedPageLayoutTemplate(*layoutTemplate, now);
    const std::string name = labelTextAt(normalized, "name");
    opening.layout = normalized["layout"];
    opening.editing = !copy && !isProtected;
    opening.name = opening.editing ? name : name + " Copy";
    if (copy) return opening;
    opening.setDefault = labelTextAt(settings, "default_page_layout_template_id") == labelTextAt(normalized, "id");
    if (opening.editing) {
        opening.id = labelTextAt(normalized, "id");
        opening.createdAt = labelTextAt(normalized, "created_at");
    }
    return opening;
}

std::optional<Json> layoutEditorResult(const std::string& name, const Json& draft, bool setDefault,
                                       const std::optional<std::string>& id, const std::optional<std::string>& createdAt) {
    const std::string trimmed = trim(name);
    if (trimmed.empty()) return std::nullopt;
    Json result = Json::object();
    if (id && !isBlank(*id)) result["id"] = trim(*id);
    if (createdAt && !isBlank(*createdAt)) result["created_at"] = trim(*createdAt);
    result["name"] = trimmed;
    result["layout"] = normalizedPageLayout(draft);
    result["set_default"] = setDefault;
    return result;
}

std::optional<Json> settingsWithSavedLayoutTemplate(const Json& settings, const Json& answer, SystemTime now) {
    const std::string name = trim(labelTextAt(answer, "name"));
    if (name.empty()) return std::nullopt;
    const std::string stamp = formatLocalIsoTime(now);
    const std::string id = trim(labelTextAt(answer, "id"));
    const Json saved = savedTemplates(settings, now);
    const Json* earlier = nullptr;
    for (const Json& entry : saved) {
        if (!id.empty() && labelTextAt(entry, "id") == id) {
            earlier = &entry;
            break;
        }
    }
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    Json built = Json::object();
    built["id"] = id.empty() ? "layout-" + std::to_string(millis) : id;
    built["name"] = name;
    std::string createdAt = earlier ? labelTextAt(*earlier, "created_at") : labelTextAt(answer, "created_at");
    built["created_at"] = createdAt.empty() ? stamp : createdAt;
    built["updated_at"] = stamp;
    built["layout"] = answer.is_object() && answer.contains("layout") && answer["layout"].is_object() ? answer["layout"] : Json::object();
    const Json entry = normalizedPageLayoutTemplate(built, now);
    Json next = settingsCopy(settings);
    next["page_layout"] = entry["layout"];
    Json list = Json::array({entry});
    for (const Json& other : saved) {
        if (labelTextAt(other, "id") != labelTextAt(entry, "id")) list.push_back(other);
    }
    next["page_layout_templates"] = std::move(list);
    if (answer.value("set_default", Json()) == true) next["default_page_layout_template_id"] = entry["id"];
    return next;
}

Json settingsWithImportedLayoutTemplate(const Json& settings, const Json& imported, const Json& currentLayout,
                                        SystemTime now) {
    Json built = imported.is_object() ? imported : Json::object();
    built["id"] = newLayoutTemplateId(now);
    const std::string name = trim(labelTextAt(built, "name"));
    built["name"] = (name.empty() ? std::string("Layout template name") : name) + " Copy";
    built["created_at"] = formatUtcIsoTime(now);
    built["updated_at"] = built["created_at"];
    const Json entry = normalizedPageLayoutTemplate(built, now);
    Json next = settingsCopy(settings);
    next["page_layout"] = normalizedPageLayout(currentLayout);
    Json list = Json::array({entry});
    for (const Json& other : savedTemplates(settings, now)) list.push_back(other);
    next["page_layout_templates"] = std::move(list);
    return next;
}

Json settingsWithoutLayoutTemplate(const Json& settings, const std::string& id, const Json& currentLayout, SystemTime now) {
    Json next = settingsCopy(settings);
    next["page_layout"] = normalizedPageLayout(currentLayout);
    Json list = Json::array();
    for (const Json& other : savedTemplates(settings, now)) {
        if (labelTextAt(other, "id") != id) list.push_back(other);
    }
    next["page_layout_templates"] = std::move(list);
    return next;
}

Json settingsWithDefaultLayoutTemplate(const Json& settings, const Json& row, SystemTime now) {
    Json next = settingsCopy(settings);
    next["page_layout"] = layoutOf(row);
    next["page_layout_templates"] = savedTemplates(settings, now);
    next["default_page_layout_template_id"] = labelTextAt(row, "id");
    return next;
}

Json settingsWithAppliedLayout(const Json& settings, const Json& row, SystemTime now) {
    Json next = settingsCopy(settings);
    next["page_layout"] = layoutOf(row);
    return normalizedPrintLabelSettings(next, now);
}

}  // namespace shelvora::print_labels
