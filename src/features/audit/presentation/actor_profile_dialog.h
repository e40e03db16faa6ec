#pragma once

#include <QDialog>
#include <QPixmap>

#include <filesystem>
#include <vector>

#include "core/models/audit_log_entry.h"

class QLabel;

namespace shelvora {

// The profile of the staff member behind an audit entry: avatar (picture or initials), name and
// four detail rows. Pictures are read only from an https address or from a file inside the data
// folder's profile pictures; a web picture loads off the UI thread.
class ActorProfileDialog : public QDialog {
    Q_OBJECT
public:
    ActorProfileDialog(const AuditActor& actor, const std::vector<std::filesystem::path>& pictureFolders, bool narrow,
                       QWidget* parent = nullptr);

    QString initials() const { return _initials; }
    bool hasPicture() const { return !_picture.isNull(); }
    QString detailValue(int row) const;

private:
    void setPicture(const QPixmap& picture);

    QString _initials;
    QPixmap _picture;
    QLabel* _avatar;
    std::vector<QLabel*> _values;
};

// Opens the dialog for `actor` over `parent` (modal, deleted on close).
ActorProfileDialog* showActorProfileDialog(QWidget* parent, const AuditActor& actor,
                                           const std::vector<std::filesystem::path>& pictureFolders, bool narrow);

}  // namespace shelvora
