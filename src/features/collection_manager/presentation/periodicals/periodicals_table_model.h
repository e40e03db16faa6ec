#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/utils/calendar_date.h"
#include "features/collection_manager/domain/session_collection_row.h"

namespace shelvora {

class PeriodicalCoverCache;
struct PeriodicalsPageTexts;

// The titles of the page as table cells, worked out only for the rows the view paints. Columns
// are the page's shown keys in order.
class PeriodicalsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The title cell shows the cover from `covers` (48 by 64), which outlives the model.
    explicit PeriodicalsTableModel(PeriodicalCoverCache* covers, QObject* parent = nullptr);

    void setContent(std::vector<SessionCollectionRow> rows, std::vector<std::string> columns, CalendarDate today,
                    const PeriodicalsPageTexts* texts, bool loading);
    // The ticked ids (the title cell carries the row's check box) and whether ticking is locked;
    // `onToggle` hears a tick or untick.
    void setSelection(std::set<std::string> selected, bool locked, std::function<void(const std::string&, bool)> onToggle);
    const std::vector<std::string>& columns() const { return _columns; }
    const std::vector<SessionCollectionRow>& rows() const { return _rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The text of one cell, as shown.
    QString cellText(const SessionCollectionRow& row, const std::string& key) const;
    QString headerText(const std::string& key) const;

    static constexpr int kCoverWidth = 48;
    static constexpr int kCoverHeight = 64;

private:
    PeriodicalCoverCache* _covers;
    std::vector<SessionCollectionRow> _rows;
    std::vector<std::string> _columns;
    CalendarDate _today;
    const PeriodicalsPageTexts* _texts = nullptr;
    bool _loading = false;
    std::set<std::string> _selected;
    bool _locked = false;
    std::function<void(const std::string&, bool)> _onToggle;
};

}  // namespace shelvora
