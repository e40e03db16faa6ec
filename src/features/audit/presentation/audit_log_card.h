#pragma once

#include <QFrame>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/models/audit_log_entry.h"

class QToolButton;

namespace shelvora {

class ActorPill;

// How the dialog's cards show times and where actor pictures may be read from.
struct AuditCardSettings {
    std::string timePattern = "h:i A";
    std::string timezone = "UTC";
    std::string datePattern = "d/m/Y";
    std::vector<std::filesystem::path> pictureFolders;
    bool narrow = false;
};

// One entry of the audit trail: event, time and actor pills, an optional delete button, and a
// row per changed field ("No field-level changes were recorded." without any).
class AuditLogCard : public QFrame {
    Q_OBJECT
public:
    AuditLogCard(const AuditLogEntry& entry, bool allowDelete, bool deleting, std::function<void()> onDelete,
                 const AuditCardSettings& settings, QWidget* parent = nullptr);

    QToolButton* deleteButton() const { return _delete; }
    ActorPill* actorPill() const { return _actor; }

private:
    QToolButton* _delete = nullptr;
    ActorPill* _actor = nullptr;
};

}  // namespace shelvora
