#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

#include "core/widgets/ui_timer.h"

namespace shelvora {

// The cells of the read-only copy table: "#n" and a tick box per shown copy, then the cell texts.
// A cell whose column carries a copy tooltip and whose text is set offers a clipboard action; the
// cell last copied reads as copied for 2.5 seconds.
class CopyInformationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The action's tooltip ("Copy: <field>"); empty on cells without one.
    static constexpr int kCopyTooltipRole = Qt::UserRole + 41;
    // True while the cell's value was just copied.
    static constexpr int kCopiedRole = Qt::UserRole + 42;

    struct Line {
        std::size_t rowIndex = 0;  // in the dialog's full list
        std::vector<QString> texts;  // one per value column
        bool ticked = false;
    };

    struct Entries {
        QStringList headings;  // the first for the number column
        std::vector<QString> copyTooltips;  // one per value column, empty where nothing is copied
        QString notSet;  // the text of an empty value: never copied
        QString copiedText;  // read out while a cell shows as copied
        QString tickName;  // "Copy #": with the row's number, the name its tick box is read out by
        bool selectionEnabled = false;
        std::vector<Line> lines;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setEntries(Entries entries);
    const Entries& entries() const { return _entries; }
    bool hasCopyAction(const QModelIndex& index) const;
    // Shows `index` as copied for 2.5 seconds (a later copy moves the mark).
    void markCopied(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A row's tick box changed: its index in the full list.
    std::function<void(std::size_t rowIndex, bool ticked)> onTicked;

private:
    void clearCopied();

    Entries _entries;
    int _copiedLine = -1;
    int _copiedColumn = -1;
    UiTimer _copiedFeedback;
};

}  // namespace shelvora
