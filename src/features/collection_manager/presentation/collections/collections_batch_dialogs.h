#pragma once

#include <QDialog>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/models/library.h"
#include "features/collection_manager/data/collection_repository_results.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace shelvora {

// "Batch update": a status and a lending restriction, each "Do not change" at first; the result
// holds the chosen ones only.
class CollectionBatchUpdateDialog : public QDialog {
    Q_OBJECT
public:
    explicit CollectionBatchUpdateDialog(QWidget* parent = nullptr);
    nlohmann::ordered_json updates() const;
    QComboBox* statusSelect() const { return _status; }
    QComboBox* restrictionSelect() const { return _restriction; }
    QPushButton* updateButton() const { return _update; }

private:
    QComboBox* _status;
    QComboBox* _restriction;
    QPushButton* _update;
};

// "Transfer copies": the receiving library, the first one chosen at first.
class CollectionBatchTransferDialog : public QDialog {
    Q_OBJECT
public:
    explicit CollectionBatchTransferDialog(const std::vector<Library>& libraries, QWidget* parent = nullptr);
    std::string libraryId() const;
    QComboBox* librarySelect() const { return _library; }
    QPushButton* transferButton() const { return _transfer; }

private:
    QComboBox* _library;
    QPushButton* _transfer;
};

// "Delete selected items": asks for the number of selected items, then runs the delete off the UI
// thread while its progress shows; closes with the result, or stays open with the error.
class CollectionBatchDeleteDialog : public QDialog {
    Q_OBJECT
public:
    using Progress = std::function<void(const CollectionBatchDeleteResult&)>;
    // Runs off the UI thread; reports the totals so far and answers the whole result.
    using DeleteWork = std::function<CollectionBatchDeleteResult(const Progress& onProgress)>;

    CollectionBatchDeleteDialog(std::size_t count, DeleteWork work, QWidget* parent = nullptr);

    bool canDelete() const;
    void startDelete();
    bool deleting() const { return _deleting; }
    const std::optional<CollectionBatchDeleteResult>& result() const { return _result; }

    QLabel* promptLabel() const { return _prompt; }
    QLineEdit* confirmationField() const { return _field; }
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* cancelButton() const { return _cancel; }
    QLabel* progressLabel() const { return _progress; }
    QLabel* errorLabel() const { return _error; }

protected:
    void reject() override;

private:
    void showProgress(const CollectionBatchDeleteResult& totals, bool partialFailure);
    void refreshButtons();

    std::size_t _count;
    DeleteWork _work;
    bool _deleting = false;
    std::optional<CollectionBatchDeleteResult> _result;
    CollectionBatchDeleteResult _lastTotals;
    std::chrono::steady_clock::time_point _started;
    QLabel* _prompt;
    QLineEdit* _field;
    QLabel* _progress;
    QProgressBar* _bar;
    QLabel* _error;
    QPushButton* _cancel;
    QPushButton* _delete;
};

}  // namespace shelvora
