#include "core/database/sqlite/modules/collection_items/holding_copy_scan.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/database/sqlite/modules/collection_items/copy_summary.h"
#include "core/database/sqlite/modules/collection_items/derived_row_support.h"

namespace shelvora::collection {

namespace {

// Open addressing over positions 0..n-1 of texts kept elsewhere: each text is hashed once, its
// hash kept beside its position, and no node is allocated per entry (a holding of 20,000 copies
// meets about 100,000 texts in one refresh).
class PositionTable {
public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // The position of a text of hash `hash` for which `same(position)` holds, else kNone.
    template <class Same>
    std::uint32_t find(std::size_t hash, Same same) const {
        if (_slots.empty()) return kNone;
        for (std::size_t at = hash & _mask;; at = (at + 1) & _mask) {
            const std::uint32_t position = _slots[at];
            if (position == kNone) return kNone;
            if (_hashes[position] == hash && same(position)) return position;
        }
    }

    // Adds the next position (the count so far) for a text of hash `hash`.
    void add(std::size_t hash) {
        if ((_hashes.size() + 1) * 2 > _slots.size()) grow();
        const auto position = static_cast<std::uint32_t>(_hashes.size());
        _hashes.push_back(hash);
        place(position);
    }

private:
    void place(std::uint32_t position) {
        std::size_t at = _hashes[position] & _mask;
        while (_slots[at] != kNone) at = (at + 1) & _mask;
        _slots[at] = position;
    }
    void grow() {
        _slots.assign(std::max<std::size_t>(64, _slots.size() * 2), kNone);
        _mask = _slots.size() - 1;
        for (std::uint32_t position = 0; position < _hashes.size(); ++position) place(position);
    }

    std::vector<std::uint32_t> _slots;
    std::vector<std::size_t> _hashes;
    std::size_t _mask = 0;
};

std::size_t hashText(std::string_view text) { return std::hash<std::string_view>{}(text); }

// Distinct texts in first-seen order, each stored once in the list.
class DistinctList {
public:
    explicit DistinctList(std::vector<std::string>& list) : _list(list) {}
    void add(std::string_view value) {
        // Neighbouring copies often repeat a value (a status, a shelf): that needs no hash.
        if (!_list.empty() && _list[_last] == value) return;
        const auto hash = hashText(value);
        const auto found = _table.find(hash, [&](std::uint32_t at) { return _list[at] == value; });
        if (found != PositionTable::kNone) {
            _last = found;
            return;
        }
        _last = _list.size();
        _list.emplace_back(value);
        _table.add(hash);
    }

private:
    std::vector<std::string>& _list;
    PositionTable _table;
    std::size_t _last = 0;
};

// A set of texts kept end to end in one buffer.
class TextSet {
public:
    void insert(std::string_view text) {
        const auto hash = hashText(text);
        if (find(text, hash) != PositionTable::kNone) return;
        _text.append(text);
        _ends.push_back(_text.size());
        _table.add(hash);
    }
    bool contains(std::string_view text) const { return find(text, hashText(text)) != PositionTable::kNone; }
    std::size_t size() const { return _ends.size(); }

private:
    std::uint32_t find(std::string_view text, std::size_t hash) const {
        return _table.find(hash, [&](std::uint32_t at) { return view(at) == text; });
    }
    std::string_view view(std::uint32_t at) const {
        const std::size_t begin = at == 0 ? 0 : _ends[at - 1];
        return std::string_view(_text).substr(begin, _ends[at] - begin);
    }

    std::string _text;
    std::vector<std::size_t> _ends;
    PositionTable _table;
};

// Column positions of the row pass below.
enum Column { Id, Accession, Barcode, QrCode, Rfid, Shelf, Status, Metadata, Word };

constexpr const char* kRowPassSql =
    "SELECT id, accession_number, barcode, qr_code, rfid_uid, shelf_location, status, copy_metadata_json, "
    "LOWER(TRIM(status, ' ' || char(9) || char(10) || char(11) || char(12) || char(13))) "
    "FROM copies WHERE library_catalog_id = ? AND deleted_at IS NULL ORDER BY rowid";

bool hasNonSpace(std::string_view text) { return text.find_first_not_of(' ') != std::string_view::npos; }

}  // namespace

HoldingCopyScan HoldingCopyScan::read(sqlite::Connection& executor, const std::string& libraryCatalogId) {
    HoldingCopyScan scan;
    DistinctList statuses(scan.statuses), statusTexts(scan.statusTexts), shelves(scan.shelfLocations),
        accessions(scan.accessionNumbers), barcodes(scan.barcodes), qrCodes(scan.qrCodes), rfids(scan.rfidUids),
        metadata(scan.metadataTexts);
    const auto& attention = attentionStatuses();
    // The copies named by a current identifier row, read first; the copies pass then counts each
    // live copy with an identifier column that is not among them (a copy's id is unique).
    TextSet identified;
    std::int64_t identifiedByColumn = 0;
    DistinctList values(scan.currentIdentifierValues);
    sqlite::Statement current =
        executor.prepare("SELECT copy_id, value, normalized_value FROM copy_identifiers WHERE library_catalog_id = ? "
                         "AND is_current = 1 AND removed_at IS NULL");
    current.bind({libraryCatalogId});
    while (current.step()) {
        if (!current.isNull(2) && !current.columnTextView(2).empty() && !current.isNull(0)) {
            identified.insert(current.columnTextView(0));
        }
        if (const auto value = current.columnTextView(1); !value.empty()) values.add(value);
    }

    // Column texts are read in place and copied only when a list meets a new value: a holding of
    // thousands of copies repeats most of its statuses, shelves and metadata.
    // Kept prepared while the caller's statement cache is open: a batch scans a holding per item.
    sqlite::Statement copies = executor.prepare(kRowPassSql);
    copies.bind({libraryCatalogId});
    while (copies.step()) {
        ++scan.total;
        const std::string_view word = copies.columnTextView(Word);
        if (word == "available") ++scan.available;
        if (word == "lost") ++scan.lost;
        if (word == "damaged") ++scan.damaged;
        if (word == "withdrawn") ++scan.withdrawn;
        if (std::find(attention.begin(), attention.end(), word) != attention.end()) ++scan.attention;

        bool hasIdentifier = false;
        const std::pair<int, DistinctList*> identifierColumns[] = {
            {Accession, &accessions}, {Barcode, &barcodes}, {QrCode, &qrCodes}, {Rfid, &rfids}};
        for (const auto& [column, list] : identifierColumns) {
            const std::string_view value = copies.columnTextView(column);
            hasIdentifier = hasIdentifier || hasNonSpace(value);
            if (!value.empty()) list->add(value);
        }
        if (hasIdentifier && !copies.isNull(Id) && !identified.contains(copies.columnTextView(Id))) {
            ++identifiedByColumn;
        }

        const std::string_view status = copies.columnTextView(Status);
        if (!status.empty()) statusTexts.add(status);
        statuses.add(status);
        if (const auto shelf = copies.columnTextView(Shelf); !shelf.empty()) shelves.add(shelf);
        if (const auto json = copies.columnTextView(Metadata); !json.empty()) metadata.add(json);
    }

    scan.identified = static_cast<std::int64_t>(identified.size()) + identifiedByColumn;
    // The restricted copies are counted from the stored flag's index, not from their metadata.
    scan.restricted = activeCopyRestrictedCount(executor, libraryCatalogId);
    return scan;
}

}  // namespace shelvora::collection
