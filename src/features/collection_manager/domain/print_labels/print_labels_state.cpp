#include "features/collection_manager/domain/print_labels/print_labels_state.h"

#include <algorithm>

#include "core/services/implementations/sqlite/print_label_starter_templates.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/domain/print_labels/label_format_error.h"
#include "core/domain/print_labels/label_sheet_grid.h"
#include "core/domain/print_labels/label_template.h"
#include "core/domain/print_labels/page_layout.h"
#include "features/collection_manager/domain/print_labels/page_layout_settings.h"

namespace shelvora::print_labels {
namespace {

Json previewSampleRow(const char* title, const char* subtitle, const char* author, const char* materialType,
               const char* accession, const char* rfid, const char* shelf, const char* callNumber, const char* isbn) {
    Json row = Json::object();
    row["title"] = title;
    row["subtitle"] = subtitle;
    row["author"] = author;
    row["material_type"] = materialType;
    row["accession_number"] = accession;
    row["barcode_value"] = accession;
    row["barcode"] = accession;
    row["rfid_uid"] = rfid;
    row["shelf_location"] = shelf;
    row["call_number"] = callNumber;
    row["isbn_13"] = isbn;
    row["library_name"] = "Main Library";
    row["status"] = "available";
    row["organization_name"] = "Sample Library";
    return row;
}

std::string labelRowId(const Json& row) { return labelTextAt(row, "id"); }

bool containsListId(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool hasLabelListWithId(const std::vector<Json>& lists, const std::string& id) {
    return std::any_of(lists.begin(), lists.end(), [&](const Json& row) { return labelRowId(row) == id; });
}

void eraseListId(std::vector<std::string>& ids, const std::string& id) {
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
}

std::optional<std::string> firstListIdOrNone(const std::vector<std::string>& ids) {
    if (ids.empty()) return std::nullopt;
    return ids.front();
}

bool isActiveListId(const std::optional<std::string>& id) { return id && !id->empty(); }

const Json* labelListById(const std::vector<Json>& lists, const std::string& id) {
    for (const Json& row : lists) {
        if (labelRowId(row) == id) return &row;
    }
    return nullptr;
}

std::vector<Json> workspaceListUnder(const Json& workspace, const char* key) {
    if (!workspace.contains(key) || workspace[key].is_null()) return {};
    if (!workspace[key].is_array()) throw LabelShapeError(std::string("The workspace's ") + key + " is not a list.");
    return labelObjectEntries(workspace[key]);
}

}  // namespace

const Json& builtInBarcodeTemplate() { return printLabelStarterTemplates().front(); }

const Json& builtInPreviewSamples() {
    static const Json kSamples = [] {
        Json samples = Json::object();
        samples["ideal"] = previewSampleRow("Mahabharata", "Epic Literature", "Sample Author", "book", "GEN-00001",
                                     "RFID-00001", "B2", "294.5 MAH", "9780000000000");
        samples["min"] = previewSampleRow("A1", "", "A. B.", "book", "A1", "", "A1", "A1", "");
        samples["max"] = previewSampleRow("The Complete Illustrated Encyclopedia of Library Label Printing",
                                   "A Long Subtitle Used For Fitting Checks", "A Very Long Contributor Name",
                                   "reference book", "GEN-2026-000000001", "E2000017221101441890ABCD",
                                   "Reference Section - Tall Shelf B2", "REF 025.316 LIB 2026 V.12", "9780306406157");
        return samples;
    }();
    return kSamples;
}

std::vector<Json> labelObjectEntries(const Json& list) {
    std::vector<Json> entries;
    if (!list.is_array()) return entries;
    for (const Json& entry : list) {
        if (entry.is_object()) entries.push_back(entry);
    }
    return entries;
}

PrintLabelsState initialPrintLabelsState(const std::optional<std::string>& initialListId, SystemTime now) {
    PrintLabelsState state;
    state.settings = normalizedPrintLabelSettings(Json::object(), now);
    state.activeListId = initialListId;
    if (isActiveListId(initialListId)) state.selectedListIds = {*initialListId};
    state.listItems = {previewSampleForMode(state.previewSamples, state.previewMode)};
    return state;
}

std::vector<Json> activeLabelTemplateRows(const std::vector<Json>& templates) {
    std::vector<Json> active;
    for (const Json& row : templates) {
        if (isProtectedLabelTemplate(row) || labelTextAt(row, "status") != "archived") active.push_back(row);
    }
    return active;
}

Json selectedLabelTemplate(const PrintLabelsState& state) {
    if (state.selectedTemplateId) {
        for (const Json& row : activeLabelTemplateRows(state.templates)) {
            if (labelRowId(row) == *state.selectedTemplateId) return row;
        }
    }
    return builtInBarcodeTemplate();
}

Json previewSampleForMode(const Json& samples, const std::string& mode) {
    if (samples.is_object() && samples.contains(mode) && samples[mode].is_object()) return samples[mode];
    return builtInPreviewSamples()["ideal"];
}

Json mergedPreviewSamples(const Json& answer) {
    Json merged = builtInPreviewSamples();
    const Json& source = answer.is_object() && answer.contains("samples") ? answer["samples"] : answer;
    if (!source.is_object()) return merged;
    for (const auto& [mode, row] : source.items()) {
        if (row.is_object()) merged[mode] = row;
    }
    return merged;
}

std::string defaultLabelOutput(const Json& settings) {
    const std::string output = labelTextAt(settings, "default_output");
    return output == "print" ? output : "pdf";
}

Json currentPageLayout(const PrintLabelsState& state) {
    const Json stored = state.settings.is_object() && state.settings.contains("page_layout")
                            ? state.settings["page_layout"]
                            : Json::object();
    return hydratePageLayoutStockSize(normalizedPageLayout(stored),
                                      labelTextAt(state.settings, "default_page_layout_template_id"),
                                      state.layoutPresets);
}

LabelWorkspace parseLabelWorkspace(const Json& workspace, SystemTime now) {
    if (!workspace.is_object()) throw LabelShapeError("The workspace is not an object.");
    LabelWorkspace parsed;
    parsed.templates = workspaceListUnder(workspace, "starter_templates");
    for (Json& row : workspaceListUnder(workspace, "templates")) parsed.templates.push_back(std::move(row));
    parsed.labelLists = workspaceListUnder(workspace, "label_lists");
    parsed.printerProfiles = workspaceListUnder(workspace, "printer_calibration_profiles");
    Json settings = Json::object();
    if (workspace.contains("settings") && !workspace["settings"].is_null()) {
        if (!workspace["settings"].is_object()) throw LabelShapeError("The workspace's settings are not an object.");
        settings = workspace["settings"];
    }
    parsed.settings = normalizedPrintLabelSettings(settings, now);
    return parsed;
}

void applyLabelWorkspace(PrintLabelsState& state, LabelWorkspace workspace, std::vector<Json> presets) {
    state.templates = std::move(workspace.templates);
    state.labelLists = std::move(workspace.labelLists);
    state.printerProfiles = std::move(workspace.printerProfiles);
    state.settings = std::move(workspace.settings);
    state.layoutPresets = std::move(presets);
    reconcileLabelSelections(state);
}

void reconcileLabelSelections(PrintLabelsState& state) {
    const std::vector<Json> active = activeLabelTemplateRows(state.templates);
    const bool templateKept =
        state.selectedTemplateId && std::any_of(active.begin(), active.end(), [&](const Json& row) {
            return labelRowId(row) == *state.selectedTemplateId;
        });
    if (!templateKept) {
        state.selectedTemplateId = active.empty() ? std::nullopt : std::optional<std::string>(labelRowId(active.front()));
    }
    if (state.activeListId && !hasLabelListWithId(state.labelLists, *state.activeListId)) state.activeListId.reset();
    std::vector<std::string> kept;
    for (const std::string& id : state.selectedListIds) {
        if (!id.empty() && hasLabelListWithId(state.labelLists, id)) kept.push_back(id);
    }
    state.selectedListIds = std::move(kept);
    if (state.selectedListIds.empty() && isActiveListId(state.activeListId)) state.selectedListIds = {*state.activeListId};
}

std::vector<std::string> validSelectedListIds(const PrintLabelsState& state) {
    std::vector<std::string> ids;
    for (const std::string& id : state.selectedListIds) {
        if (!isBlank(id)) ids.push_back(id);
    }
    return ids;
}

void openLabelList(PrintLabelsState& state, const std::string& id) {
    state.activeListId = id.empty() ? std::nullopt : std::optional<std::string>(id);
    state.selectedListIds = id.empty() ? std::vector<std::string>{} : std::vector<std::string>{id};
}

void tickLabelList(PrintLabelsState& state, const std::string& id, bool ticked) {
    if (id.empty()) return;
    if (ticked) {
        if (!containsListId(state.selectedListIds, id)) state.selectedListIds.push_back(id);
        if (!isActiveListId(state.activeListId)) state.activeListId = id;
        return;
    }
    eraseListId(state.selectedListIds, id);
    if (state.activeListId == id) state.activeListId = firstListIdOrNone(state.selectedListIds);
}

void tickLabelLists(PrintLabelsState& state, const std::vector<std::string>& ids, bool ticked) {
    if (ticked) {
        for (const std::string& id : ids) {
            if (!containsListId(state.selectedListIds, id)) state.selectedListIds.push_back(id);
        }
        if (!isActiveListId(state.activeListId) && !ids.empty()) state.activeListId = ids.front();
        return;
    }
    for (const std::string& id : ids) eraseListId(state.selectedListIds, id);
    if (state.activeListId && containsListId(ids, *state.activeListId)) state.activeListId = firstListIdOrNone(state.selectedListIds);
}

std::vector<Json> filterLabelLists(const std::vector<Json>& lists, const std::string& query) {
    const std::string wanted = toLowerUnicode(trim(query));
    if (wanted.empty()) return lists;
    std::vector<Json> matching;
    for (const Json& row : lists) {
        const std::string haystack = toLowerUnicode(labelTextAt(row, "name") + " " + labelTextAt(row, "source_type") +
                                                    " " + labelTextAt(row, "last_generated_at"));
        if (haystack.find(wanted) != std::string::npos) matching.push_back(row);
    }
    return matching;
}

void stampLabelListGenerated(PrintLabelsState& state, const std::string& listId, const std::string& stamp) {
    for (Json& row : state.labelLists) {
        if (labelTextAt(row, "id") == listId) row["last_generated_at"] = stamp;
    }
}

std::string labelListGeneratedText(const Json& row, std::string_view timezone, std::string_view datePattern) {
    const std::string stamp = trim(labelTextAt(row, "last_generated_at"));
    if (stamp.empty()) return "";
    return DateFormatter::formatIsoString(stamp, datePattern, timezone);
}

long long selectedGenerationItemCount(const PrintLabelsState& state) {
    const std::vector<std::string> ids = validSelectedListIds(state);
    if (ids.empty()) return state.labelLists.empty() ? static_cast<long long>(state.listItems.size()) : 0;
    long long sum = 0;
    for (const Json& row : state.labelLists) {
        if (containsListId(ids, labelRowId(row))) sum += printLabelIntValue(row.value("items_count", Json()));
    }
    return sum > 0 ? sum : static_cast<long long>(state.listItems.size());
}

long long selectedListsTotalItems(const PrintLabelsState& state) {
    long long sum = 0;
    for (const Json& row : state.labelLists) {
        if (containsListId(state.selectedListIds, labelRowId(row))) sum += printLabelIntValue(row.value("items_count", Json()));
    }
    if (sum != 0) return sum;
    if (state.activeListId) {
        const Json* active = labelListById(state.labelLists, *state.activeListId);
        if (active && labelHasValue(*active, "items_count")) return printLabelIntValue((*active)["items_count"]);
    }
    return static_cast<long long>(state.listItems.size());
}

std::vector<std::string> labelListIdsToDelete(const PrintLabelsState& state) {
    return distinctTrimmed(state.selectedListIds);
}

void removeLabelLists(PrintLabelsState& state, const std::vector<std::string>& ids) {
    std::erase_if(state.labelLists, [&](const Json& row) { return containsListId(ids, labelRowId(row)); });
    for (const std::string& id : ids) eraseListId(state.selectedListIds, id);
    if (state.activeListId && containsListId(ids, *state.activeListId)) {
        state.activeListId = firstListIdOrNone(state.selectedListIds);
        state.listItems = {previewSampleForMode(state.previewSamples, state.previewMode)};
    }
}

void replaceLabelList(PrintLabelsState& state, const Json& updated) {
    const std::string id = labelRowId(updated);
    for (Json& row : state.labelLists) {
        if (labelRowId(row) == id) row = updated;
    }
}

std::optional<std::string> labelListNameById(const PrintLabelsState& state, const std::string& id) {
    const Json* row = labelListById(state.labelLists, id);
    if (!row) return std::nullopt;
    std::string name = trim(labelTextAt(*row, "name"));
    if (name.empty()) return std::nullopt;
    return name;
}

std::optional<std::string> selectedLabelListName(const PrintLabelsState& state) {
    const std::vector<std::string> ids = validSelectedListIds(state);
    if (ids.size() == 1) return labelListNameById(state, ids.front());
    if (!state.activeListId) return std::nullopt;
    return labelListNameById(state, *state.activeListId);
}

std::string selectedOutputListName(const PrintLabelsState& state) {
    const std::vector<std::string> ids = validSelectedListIds(state);
    if (ids.empty()) return selectedLabelListName(state).value_or("print-label-preview-sample");
    std::vector<std::string> names;
    for (const std::string& id : ids) {
        if (auto name = labelListNameById(state, id)) names.push_back(*name);
    }
    if (names.size() == 1) return names[0];
    if (names.size() == 2) return names[0] + "-" + names[1];
    if (names.size() > 2) return names[0] + "-and-" + std::to_string(names.size() - 1) + "-more";
    return ids.size() == 1 ? "print-label-list-" + ids[0] : "selected-label-lists";
}

std::string outputPdfFileName(const PrintLabelsState& state) {
    return printLabelPdfFileName(selectedOutputListName(state));
}

const Json* defaultPrinterProfile(const std::vector<Json>& profiles) {
    for (const Json& profile : profiles) {
        const bool isDefault = profile.contains("is_default") && profile["is_default"].is_boolean() &&
                               profile["is_default"].get<bool>();
        if (isDefault && labelTextAt(profile, "status") != "archived") return &profile;
    }
    return nullptr;
}

bool shouldStoreDefaultOutput(const Json& settings, const std::string& output) {
    if (output != "pdf" && output != "print") return false;
    return labelTextAt(settings, "default_output") != output;
}

std::vector<SystemPrinter> sortedSystemPrinters(std::vector<SystemPrinter> printers) {
    std::erase_if(printers, [](const SystemPrinter& printer) { return !printer.available; });
    std::stable_sort(printers.begin(), printers.end(), [](const SystemPrinter& a, const SystemPrinter& b) {
        if (a.isDefault != b.isDefault) return a.isDefault;
        return toLowerUnicode(a.name) < toLowerUnicode(b.name);
    });
    return printers;
}

std::optional<SystemPrinter> reconcileSelectedPrinter(const std::optional<SystemPrinter>& selected,
                                                      const std::vector<SystemPrinter>& listed) {
    if (!selected) {
        if (listed.empty()) return std::nullopt;
        for (const SystemPrinter& printer : listed) {
            if (printer.isDefault) return printer;
        }
        return listed.front();
    }
    for (const SystemPrinter& printer : listed) {
        if (printer.id == selected->id) return printer;
    }
    return selected;
}

}  // namespace shelvora::print_labels
