#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_value_readers.h"

// The Page Layout tab: its rows (stock presets, then the saved layout templates) and the default
// mark, the page layout editor's working copy and summary, and the label settings each layout
// action stores.
namespace shelvora::print_labels {

struct LayoutManagerRow {
    std::string id;
    std::string name;
    bool isProtected = false;
    Json layout;  // normalised
    std::optional<std::string> summary;  // stock presets only
    bool isDefault = false;
    // {id, name, protected, layout}: what every row action is handed.
    Json templateMap() const;
};

std::vector<LayoutManagerRow> layoutManagerRows(const Json& currentLayout, const std::vector<Json>& presets,
                                                const Json& savedTemplates, const std::string& defaultTemplateId);

enum class LayoutRowAction { use, copyAndModify, edit, setDefault, exportFile, remove };
// Stock rows have neither "Edit" nor "Delete".
std::vector<LayoutRowAction> layoutRowActions(const LayoutManagerRow& row);

// The editor's number fields: the trimmed text read as a number (nothing for text that is no
// finite number), clamped to [minimum, maximum] and, for the whole fields, rounded halves up.
std::optional<Json> layoutFieldNumber(const std::string& text, double minimum, std::optional<double> maximum, bool whole);
// The working copy with one key set, normalised again.
Json patchedPageLayout(const Json& draft, const std::string& key, const Json& value);
// "roll" when the paper starts with "roll" in any case, else "sheet".
std::string pageLayoutMediaType(const Json& layout);
// Roll: "Roll 50mm" with one column and one row; anything else: "A4".
Json pageLayoutWithMediaType(const Json& draft, const std::string& mediaType);
// "210.0 x 297.0 mm".
std::string pageLayoutSizeText(const Json& layout);
// "3 x 8 | 3mm x 3mm gap".
std::string pageLayoutDetailsText(const Json& layout);

// What the editor opens with for a new layout (no template), a copy, or an edit in place.
struct LayoutEditorOpening {
    bool editing = false;  // "Edit Page Layout" and "Save"; else "Create Page Layout"
    std::string name;
    Json layout;
    bool setDefault = false;
    std::optional<std::string> id;
    std::optional<std::string> createdAt;
};
LayoutEditorOpening layoutEditorOpening(const Json* layoutTemplate, bool copy, const Json& settings,
                                        const Json& currentLayout, const std::vector<Json>& presets, SystemTime now);
// The editor's answer; nothing while the trimmed name is blank.
std::optional<Json> layoutEditorResult(const std::string& name, const Json& draft, bool setDefault,
                                       const std::optional<std::string>& id, const std::optional<std::string>& createdAt);

// The settings to store for an editor's answer (nothing for a blank name): the template first and
// the current layout; the default moves only when asked. A new template gets "layout-<ms>".
std::optional<Json> settingsWithSavedLayoutTemplate(const Json& settings, const Json& answer, SystemTime now);
// An imported file: a new template "<name> Copy" first, with a "layout-<µs>" id.
Json settingsWithImportedLayoutTemplate(const Json& settings, const Json& imported, const Json& currentLayout,
                                        SystemTime now);
// Without the template of that id; the default id stays as it was.
Json settingsWithoutLayoutTemplate(const Json& settings, const std::string& id, const Json& currentLayout, SystemTime now);
Json settingsWithDefaultLayoutTemplate(const Json& settings, const Json& row, SystemTime now);
// Apply without storing: the row's layout becomes the current one.
Json settingsWithAppliedLayout(const Json& settings, const Json& row, SystemTime now);

}  // namespace shelvora::print_labels
