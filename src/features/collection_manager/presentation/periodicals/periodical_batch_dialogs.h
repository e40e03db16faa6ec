#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/data/collection_repository_results.h"
#include "features/collection_manager/presentation/periodicals/periodical_dialog_frame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace shelvora {

// "Batch update": a status and a lending restriction for every copy of the selected titles, each
// "Do not change" at first; the updates hold the chosen ones only.
class PeriodicalBatchUpdateDialog : public PeriodicalDialogFrame {
    Q_OBJECT
public:
    explicit PeriodicalBatchUpdateDialog(QWidget* parent = nullptr);
    nlohmann::ordered_json updates() const;
    QComboBox* statusSelect() const { return _status; }
    QComboBox* restrictionSelect() const { return _restriction; }
    QPushButton* updateButton() const { return _update; }

private:
    QComboBox* _status;
    QComboBox* _restriction;
    QPushButton* _update;
};

// "Transfer copies": the library the copies of the selected titles move to, the first at first.
class PeriodicalBatchTransferDialog : public PeriodicalDialogFrame {
    Q_OBJECT
public:
    explicit PeriodicalBatchTransferDialog(const std::vector<Library>& libraries, QWidget* parent = nullptr);
    std::string libraryId() const;
    QComboBox* librarySelect() const { return _library; }
    QPushButton* transferButton() const { return _transfer; }

private:
    QComboBox* _library;
    QPushButton* _transfer;
};

// What the progress panel shows of a running delete.
struct PeriodicalBatchDeleteProgress {
    long long total = 0;
    long long processed = 0;
    long long deleted = 0;
    long long copiesDeleted = 0;
    long long skipped = 0;
    long long notDeletableOrUnavailable = 0;
    long long elapsedMs = 0;
    bool stopped = false;

    PeriodicalBatchDeleteProgress stoppedCopy() const;
};

// The panel's lines: "Deleting p/t" with the time, then the counts or the stop notice, then the
// unavailable note when there is one. English in every language.
std::vector<std::string> periodicalBatchDeleteProgressLines(const PeriodicalBatchDeleteProgress& progress);

// "Delete selected periodicals": the typed number of selected titles, then the delete off the UI
// thread with its progress. It closes with the result when the delete ends; while it runs
// neither Cancel nor the close button nor Escape closes it, so the outcome is always reported.
class PeriodicalBatchDeleteDialog : public PeriodicalDialogFrame {
    Q_OBJECT
public:
    using Progress = std::function<void(const CollectionBatchDeleteResult&)>;
    using DeleteWork = std::function<CollectionBatchDeleteResult(const Progress& onProgress)>;

    PeriodicalBatchDeleteDialog(std::size_t selectedCount, DeleteWork work, QWidget* parent = nullptr);

    bool canDelete() const;
    void startDelete();
    bool deleting() const { return _deleting; }
    const std::optional<CollectionBatchDeleteResult>& result() const { return _result; }
    const std::optional<PeriodicalBatchDeleteProgress>& progress() const { return _progress; }

    QLineEdit* confirmationField() const { return _field; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* progressLabel() const { return _progressLabel; }
    QLabel* errorLabel() const { return _error; }

protected:
    void reject() override;

private:
    void showProgress(const PeriodicalBatchDeleteProgress& progress);
    void refreshButtons();

    std::size_t _count;
    std::string _confirmation;
    DeleteWork _work;
    bool _deleting = false;
    std::optional<CollectionBatchDeleteResult> _result;
    std::optional<PeriodicalBatchDeleteProgress> _progress;
    std::chrono::steady_clock::time_point _started;
    QLineEdit* _field;
    QLabel* _progressLabel;
    QProgressBar* _bar;
    QLabel* _error;
    QPushButton* _cancel;
    QPushButton* _delete;
};

}  // namespace shelvora
