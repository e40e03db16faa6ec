#include "features/circulation_manager/domain/circulation_records_state.h"

#include <algorithm>

#include "core/models/model_value_readers.h"
#include "core/utils/text.h"
#include "features/circulation_manager/domain/circulation_row_text.h"

namespace shelvora::circulation_records {

namespace {

std::optional<std::string> recordsSentFilter(const std::string& value) {
    if (value == "all") return std::nullopt;
    return value;
}

}  // namespace

void RecordsQuery::changePageSize(int size) {
    pageSize = size;
    page = 0;
}

void RecordsQuery::changeView(const std::string& next) {
    view = next;
    statusFilter = "all";
    page = 0;
}

long long recordsPageCount(long long total, int pageSize) {
    if (pageSize <= 0) return 1;
    const long long pages = (std::max(total, 0LL) + pageSize - 1) / pageSize;
    return std::clamp(pages, 1LL, 999999LL);
}

RecordsRequest recordsRequest(const RecordsQuery& query, const std::string& libraryId) {
    RecordsRequest request;
    request.history = query.view == "history";
    request.libraryId = libraryId;
    request.search = trim(query.search);
    request.status = recordsSentFilter(query.statusFilter);
    request.limit = query.pageSize;
    request.offset = std::max(query.page, 0) * query.pageSize;
    if (!request.history) {
        request.view = query.view;
        request.searchField = query.searchField;
        request.searchMatch = query.matchMode;
        request.smartList = query.smartList;
        request.materialType = recordsSentFilter(query.materialTypeFilter);
    }
    return request;
}

RecordsPage readRecordsAnswer(const Json& answer) {
    RecordsPage page;
    if (!answer.is_object()) return page;
    const auto items = answer.find("items");
    if (items != answer.end() && items->is_array()) {
        for (const Json& item : *items) {
            if (item.is_object()) page.rows.push_back(item);
        }
    }
    page.total = model_values::readWholeNumber(answer, "total", 0);
    return page;
}

std::string recordsFilterLabel(const std::string& value) {
    std::vector<std::string> pieces;
    std::string piece;
    const auto flush = [&] {
        if (piece.empty()) return;
        std::string word = toLowerAscii(piece);
        word[0] = static_cast<char>(toUpperAscii(std::string_view(&word[0], 1))[0]);
        pieces.push_back(std::move(word));
        piece.clear();
    };
    for (const char c : value) {
        if (c == '_' || c == '-' || isAsciiSpace(c)) {
            flush();
        } else {
            piece.push_back(c);
        }
    }
    flush();
    return join(pieces, " ");
}

std::vector<FilterChoice> recordsFilterChoices(std::vector<FilterChoice> builtIns, const std::vector<Json>& rows,
                                               const char* key, bool lowerCase) {
    for (const Json& row : rows) {
        std::string value = circulationRowText(row, key);
        if (lowerCase) value = toLowerAscii(value);
        if (value.empty() || value == "all") continue;
        const bool known = std::any_of(builtIns.begin(), builtIns.end(),
                                       [&value](const FilterChoice& choice) { return choice.value == value; });
        if (!known) builtIns.push_back({value, recordsFilterLabel(value)});
    }
    std::stable_sort(builtIns.begin(), builtIns.end(),
                     [](const FilterChoice& a, const FilterChoice& b) { return a.label < b.label; });
    return builtIns;
}

std::string recordRowId(const Json& row) { return circulationRowText(row, "id"); }

std::uint64_t RecordsLoadState::begin() {
    _running = ++_latest;
    return _latest;
}

bool RecordsLoadState::finish(std::uint64_t load, RecordsPage page, long long milliseconds) {
    if (load != _latest) return false;
    _running = 0;
    _rows = std::move(page.rows);
    _total = page.total;
    _milliseconds = milliseconds;
    _selected.clear();
    return true;
}

bool RecordsLoadState::fail(std::uint64_t load) {
    if (load != _latest) return false;
    _running = 0;
    return true;
}

bool RecordsLoadState::isSelected(const std::string& id) const {
    return std::find(_selected.begin(), _selected.end(), id) != _selected.end();
}

void RecordsLoadState::setSelected(const std::string& id, bool on) {
    if (id.empty()) return;
    const auto found = std::find(_selected.begin(), _selected.end(), id);
    if (on && found == _selected.end()) _selected.push_back(id);
    if (!on && found != _selected.end()) _selected.erase(found);
}

void RecordsLoadState::selectAllRows(bool on) {
    _selected.clear();
    if (!on) return;
    for (const Json& row : _rows) setSelected(recordRowId(row), true);
}

bool RecordsLoadState::allRowsSelected() const {
    if (_rows.empty()) return false;
    return std::all_of(_rows.begin(), _rows.end(), [this](const Json& row) { return isSelected(recordRowId(row)); });
}

void RecordsLoadState::removeSelected(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) setSelected(id, false);
}

std::vector<Json> RecordsLoadState::selectedRows() const {
    std::vector<Json> rows;
    for (const Json& row : _rows) {
        if (isSelected(recordRowId(row))) rows.push_back(row);
    }
    return rows;
}

}  // namespace shelvora::circulation_records
