#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/utils/iso_time.h"
#include "core/domain/print_labels/label_value_readers.h"

// What one open Print Labels page holds (workspace rows and every selection) and the rules that
// change it: the workspace answer taken in, selections reconciled, lists ticked and opened, the
// item count of a run, the output file name and the default printer profile.
namespace shelvora::print_labels {

inline constexpr std::string_view kFallbackTemplateId = "starter-barcode-label";
inline constexpr std::string_view kLocalOrganization = "local-organization";

// The built-in barcode template of 50 x 25 mm (the fallback of the selected template).
const Json& builtInBarcodeTemplate();
// The three built-in preview rows under "ideal", "min" and "max".
const Json& builtInPreviewSamples();

// The object entries of a JSON list, copied; anything else gives an empty list.
std::vector<Json> labelObjectEntries(const Json& list);

struct PrintLabelsState {
    std::vector<Json> templates;
    std::vector<Json> labelLists;
    std::vector<Json> listItems;
    std::vector<Json> printerProfiles;
    std::vector<Json> layoutPresets;
    Json settings = Json::object();
    Json previewSamples = builtInPreviewSamples();
    std::optional<std::string> selectedTemplateId = std::string(kFallbackTemplateId);
    // Which templates the Label Templates tab lists: "active" or "archived".
    std::string templateStatusFilter = "active";
    std::optional<std::string> activeListId;
    // The ticked lists in the order they were ticked, each once.
    std::vector<std::string> selectedListIds;
    std::optional<Json> generationJob;
    std::string previewMode = "ideal";
};

// The state of a page opened on `initialListId` (none or "": no list).
PrintLabelsState initialPrintLabelsState(const std::optional<std::string>& initialListId, SystemTime now);

// The templates that are protected or not archived, in order.
std::vector<Json> activeLabelTemplateRows(const std::vector<Json>& templates);
// The active template with the selected id, else the built-in barcode template.
Json selectedLabelTemplate(const PrintLabelsState& state);
// A copy of the sample row of the mode, else of the built-in "ideal" row.
Json previewSampleForMode(const Json& samples, const std::string& mode);
// The built-in rows overlaid with the object entries of the answer's "samples" (or of the answer).
Json mergedPreviewSamples(const Json& answer);
// "pdf" or "print" as stored, else "pdf".
std::string defaultLabelOutput(const Json& settings);
// The page layout sheets are composed with: the stored one, normalised and completed with the
// stock label size of the default layout template.
Json currentPageLayout(const PrintLabelsState& state);

// The workspace answer as the page keeps it. Throws LabelShapeError for lists or settings of the
// wrong kind.
struct LabelWorkspace {
    std::vector<Json> templates;  // starters, then saved ones
    std::vector<Json> labelLists;
    std::vector<Json> printerProfiles;
    Json settings;  // normalised
};
LabelWorkspace parseLabelWorkspace(const Json& workspace, SystemTime now);
// Takes the workspace and the presets in and reconciles the selections.
void applyLabelWorkspace(PrintLabelsState& state, LabelWorkspace workspace, std::vector<Json> presets);
void reconcileLabelSelections(PrintLabelsState& state);

// The ticked ids that are not blank, in ticking order.
std::vector<std::string> validSelectedListIds(const PrintLabelsState& state);
// The three tick callbacks of the list table and the "Open list" action.
void openLabelList(PrintLabelsState& state, const std::string& id);
void tickLabelList(PrintLabelsState& state, const std::string& id, bool ticked);
void tickLabelLists(PrintLabelsState& state, const std::vector<std::string>& ids, bool ticked);
// The lists whose name, source and last generation contain the query (trimmed, any case).
std::vector<Json> filterLabelLists(const std::vector<Json>& lists, const std::string& query);
// The list's row after the store stamped a run of it: "Last Generated" reads the stamp at once,
// without reading the lists again.
void stampLabelListGenerated(PrintLabelsState& state, const std::string& listId, const std::string& stamp);

// When the list last made labels, as the organization's date in its zone; blank when never.
std::string labelListGeneratedText(const Json& row, std::string_view timezone, std::string_view datePattern);

// How many labels a run would print.
long long selectedGenerationItemCount(const PrintLabelsState& state);
// The "Total items" figure of the panel.
long long selectedListsTotalItems(const PrintLabelsState& state);
// The ids of a many-list delete: trimmed, not blank, each once, in ticking order.
std::vector<std::string> labelListIdsToDelete(const PrintLabelsState& state);
// After a delete: the rows, ticks and active list without the ids.
void removeLabelLists(PrintLabelsState& state, const std::vector<std::string>& ids);
// After a rename: the row with the answer's id replaced by the answer.
void replaceLabelList(PrintLabelsState& state, const Json& updated);

std::optional<std::string> labelListNameById(const PrintLabelsState& state, const std::string& id);
// The list a run concerns: the one ticked list, else the active one.
std::optional<std::string> selectedLabelListName(const PrintLabelsState& state);
// The base of the output file name ("A-and-2-more", "print-label-preview-sample", ...).
std::string selectedOutputListName(const PrintLabelsState& state);
std::string outputPdfFileName(const PrintLabelsState& state);

// The first non-archived profile whose is_default is the boolean true; null when none.
const Json* defaultPrinterProfile(const std::vector<Json>& profiles);
// Whether the output must be stored as the default (it is "pdf" or "print" and differs).
bool shouldStoreDefaultOutput(const Json& settings, const std::string& output);

// A printer of the system as the page lists it.
struct SystemPrinter {
    std::string id;
    std::string name;
    bool isDefault = false;
    bool available = true;
    friend bool operator==(const SystemPrinter&, const SystemPrinter&) = default;
};
// The available printers, the system default first, then by name in any letter case.
std::vector<SystemPrinter> sortedSystemPrinters(std::vector<SystemPrinter> printers);
// After a listing: the default (else the first) when none was chosen; the listed record of the
// chosen one; the chosen one unchanged when it is no longer listed.
std::optional<SystemPrinter> reconcileSelectedPrinter(const std::optional<SystemPrinter>& selected,
                                                      const std::vector<SystemPrinter>& listed);

}  // namespace shelvora::print_labels
