#pragma once

#include <QWidget>

#include <functional>

#include "features/migration_remap/application/migration_remap_state.h"

class QLabel;
class QPushButton;

namespace shelvora {

class ButtonIconSpinner;
class DataPagination;

// Whether the selected corrections may be previewed and applied: nothing runs, something is
// selected and the run has been analysed. Enables "Save Remap" and the Enter shortcut.
bool migrationRemapCanApply(const MigrationRemapState& state);

// The bar under a review: the outcome of the last apply, the failure of the last operation or
// the selection so far, and "Save Remap".
class MigrationRemapReviewActionBar : public QWidget {
    Q_OBJECT
public:
    MigrationRemapReviewActionBar(std::function<void()> preview, QWidget* parent = nullptr);

    void setState(const MigrationRemapState& state);
    QLabel* statusLine() const { return _status; }
    QPushButton* saveButton() const { return _save; }

private:
    std::function<void()> _preview;
    QLabel* _mark = nullptr;
    QLabel* _status = nullptr;
    QPushButton* _save = nullptr;
    ButtonIconSpinner* _spinner = nullptr;
};

// The findings' pager: pages of 10, 25, 50 or 100, moved through the coordinator.
class MigrationRemapPagination : public QWidget {
    Q_OBJECT
public:
    MigrationRemapPagination(std::function<void(long long page)> goToPage, std::function<void(long long perPage)> resize,
                             QWidget* parent = nullptr);
    void setState(const MigrationRemapState& state);
    DataPagination* pager() const { return _pager; }

private:
    DataPagination* _pager = nullptr;
};

}  // namespace shelvora
