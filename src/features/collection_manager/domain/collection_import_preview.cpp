#include "features/collection_manager/domain/collection_import_preview.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "features/collection_manager/domain/collection_import_columns.h"
#include "features/collection_manager/domain/collection_import_copies.h"
#include "features/collection_manager/domain/collection_import_preview_index.h"
#include "features/collection_manager/domain/collection_import_rules.h"

namespace shelvora {
namespace {

using Json = nlohmann::ordered_json;

char asciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `text` holds `query` (lower case) in any ASCII case, without a lowered copy: a keystroke
// reads every held row.
bool containsLower(std::string_view text, std::string_view query) {
    if (text.size() < query.size()) return false;
    return std::search(text.begin(), text.end(), query.begin(), query.end(),
                       [](char c, char wanted) { return asciiLowerChar(c) == wanted; }) != text.end();
}

bool rowMatches(const CollectionImportPreviewRow& row, const std::string& query) {
    char number[24];
    const auto written = std::to_chars(number, number + sizeof number, row.rowNumber);
    if (std::string_view(number, static_cast<std::size_t>(written.ptr - number)).find(query) != std::string_view::npos) {
        return true;
    }
    for (const std::string* text : {&row.title, &row.isbn, &row.libraryText, &row.coverName, &row.digitalFileName}) {
        if (containsLower(*text, query)) return true;
    }
    for (const auto* messages : {&row.errors, &row.warnings}) {
        for (const auto& message : *messages) {
            if (containsLower(message, query)) return true;
        }
    }
    return false;
}

// The state bits a filter reads and the value they must have.
struct StateFilter {
    std::uint8_t mask = 0;
    std::uint8_t wanted = 0;

    explicit StateFilter(const std::string& filter) {
        if (filter == "errors") {
            mask = wanted = kCollectionImportRowErrors;
        } else if (filter == "warnings") {
            mask = kCollectionImportRowErrors | kCollectionImportRowWarnings;
            wanted = kCollectionImportRowWarnings;
        } else if (filter == "ready") {
            mask = wanted = kCollectionImportRowValid;
        }
    }
    bool keeps(std::uint8_t state) const { return (state & mask) == wanted; }
};

// Leading white space and control characters do not hide a formula from a spreadsheet.
bool startsFormula(std::string_view cell) {
    std::size_t i = 0;
    while (i < cell.size() && static_cast<unsigned char>(cell[i]) <= 0x20) ++i;
    if (i >= cell.size()) return false;
    if (std::string_view("=+-@").find(cell[i]) == std::string_view::npos) return false;
    // A lone "-" (an empty-field mark) starts nothing.
    return !(cell[i] == '-' && cell.size() == 1);
}

std::string csvCell(std::string_view text, bool guardFormulas) {
    std::string cell(text);
    if (guardFormulas && startsFormula(cell)) cell.insert(cell.begin(), '\'');
    if (cell.find_first_of("\",\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (const char c : cell) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) text += separator;
        text += parts[i];
    }
    return text;
}

}  // namespace

bool collectionImportRowReady(const CollectionImportPreviewRow& row) { return row.valid() && row.warnings.empty(); }

bool collectionImportRowHasIssues(const CollectionImportPreviewRow& row) {
    return !row.errors.empty() || !row.warnings.empty();
}

bool collectionImportRowHasFileConflict(const CollectionImportPreviewRow& row) {
    return std::any_of(row.issues.begin(), row.issues.end(),
                       [](const CollectionImportIssue& issue) { return issue.code == "file_accession_conflict"; });
}

std::uint8_t collectionImportRowState(const CollectionImportPreviewRow& row) {
    std::uint8_t state = 0;
    if (!row.errors.empty()) state |= kCollectionImportRowErrors;
    if (!row.warnings.empty()) state |= kCollectionImportRowWarnings;
    if (row.valid()) state |= kCollectionImportRowValid;
    return state;
}

CollectionImportRowStates collectionImportRowStates(const std::vector<CollectionImportPreviewRow>& rows) {
    CollectionImportRowStates states;
    states.reserve(rows.size());
    for (const auto& row : rows) states.push_back(collectionImportRowState(row));
    return states;
}

CollectionImportPreviewCounts collectionImportPreviewCounts(const std::vector<CollectionImportPreviewRow>& rows) {
    return collectionImportPreviewCounts(collectionImportRowStates(rows));
}

CollectionImportPreviewCounts collectionImportPreviewCounts(const CollectionImportRowStates& states) {
    CollectionImportPreviewCounts counts;
    counts.rows = states.size();
    bool allReady = !states.empty();
    for (const std::uint8_t state : states) {
        const bool valid = (state & kCollectionImportRowValid) != 0;
        const bool issues = (state & (kCollectionImportRowErrors | kCollectionImportRowWarnings)) != 0;
        if (valid) ++counts.valid;
        if (issues) ++counts.issues;
        if (!valid || (state & kCollectionImportRowWarnings) != 0) allReady = false;
    }
    counts.allReady = allReady;
    return counts;
}

CollectionImportPreviewPage collectionImportPreviewPage(const std::vector<CollectionImportPreviewRow>& rows,
                                                        const std::string& filter, const std::string& query, int page) {
    return collectionImportPreviewPage(rows, collectionImportRowStates(rows), filter, query, page);
}

CollectionImportPreviewPage collectionImportPreviewPage(const std::vector<CollectionImportPreviewRow>& rows,
                                                        const CollectionImportRowStates& states,
                                                        const std::string& filter, const std::string& query, int page) {
    const std::string needle = toLowerAscii(trim(query));
    CollectionImportPreviewPage result;
    const StateFilter kept(filter);
    std::vector<std::size_t> filtered;
    filtered.reserve(states.size());
    for (std::size_t i = 0; i < states.size() && i < rows.size(); ++i) {
        if (!kept.keeps(states[i])) continue;
        if (!needle.empty() && !rowMatches(rows[i], needle)) continue;
        filtered.push_back(i);
    }
    result.filteredRows = filtered.size();
    const std::size_t size = kCollectionImportPageSize;
    result.pageCount = std::max<int>(1, static_cast<int>((filtered.size() + size - 1) / size));
    result.shownPage = std::clamp(page, 0, result.pageCount - 1);
    for (std::size_t position = 0; position < filtered.size(); ++position) {
        if ((states[filtered[position]] & kCollectionImportRowErrors) != 0) {
            result.errorPages.insert(static_cast<int>(position / size));
        }
    }
    result.errorPageCount = filter == "errors" ? result.pageCount : static_cast<int>(result.errorPages.size());
    const std::size_t from = static_cast<std::size_t>(result.shownPage) * size;
    for (std::size_t i = from; i < filtered.size() && i < from + size; ++i) result.rows.push_back(filtered[i]);
    return result;
}

bool collectionImportShowsIssn(const std::string& materialTypeKey) {
    const std::string key = toLowerAscii(trim(materialTypeKey));
    return key == "journal" || key == "magazine" || key == "newspaper" || key == "periodical";
}

std::string collectionImportToCsv(const std::vector<std::vector<std::string>>& rows, bool guardFormulas) {
    std::string text;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        if (row > 0) text += "\r\n";
        for (std::size_t column = 0; column < rows[row].size(); ++column) {
            if (column > 0) text += ',';
            text += csvCell(rows[row][column], guardFormulas);
        }
    }
    return text;
}

std::vector<std::vector<std::string>> collectionImportIssuesTable(const std::vector<CollectionImportPreviewRow>& rows,
                                                                  bool issnColumn) {
    std::vector<std::vector<std::string>> table{
        {"Row", "Title", issnColumn ? "ISSN" : "ISBN", "Cover", "Digital File", "Issues"}};
    for (const auto& row : rows) {
        if (!collectionImportRowHasIssues(row)) continue;
        std::vector<std::string> messages = row.errors;
        messages.insert(messages.end(), row.warnings.begin(), row.warnings.end());
        table.push_back({std::to_string(row.rowNumber), row.title, issnColumn ? row.issn : row.isbn, row.coverName,
                         row.digitalFileName, joined(messages, " | ")});
    }
    return table;
}

std::string collectionImportTemplateFileName(const std::string& materialTypeKey) {
    return "collection-import-" + materialTypeKey + "-template.csv";
}

std::string collectionImportIssuesFileName(const std::string& isoDate) {
    return "collection-import-issues-" + isoDate + ".csv";
}

Json collectionImportPreviewRowsSummary(const std::vector<CollectionImportPreviewRow>& rows) {
    std::vector<CollectionImportPlannedRow> planned;
    planned.reserve(rows.size());
    for (const auto& row : rows) planned.push_back({row.valid(), row.plan.get()});
    return collectionImportPreviewSummary(planned);
}

std::string collectionImportSourceValue(const Json& sourceRow, const std::string& key) {
    if (!sourceRow.is_object()) return "";
    const std::string wanted = normalizeCollectionImportColumn(key);
    std::string value;
    for (const auto& [header, cell] : sourceRow.items()) {
        if (normalizeCollectionImportColumn(header) == wanted) value = collectionImportCellText(cell);
    }
    return trim(value);
}

std::vector<std::size_t> collectionImportFixTouchedRows(const std::vector<CollectionImportPreviewRow>& rows,
                                                        const CollectionImportPreviewRow& current,
                                                        const CollectionImportFix& fix) {
    const std::string key = fix.key.value_or("");
    std::optional<CollectionImportIssueFixSignature> signature;
    if (fix.key && fix.issueCode) {
        std::vector<std::string> values;
        for (const auto& issue : current.issues) {
            if (issue.field == key) values.push_back(issue.value);
        }
        const std::string currentValue = collectionImportSourceValue(current.sourceRow.json(), key);
        signature = collectionImportIssueFixSignature(*fix.issueCode, key, collectionImportMatchValue(currentValue, values));
    }
    std::vector<std::size_t> touched;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        bool touch = row.rowNumber == current.rowNumber || (fix.applyColumn && fix.key);
        if (!touch && fix.applySimilar && signature) {
            const std::string own = collectionImportSourceValue(row.sourceRow.json(), key);
            touch = std::any_of(row.issues.begin(), row.issues.end(), [&](const CollectionImportIssue& issue) {
                return collectionImportIssueFixMatches(
                    *signature, collectionImportIssueFixSignature(issue.code, issue.field,
                                                                  collectionImportMatchValue(own, {issue.value})));
            });
        }
        if (!touch && fix.ignoreAllImageWarnings) {
            touch = std::any_of(row.issues.begin(), row.issues.end(), [&](const CollectionImportIssue& issue) {
                return issue.ignorable && (issue.fixType == "cover" || issue.fixType == "digital") &&
                       fix.fixType && issue.fixType == *fix.fixType;
            });
        }
        if (touch) touched.push_back(i);
    }
    return touched;
}

CollectionImportFixResult applyCollectionImportFix(const std::vector<CollectionImportPreviewRow>& rows,
                                                   const CollectionImportPreviewRow& current,
                                                   const CollectionImportFix& fix,
                                                   const CollectionImportValidator& validator,
                                                   const std::function<void(const CollectionImportProgress&)>& onProgress,
                                                   std::shared_ptr<CollectionImportPreviewIndex> index) {
    const std::vector<std::size_t> touched = collectionImportFixTouchedRows(rows, current, fix);
    const long long total = static_cast<long long>(touched.size());
    if (onProgress) onProgress(CollectionImportProgress::start(total, "fixing"));
    const std::string detail = "field=" + fix.key.value_or("") + ";rows=" + std::to_string(touched.size());
    if (fix.applySimilar) SupportLogger::action("CollectionImport", "fixSimilarRowsStart", detail);
    CollectionImportFixResult result;
    result.touched = touched.size();
    if (!index) index = std::make_shared<CollectionImportPreviewIndex>(rows);
    const CollectionImportAttachmentNeeds attachments = index->attachments.needs();
    std::vector<CollectionImportPreviewRow> rebuilt = validator.rebuiltPreviewRows(
        rows, touched, fix.columnUpdates, kCollectionImportFixGroup,
        [&](std::size_t done) {
            if (!onProgress) return;
            CollectionImportProgress progress = CollectionImportProgress::start(total, "fixing");
            progress.processed = static_cast<long long>(done);
            onProgress(progress);
        },
        &attachments);

    std::map<std::size_t, CollectionImportPreviewRow> changed;
    std::vector<int> keys;
    for (std::size_t i = 0; i < touched.size(); ++i) {
        index->conflicts.set(touched[i], &rebuilt[i].accessions, keys);
        index->attachments.set(touched[i], rebuilt[i].sourceRow.json());
        changed.emplace(touched[i], std::move(rebuilt[i]));
    }
    // Rebuilt rows name no file conflict yet; they and the rows they shared or now share an
    // accession with are checked again.
    for (auto& [position, row] : changed) validator.replaceFileConflicts(row, index->conflicts.conflictsOf(position));
    for (const auto position : index->conflicts.rowsGiving(std::move(keys))) {
        if (changed.contains(position)) continue;
        const auto conflicts = index->conflicts.conflictsOf(position);
        if (conflicts.empty() && !collectionImportRowHasFileConflict(rows[position])) continue;
        CollectionImportPreviewRow row = rows[position];
        if (validator.replaceFileConflicts(row, conflicts)) changed.emplace(position, std::move(row));
    }
    for (const auto& [position, row] : changed) index->plans.set(position, {row.valid(), row.plan.get()});
    result.summary = index->plans.summary();
    if (fix.applySimilar) SupportLogger::action("CollectionImport", "fixSimilarRowsSuccess", detail);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].rowNumber != current.rowNumber) continue;
        const auto found = changed.find(i);
        result.row = found == changed.end() ? rows[i] : found->second;
        break;
    }
    result.index = std::move(index);
    result.changedRows.reserve(changed.size());
    for (auto& [position, row] : changed) result.changedRows.emplace_back(position, std::move(row));
    return result;
}

std::vector<CollectionImportPreviewRow> CollectionImportFixResult::applyTo(std::vector<CollectionImportPreviewRow>& rows) && {
    std::vector<CollectionImportPreviewRow> replaced;
    replaced.reserve(changedRows.size());
    for (auto& [position, row] : changedRows) {
        if (position >= rows.size()) continue;
        std::swap(rows[position], row);
        replaced.push_back(std::move(row));
    }
    changedRows.clear();
    return replaced;
}

}  // namespace shelvora
