#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;

namespace shelvora {

// The bar over the table while rows are selected: the selected count, "Select all <total> items"
// while fewer are selected, and the batch actions. Every button waits while a batch action or
// select-all runs.
class CollectionsBatchBar : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> selectAll;
        // None: no "Create label list" button.
        std::function<void()> labels;
        std::function<void()> transfer;
        std::function<void()> update;
        std::function<void()> covers;
        std::function<void()> remove;
        std::function<void()> clear;
    };

    explicit CollectionsBatchBar(Callbacks callbacks, QWidget* parent = nullptr);

    void showState(long long selected, long long total, bool busy, bool selectingAll);

    QLabel* countLabel() const { return _count; }
    QPushButton* selectAllButton() const { return _selectAll; }
    QPushButton* labelsButton() const { return _labels; }
    QPushButton* transferButton() const { return _transfer; }
    QPushButton* updateButton() const { return _update; }
    QPushButton* coversButton() const { return _covers; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* clearButton() const { return _clear; }

private:
    QLabel* _count;
    QPushButton* _selectAll;
    QPushButton* _labels;
    QPushButton* _transfer;
    QPushButton* _update;
    QPushButton* _covers;
    QPushButton* _delete;
    QPushButton* _clear;
};

}  // namespace shelvora
