#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QStandardItemModel;

namespace shelvora {

class StickyDataTableViewport;
struct MigrationRemapTexts;

// The rounded label of a finding's review status, toned by what the status allows: neutral for
// "equal", the primary tone for correctable ones, tertiary for "applied", the error tone for
// those that cannot be corrected.
class MigrationRemapStatusBadge : public QLabel {
    Q_OBJECT
public:
    explicit MigrationRemapStatusBadge(const std::string& status, QWidget* parent = nullptr);
};

// The findings of a remap as a table: record, field, source, current and proposed value and the
// review status, with a tick per correctable row and a heading box for the rows shown. Without a
// selection it is read-only (the preview). It keeps its model while the rows stay the same, so
// ticking a row only updates the boxes.
class MigrationRemapValuesTable : public QWidget {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Selection {
        std::set<std::string> selected;
        std::set<std::string> excluded;
        bool allMatching = false;
        std::function<void(const Json& row, bool selected)> select;
        std::function<void(const std::vector<Json>& rows, bool selected)> selectVisible;
    };

    MigrationRemapValuesTable(std::optional<Selection> selection, QWidget* parent = nullptr);

    // New rows or a new selection; the model is rebuilt only when the rows differ.
    void setRows(const std::vector<Json>& rows, std::optional<Selection> selection, bool busy);

    // How a finding's value reads: "—" when absent, a source reference for lists and legacy
    // references, else its display text or the text of its value.
    static QString display(const Json& value, const MigrationRemapTexts& texts);
    static bool isSelectable(const Json& row);

    const std::vector<Json>& rows() const { return _rows; }
    bool isTicked(const Json& row) const;
    // The heading box: ticked when every selectable row is, mixed when some are.
    Qt::CheckState headingState() const;
    bool headingEnabled() const;
    // What a press of the heading box does.
    void pressHeading();
    StickyDataTableViewport* viewport() const { return _table; }
    QStandardItemModel* model() const { return _model; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuildModel();
    void refreshTicks();
    void refreshHeadings();

    std::vector<Json> _rows;
    std::optional<Selection> _selection;
    bool _busy = false;
    bool _refreshing = false;
    QStandardItemModel* _model = nullptr;
    StickyDataTableViewport* _table = nullptr;
};

}  // namespace shelvora
