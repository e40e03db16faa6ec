#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace shelvora {

class DestructiveBatchActionButton;
class FlowLayout;

// The bar over the periodicals list while titles are ticked: the count, select all matching,
// and the batch actions. Actions the user may not run are hidden; all but the count are disabled
// while a batch action or a select-all runs.
class PeriodicalsBatchBar : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> selectAll;
        std::function<void()> createLabelList;  // none: hidden
        std::function<void()> transferCopies;   // none: hidden
        std::function<void()> batchUpdate;      // none: hidden
        std::function<void()> archiveIssues;    // none: hidden
        std::function<void()> exportRows;
        std::function<void()> deleteSelected;  // none: hidden
        std::function<void()> clear;
    };

    explicit PeriodicalsBatchBar(Actions actions, QWidget* parent = nullptr);

    // totalCount: the list's total, else the loaded rows.
    void setState(long long selectedCount, long long totalCount, bool busy, bool selectingAll);
    void retranslate();

    QLabel* countPill() const { return _count; }
    QPushButton* selectAllButton() const { return _selectAll; }
    QPushButton* labelListButton() const { return _labels; }
    QPushButton* transferButton() const { return _transfer; }
    QPushButton* updateButton() const { return _update; }
    QPushButton* archiveButton() const { return _archive; }
    QPushButton* exportButton() const { return _export; }
    DestructiveBatchActionButton* deleteButton() const { return _delete; }
    QPushButton* clearButton() const { return _clear; }

private:
    QPushButton* addButton(const std::function<void()>& action);

    Actions _actions;
    FlowLayout* _flow;
    QLabel* _count;
    QPushButton* _selectAll;
    QPushButton* _labels;
    QPushButton* _transfer;
    QPushButton* _update;
    QPushButton* _archive;
    QPushButton* _export;
    DestructiveBatchActionButton* _delete = nullptr;
    QPushButton* _clear;
    long long _selected = 0;
    long long _total = 0;
    bool _busy = false;
    bool _selectingAll = false;
};

}  // namespace shelvora
