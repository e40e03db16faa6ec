#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "core/domain/collection/collection_material_type_preset.h"
#include "features/collection_manager/domain/collection_table_columns.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {

// The rows of the collections table as a model: column 0 is the selection check box, then the
// ordered columns. Rows are painted by the view only when visible.
class CollectionsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCheckColumnWidth = 58;
    static constexpr int kRowHeight = 104;
    // The column key of a cell (for the view's clicks).
    static constexpr int kColumnKeyRole = Qt::UserRole + 1;

    struct Contents {
        std::vector<SessionCollectionRow> rows;
        std::vector<CollectionTableColumn> columns;  // display order
        std::vector<CollectionMaterialTypePreset> materialTypes;
        std::set<std::string> selectedIds;
        bool selectionLocked = false;
        // The revision of the rows; with the same revision and columns only the selection and the
        // highlighting are redrawn.
        std::uint64_t rowsRevision = 0;
        // The page's search text, trimmed: its matches are highlighted in the cells.
        std::string searchText;
    };

    explicit CollectionsTableModel(QObject* parent = nullptr);

    void setContents(Contents contents);
    const Contents& contents() const { return _contents; }
    const CollectionTableColumn* columnAt(int section) const;
    bool allSelected() const;
    // The text a cell shows (empty for the cover, check box and menu cells).
    QString cellText(const SessionCollectionRow& row, const CollectionTableColumn& column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // How a column's heading and cells stand: centred or at the leading edge, centred vertically.
    static QVariant columnAlignment(const CollectionTableColumn& column);

private:
    Contents _contents;
};

// The name of a row's material type among the offered types, else its stored name or key. A
// built-in type is named in the language of `localizations`; a type the library made keeps its name.
std::string collectionRowMaterialTypeLabel(const std::string& typeKey, const std::string& typeName,
                                           const std::vector<CollectionMaterialTypePreset>& types,
                                           const AppLocalizations& localizations);

// The ISBN lines of a row ("ISBN-10 ...", "ISBN-13 ..."), else its identifier summary.
std::vector<std::string> collectionIdentifierLines(const SessionCollectionRow& row);

}  // namespace shelvora
