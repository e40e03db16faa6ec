#pragma once

#include <QDialog>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/audit_log_entry.h"
#include "core/widgets/async_task.h"
#include "features/audit/presentation/audit_log_card.h"

class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class AppConfig;
class AuditLogService;
class AuditLogCard;
class StatusBanner;

// Which record's trail to show.
struct AuditHistoryRequest {
    std::optional<std::string> tenantId;  // blank: no organization filter
    std::string entityType;               // "collection_item", "library", "member"...
    std::string entityId;
    QString title;            // shown unchanged
    bool allowDelete = false;  // the page allows deleting entries
};

// What the dialog needs from the application.
struct AuditHistoryContext {
    std::shared_ptr<AuditLogService> service;
    // Whether the signed-in user holds "audit_logs.delete"; without it no entry is deletable,
    // whatever the page allows.
    bool mayDeleteEntries = false;
    AuditCardSettings cards;

    // The current mode's service, the user's permission, formats and the profile-picture folders.
    static AuditHistoryContext fromConfig(const AppConfig& config);
};

// The audit trail of one record, newest first: who changed it, when and what. Loads once, off the
// UI thread, when first shown; single entries can be deleted after a confirmation when allowed.
// Answers that arrive after the dialog has closed are dropped.
class AuditHistoryDialog : public QDialog {
    Q_OBJECT
public:
    AuditHistoryDialog(AuditHistoryRequest request, AuditHistoryContext context, QWidget* parent = nullptr);

    const std::vector<AuditLogEntry>& entries() const { return _entries; }
    bool isLoading() const { return _loading; }
    std::optional<QString> errorMessage() const { return _error; }
    std::optional<std::string> deletingId() const { return _deletingId; }
    bool entriesDeletable() const;
    bool isNarrow() const;

    std::vector<AuditLogCard*> cards() const;
    QPushButton* closeButton() const { return _close; }
    // The open delete confirmation, if any.
    QMessageBox* confirmation() const;

    // Asks to delete one entry (the card's button).
    void requestDelete(const std::string& entryId);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void load();
    void deleteEntry(const std::string& entryId);
    void rebuildBody();

    AuditHistoryRequest _request;
    AuditHistoryContext _context;
    std::vector<AuditLogEntry> _entries;
    bool _loading = true;
    bool _closed = false;
    bool _loadStarted = false;
    std::optional<QString> _error;
    std::optional<std::string> _deletingId;
    QWidget* _bannerSlot;
    QVBoxLayout* _body;
    QPushButton* _close;
    QPointer<QDialog> _confirmation;
};

}  // namespace shelvora
