#pragma once

#include <QFrame>

#include <functional>
#include <vector>

#include "core/services/backup_record.h"

class QLabel;
class QTableWidget;

namespace shelvora {

struct DatabaseBackupTexts;
struct TableActionItem;

// The backup history: a table of runs (date, type, size, status, duration) with row actions to
// verify a backup, open its folder, restore it (administrators) and delete it. The card only lists; the page runs the actions.
class BackupHistoryCard : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const BackupRecord&)> verify;
        std::function<void(const QString& folder)> openFolder;
        std::function<void(const BackupRecord&)> remove;
        bool canDelete = false;
        // Restores a completed backup; unset: the row offers no restore.
        std::function<void(const BackupRecord&)> restore;
        QString restoreLabel;
        std::function<QString(const BackupRecord&)> dateText;
    };

    BackupHistoryCard(const DatabaseBackupTexts& texts, Actions actions, QWidget* parent = nullptr);
    void setRecords(const std::vector<BackupRecord>& records);
    QTableWidget* table() const { return _table; }
    // The row actions of a record, as its menu lists them.
    std::vector<TableActionItem> rowActions(const BackupRecord& record) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void sizeColumns();

    const DatabaseBackupTexts& _texts;
    Actions _actions;
    QLabel* _empty;
    QTableWidget* _table;
};

}  // namespace shelvora
