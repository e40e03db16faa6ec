#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/domain/print_labels/label_template_texts.h"
#include "features/collection_manager/domain/print_labels/print_labels_state.h"

// What the Label Templates tab shows of the page's templates (the rows under the Active/Archived
// switch, their marks and menus, the previewed template) and how the page's template rows change
// after a save, duplicate, archive, restore or default answered by the service.
namespace shelvora::print_labels {

// "barcode" -> "Barcode", ..., any other word split at underscores and spaces and capitalised
// ("thermal_roll" -> "Thermal Roll").
std::string printLabelTypeLabel(const LabelTemplateTexts& texts, const std::string& type);

bool isArchivedLabelTemplate(const Json& labelTemplate);
// Only the boolean true counts (a stored "true" or 1 does not).
bool isDefaultLabelTemplate(const Json& labelTemplate);

// "archived": the archived templates (protected ones too); else the not archived ones and the
// protected archived ones. Page order.
std::vector<Json> visibleLabelTemplateRows(const std::vector<Json>& templates, const std::string& filter);
// The visible row with the selected id, else the first visible row, else the built-in template.
Json previewedLabelTemplate(const std::vector<Json>& visible, const std::optional<std::string>& selectedId);

struct LabelTemplateMarks {
    bool isDefault = false;
    bool isProtected = false;
    bool isArchived = false;
    // Only when none of the three applies.
    bool isActive = false;
};
LabelTemplateMarks labelTemplateMarks(const Json& labelTemplate);

enum class LabelTemplateAction { copyAndModify, edit, duplicate, setDefault, archive, restore, exportFile };
// The row's menu entries in their order; entries that do not apply are left out.
std::vector<LabelTemplateAction> labelTemplateActions(const Json& labelTemplate);

struct LabelTemplateMetrics {
    std::string labelSize;   // "62.5 x 29.0 mm"
    std::string safeMargin;  // "1.3 mm"
    long long elements = 0;
};
LabelTemplateMetrics labelTemplateMetrics(const Json& labelTemplate);

// The map sent to saveTemplate: tenant set, unprotected and active.
Json labelTemplateForSave(const Json& labelTemplate, const std::string& tenantId);
// After a save: the rows other than the editable id and the answer's id, then the answer, selected.
void applySavedLabelTemplate(PrintLabelsState& state, const std::optional<std::string>& editableId, const Json& answer);
// After a duplicate: the answer appended and selected.
void applyDuplicatedLabelTemplate(PrintLabelsState& state, const Json& answer);
// After an archive: the row archived and not default; a selected one hands the selection to the
// first active row (none when there is none).
void applyArchivedLabelTemplate(PrintLabelsState& state, const std::string& id);
// After a restore: the answer laid over its row, active, selected, and the Active view shown.
void applyRestoredLabelTemplate(PrintLabelsState& state, const Json& answer);
// After a default: the answer's row laid over and default, every other row not default.
void applyDefaultLabelTemplate(PrintLabelsState& state, const Json& answer, const std::string& id);
// Whether the service may be asked to duplicate, archive or set the template as default: it has
// an id, not a starter one, and is not protected.
bool isStoredLabelTemplate(const Json& labelTemplate);

}  // namespace shelvora::print_labels
