#include "features/collection_manager/domain/print_labels/label_template_rows.h"

#include <cctype>
#include <cstdio>

#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_template.h"

namespace shelvora::print_labels {
namespace {

Json normalizedOrEmpty(const Json& labelTemplate) {
    try {
        return normalizeLabelTemplate(labelTemplate);
    } catch (const LabelShapeError&) {
        return normalizeLabelTemplate(Json::object());
    }
}

Json laidOver(Json row, const Json& answer) {
    if (answer.is_object()) {
        for (const auto& [key, value] : answer.items()) row[key] = value;
    }
    return row;
}

}  // namespace

std::string printLabelTypeLabel(const LabelTemplateTexts& texts, const std::string& type) {
    if (type == "barcode") return std::string(texts.labelTypeBarcode);
    if (type == "spine") return std::string(texts.labelTypeSpine);
    if (type == "shelf") return std::string(texts.labelTypeShelf);
    if (type == "accession") return std::string(texts.labelTypeAccession);
    if (type == "barcode_spine") return std::string(texts.labelTypeBarcodeSpine);
    std::vector<std::string> words;
    std::string word;
    for (char c : type) {
        if (c == '_' || std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    for (std::string& piece : words) piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
    return join(words, " ");
}

bool isArchivedLabelTemplate(const Json& labelTemplate) { return labelTextAt(labelTemplate, "status") == "archived"; }

bool isDefaultLabelTemplate(const Json& labelTemplate) {
    if (!labelTemplate.is_object()) return false;
    const auto it = labelTemplate.find("is_default");
    return it != labelTemplate.end() && it->is_boolean() && it->get<bool>();
}

std::vector<Json> visibleLabelTemplateRows(const std::vector<Json>& templates, const std::string& filter) {
    if (filter != "archived") return activeLabelTemplateRows(templates);
    std::vector<Json> rows;
    for (const Json& row : templates) {
        if (isArchivedLabelTemplate(row)) rows.push_back(row);
    }
    return rows;
}

Json previewedLabelTemplate(const std::vector<Json>& visible, const std::optional<std::string>& selectedId) {
    if (selectedId) {
        for (const Json& row : visible) {
            if (labelHasValue(row, "id") && labelTextAt(row, "id") == *selectedId) return row;
        }
    }
    return visible.empty() ? builtInBarcodeTemplate() : visible.front();
}

LabelTemplateMarks labelTemplateMarks(const Json& labelTemplate) {
    LabelTemplateMarks marks;
    marks.isDefault = isDefaultLabelTemplate(labelTemplate);
    marks.isProtected = isProtectedLabelTemplate(labelTemplate);
    marks.isArchived = isArchivedLabelTemplate(labelTemplate);
    marks.isActive = !marks.isDefault && !marks.isProtected && !marks.isArchived;
    return marks;
}

std::vector<LabelTemplateAction> labelTemplateActions(const Json& labelTemplate) {
    const LabelTemplateMarks marks = labelTemplateMarks(labelTemplate);
    const bool editable = !marks.isProtected && !marks.isArchived;
    std::vector<LabelTemplateAction> actions;
    if (!marks.isArchived) actions.push_back(LabelTemplateAction::copyAndModify);
    if (editable) actions.push_back(LabelTemplateAction::edit);
    if (editable) actions.push_back(LabelTemplateAction::duplicate);
    if (editable && !marks.isDefault) actions.push_back(LabelTemplateAction::setDefault);
    if (editable) actions.push_back(LabelTemplateAction::archive);
    if (marks.isArchived && !marks.isProtected) actions.push_back(LabelTemplateAction::restore);
    actions.push_back(LabelTemplateAction::exportFile);
    return actions;
}

LabelTemplateMetrics labelTemplateMetrics(const Json& labelTemplate) {
    const Json normalized = normalizedOrEmpty(labelTemplate);
    const Json& canvas = normalized["canvas"];
    LabelTemplateMetrics metrics;
    metrics.labelSize = labelOneDecimal(lenientDoubleAt(canvas, "width_mm", 50)) + " x " +
                        labelOneDecimal(lenientDoubleAt(canvas, "height_mm", 25)) + " mm";
    metrics.safeMargin = labelOneDecimal(lenientDoubleAt(canvas, "safe_margin_mm", 2)) + " mm";
    metrics.elements = static_cast<long long>(normalized["design"]["elements"].size());
    return metrics;
}

Json labelTemplateForSave(const Json& labelTemplate, const std::string& tenantId) {
    Json copy = labelTemplate.is_object() ? labelTemplate : Json::object();
    copy["tenant_id"] = tenantId;
    copy["protected"] = false;
    copy["status"] = "active";
    return copy;
}

void applySavedLabelTemplate(PrintLabelsState& state, const std::optional<std::string>& editableId, const Json& answer) {
    const std::string answerId = labelTextAt(answer, "id");
    std::vector<Json> rows;
    for (Json& row : state.templates) {
        const std::string id = labelTextAt(row, "id");
        if ((editableId && id == *editableId) || id == answerId) continue;
        rows.push_back(std::move(row));
    }
    rows.push_back(answer);
    state.templates = std::move(rows);
    state.selectedTemplateId = answerId;
}

void applyDuplicatedLabelTemplate(PrintLabelsState& state, const Json& answer) {
    state.templates.push_back(answer);
    state.selectedTemplateId = labelTextAt(answer, "id");
}

void applyArchivedLabelTemplate(PrintLabelsState& state, const std::string& id) {
    for (Json& row : state.templates) {
        if (labelTextAt(row, "id") != id) continue;
        row["status"] = "archived";
        row["is_default"] = false;
    }
    if (state.selectedTemplateId != id) return;
    const std::vector<Json> active = activeLabelTemplateRows(state.templates);
    if (active.empty()) {
        state.selectedTemplateId.reset();
    } else {
        state.selectedTemplateId = labelTextAt(active.front(), "id");
    }
}

void applyRestoredLabelTemplate(PrintLabelsState& state, const Json& answer) {
    const std::string id = labelTextAt(answer, "id");
    for (Json& row : state.templates) {
        if (labelTextAt(row, "id") != id) continue;
        row = laidOver(std::move(row), answer);
        row["status"] = "active";
    }
    state.selectedTemplateId = id;
    state.templateStatusFilter = "active";
}

void applyDefaultLabelTemplate(PrintLabelsState& state, const Json& answer, const std::string& id) {
    const std::string answerId = labelTextAt(answer, "id");
    for (Json& row : state.templates) {
        const bool chosen = labelTextAt(row, "id") == answerId;
        if (chosen) row = laidOver(std::move(row), answer);
        row["is_default"] = chosen;
    }
    state.selectedTemplateId = id;
}

bool isStoredLabelTemplate(const Json& labelTemplate) {
    const std::string id = labelTextAt(labelTemplate, "id");
    if (id.empty() || startsWith(id, "starter-")) return false;
    return !(labelTemplate.is_object() && labelTemplate.value("protected", Json()) == true);
}

}  // namespace shelvora::print_labels
