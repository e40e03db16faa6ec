#pragma once

#include <QWidget>

#include <string>

#include <nlohmann/json.hpp>

#include "features/circulation_manager/domain/circulation_records_state.h"

class QLabel;
class QLineEdit;
class QStandardItemModel;

namespace shelvora {

class CirculationDeskState;
class DataPagination;
class DeskSummaryTiles;
class StickyDataTableViewport;
template <typename T>
class AppSelectField;

// The circulation history: the nine summary tiles, then the events of the active library newest
// first, one page at a time, with a search and an event-type filter. Times are shown in the
// organization's zone. With the table focused, Home, End and the arrows scroll it sideways
// (mirrored right to left). Only the newest load is shown.
class CirculationHistoryView : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    // Times show in the organization's zone with the desk's date pattern and the given time pattern.
    CirculationHistoryView(CirculationDeskState& desk, std::string timezone, std::string timePattern = "H:i",
                           QWidget* parent = nullptr);

    void loadRows();
    void setSummary(const Json& summary, const std::string& currencySymbol);

    void search();
    void chooseEventType(const std::string& eventType);
    void changePage(int page);
    void changePageSize(int size);
    void showDetails(const Json& event);

    const circulation_records::RecordsQuery& query() const { return _query; }
    const circulation_records::RecordsLoadState& state() const { return _state; }
    QLineEdit* searchField() const { return _search; }
    StickyDataTableViewport* table() const { return _table; }
    QStandardItemModel* model() const { return _model; }
    DataPagination* pager() const { return _pager; }
    QLabel* countLabel() const { return _count; }
    // The details dialog's entries (label, value) of an event.
    std::vector<std::pair<QString, QString>> detailEntries(const Json& event) const;
    bool showDialogs = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void build();
    void retranslate();
    void refresh();
    QString eventLabel(const std::string& type) const;

    CirculationDeskState& _desk;
    std::string _timezone;
    std::string _timePattern;
    circulation_records::RecordsQuery _query;
    circulation_records::RecordsLoadState _state;
    DeskSummaryTiles* _tiles = nullptr;
    QLabel* _title = nullptr;
    QLabel* _note = nullptr;
    QLineEdit* _search = nullptr;
    AppSelectField<std::string>* _filter = nullptr;
    QLabel* _count = nullptr;
    QStandardItemModel* _model = nullptr;
    StickyDataTableViewport* _table = nullptr;
    QLabel* _empty = nullptr;
    DataPagination* _pager = nullptr;
};

}  // namespace shelvora
