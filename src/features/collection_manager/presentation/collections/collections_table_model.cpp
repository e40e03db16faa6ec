#include "features/collection_manager/presentation/collections/collections_table_model.h"

#include <re2/re2.h>

#include "core/utils/text.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_viewport_rules.h"
#include "features/collection_manager/domain/entry_helpers.h"

namespace shelvora {

namespace {

std::string collectionsBasicText(const SessionCollectionRow& row, const char* key) {
    const auto& fields = row.dataFields;
    if (!fields.contains("basic") || !fields["basic"].is_object()) return {};
    const auto& basic = fields["basic"];
    if (!basic.contains(key) || !basic[key].is_string()) return {};
    return trim(basic[key].get<std::string>());
}

// The ISBN of the given length written in an identifier summary ("isbn13: 978...").
std::string collectionsIsbnInText(const std::string& text, const std::string& digits) {
    const re2::RE2 pattern("(?i)ISBN[- ]?" + re2::RE2::QuoteMeta(digits) + "\\s*[:#]?\\s*([0-9Xx][0-9Xx\\- ]{8,20})");
    std::string found;
    if (!re2::RE2::PartialMatch(text, pattern, &found)) return {};
    std::string value;
    for (const char c : found) {
        if (!isAsciiSpace(c)) value.push_back(c);
    }
    return value;
}

}  // namespace

std::string collectionRowMaterialTypeLabel(const std::string& typeKey, const std::string& typeName,
                                           const std::vector<CollectionMaterialTypePreset>& types,
                                           const AppLocalizations& localizations) {
    const std::string key = toLowerAscii(trim(typeKey));
    const std::string name = toLowerAscii(trim(typeName));
    for (const auto& type : types) {
        if ((!key.empty() && toLowerAscii(trim(type.key)) == key) || (!name.empty() && toLowerAscii(trim(type.name)) == name)) {
            return materialTypeNameLabel(localizations, type);
        }
    }
    const std::string fallback = trim(typeName).empty() ? trim(typeKey) : trim(typeName);
    for (const auto& type : builtInCollectionMaterialTypes()) {
        const std::string folded = toLowerAscii(fallback);
        if (!fallback.empty() && (toLowerAscii(type.key) == folded || toLowerAscii(type.name) == folded)) {
            return materialTypeNameLabel(localizations, type);
        }
    }
    return fallback;
}

std::vector<std::string> collectionIdentifierLines(const SessionCollectionRow& row) {
    auto first = [&](std::initializer_list<std::string> values) {
        for (const auto& value : values) {
            if (!trim(value).empty()) return trim(value);
        }
        return std::string();
    };
    const std::string isbn10 = first({row.isbn10, collectionsBasicText(row, "isbn10"), collectionsIsbnInText(row.identifiers, "10")});
    const std::string isbn13 = first({row.isbn13, collectionsBasicText(row, "isbn13"), collectionsIsbnInText(row.identifiers, "13")});
    std::vector<std::string> lines;
    if (!isbn10.empty()) lines.push_back("ISBN-10 " + isbn10);
    if (!isbn13.empty()) lines.push_back("ISBN-13 " + isbn13);
    if (lines.empty()) lines.push_back(isBlank(row.identifiers) ? "-" : trim(row.identifiers));
    return lines;
}

CollectionsTableModel::CollectionsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CollectionsTableModel::setContents(Contents contents) {
    auto keysOf = [](const std::vector<CollectionTableColumn>& columns) {
        std::vector<std::string> keys;
        for (const auto& column : columns) keys.push_back(column.key + '\x1f' + column.label);
        return keys;
    };
    // A change of the selection alone keeps the scroll position and redraws only the check boxes.
    if (contents.rowsRevision == _contents.rowsRevision && keysOf(contents.columns) == keysOf(_contents.columns) &&
        contents.rows.size() == _contents.rows.size() && contents.materialTypes.size() == _contents.materialTypes.size()) {
        _contents.selectedIds = std::move(contents.selectedIds);
        _contents.selectionLocked = contents.selectionLocked;
        const bool searchChanged = _contents.searchText != contents.searchText;
        _contents.searchText = std::move(contents.searchText);
        if (!_contents.rows.empty()) {
            emit dataChanged(index(0, 0), index(rowCount() - 1, searchChanged ? columnCount() - 1 : 0));
        }
        emit headerDataChanged(Qt::Horizontal, 0, 0);
        return;
    }
    beginResetModel();
    _contents = std::move(contents);
    endResetModel();
}

const CollectionTableColumn* CollectionsTableModel::columnAt(int section) const {
    if (section < 1 || section > static_cast<int>(_contents.columns.size())) return nullptr;
    return &_contents.columns[static_cast<std::size_t>(section - 1)];
}

bool CollectionsTableModel::allSelected() const {
    if (_contents.rows.empty()) return false;
    for (const auto& row : _contents.rows) {
        if (!_contents.selectedIds.count(row.id)) return false;
    }
    return true;
}

int CollectionsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_contents.rows.size());
}

int CollectionsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_contents.columns.size()) + 1;
}

QString CollectionsTableModel::cellText(const SessionCollectionRow& row, const CollectionTableColumn& column) const {
    if (column.isData()) {
        return QString::fromStdString(collectionDataFieldDisplay(collectionDataFieldValue(row, column), column.fieldType));
    }
    if (column.key == "title") return {};
    if (column.key == "type") {
        return QString::fromStdString(collectionRowMaterialTypeLabel(row.typeKey, row.type, _contents.materialTypes,
                                                                     LocalizationScope::current()));
    }
    if (column.key == "identifiers") {
        const auto lines = collectionIdentifierLines(row);
        return QString::fromStdString(join({lines.begin(), lines.begin() + std::min<std::size_t>(3, lines.size())}, "\n"));
    }
    if (column.key == "copies") return QString::number(row.copies);
    if (column.key == "actions") return {};
    return QStringLiteral("-");
}

QVariant CollectionsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& row = _contents.rows[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole) return _contents.selectedIds.count(row.id) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const CollectionTableColumn* column = columnAt(index.column());
    if (!column) return {};
    switch (role) {
        case Qt::DisplayRole: return cellText(row, *column);
        case Qt::ToolTipRole:
            if (column->key == "title") return QString::fromStdString(row.title);
            return cellText(row, *column);
        case Qt::TextAlignmentRole: return columnAlignment(*column);
        case kColumnKeyRole: return QString::fromStdString(column->key);
        default: return {};
    }
}

QVariant CollectionsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (section == 0) {
        if (role == Qt::DisplayRole) return allSelected() ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
        return {};
    }
    const CollectionTableColumn* column = columnAt(section);
    if (!column) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(column->label);
    if (role == kColumnKeyRole) return QString::fromStdString(column->key);
    // A heading stands where its cells do: centred over centred cells, else at the leading edge.
    if (role == Qt::TextAlignmentRole) return columnAlignment(*column);
    return {};
}

QVariant CollectionsTableModel::columnAlignment(const CollectionTableColumn& column) {
    const bool centre =
        column.key == "type" || column.key == "copies" || column.key == "actions" ||
        (column.isData() &&
         TableViewportRules::tableColumnTextAlign(column.fieldKey, column.fieldType ? std::optional<std::string_view>(*column.fieldType)
                                                                                    : std::nullopt) ==
             TableViewportRules::ColumnTextAlign::Center);
    return QVariant::fromValue(Qt::Alignment((centre ? Qt::AlignHCenter : Qt::AlignLeading) | Qt::AlignVCenter));
}

Qt::ItemFlags CollectionsTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // The row's box is ticked by a click anywhere in its cell (the table's clicked signal): a
    // checkable item would have the delegate take the press on the box itself, and the click
    // would then never reach the table.
    return Qt::ItemIsEnabled;
}

}  // namespace shelvora

#include "moc_collections_table_model.cpp"
