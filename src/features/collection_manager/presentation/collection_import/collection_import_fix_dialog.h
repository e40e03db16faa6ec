#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "features/collection_manager/domain/collection_import_preview.h"
#include "features/collection_manager/domain/collection_import_progress.h"
#include "features/collection_manager/domain/collection_import_validation.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class CollectionImportIssueCard;

struct CollectionImportFixDialogOptions {
    CollectionImportPreviewRow row;
    std::vector<Library> libraries;
    std::vector<std::string> coverImageNames;
    std::vector<std::string> digitalFileNames;
    bool supportsDigitalZip = false;
    // Applies a fix to the import's rows; `onProgress` only for a fix of several rows; `done`
    // gets the rebuilt row (none after a failure). Both are called on the UI thread.
    std::function<void(const CollectionImportPreviewRow& row, const CollectionImportFix& fix,
                       std::function<void(const CollectionImportProgress&)> onProgress,
                       std::function<void(std::optional<CollectionImportPreviewRow>)> done)>
        onApplyFix;
};

// The issues of one import row, one card each, with the controls that correct a value for this
// row, for every row with the same issue or for the whole column. "Previous issue row" and "Next
// issue row" close it with that answer.
class CollectionImportFixDialog : public QDialog {
    Q_OBJECT
public:
    explicit CollectionImportFixDialog(CollectionImportFixDialogOptions options, QWidget* parent = nullptr);
    ~CollectionImportFixDialog() override;

    void handleUpdate(const CollectionImportFix& fix);
    void navigate(const std::string& answer);

    const std::optional<std::string>& answer() const { return _answer; }
    bool applying() const { return _applying; }
    const CollectionImportPreviewRow& currentRow() const { return _currentRow; }
    const std::optional<CollectionImportProgress>& fixProgress() const { return _fixProgress; }
    QString subtitleText() const;
    // The notice shown while a fix is applied ("" when none).
    QString noticeText() const;
    bool rowFixedShown() const;
    std::vector<CollectionImportIssueCard*> cards() const;
    QPushButton* nextButton() const { return _next; }
    QPushButton* previousButton() const { return _previous; }
    QPushButton* closeButton() const { return _close; }

signals:
    void stateChanged();

protected:
    void reject() override;

private:
    void rebuild();
    void refreshBusy();

    CollectionImportFixDialogOptions _options;
    CollectionImportPreviewRow _currentRow;
    bool _applying = false;
    bool _closed = false;
    std::optional<CollectionImportProgress> _fixProgress;
    std::optional<std::string> _answer;
    int _fixGeneration = 0;

    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QPushButton* _headerClose = nullptr;
    QLabel* _identity = nullptr;
    QLabel* _notice = nullptr;
    QProgressBar* _bar = nullptr;
    QLabel* _fixed = nullptr;
    QVBoxLayout* _cards = nullptr;
    QPushButton* _previous = nullptr;
    QPushButton* _next = nullptr;
    QPushButton* _close = nullptr;
};

}  // namespace shelvora
