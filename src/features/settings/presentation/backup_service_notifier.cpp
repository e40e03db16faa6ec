#include "features/settings/presentation/backup_service_notifier.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/config/app_config_dependencies.h"

namespace shelvora {

BackupServiceNotifier::BackupServiceNotifier(BackupService& service, QObject* parent)
    : QObject(parent), _service(service) {
    QPointer<BackupServiceNotifier> self(this);
    _listener = _service.addChangeListener([self] {
        // Queued on the application object, which outlives every page; the pointer is only
        // looked at on the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self] {
                if (self) emit self->changed();
            },
            Qt::QueuedConnection);
    });
}

BackupServiceNotifier::~BackupServiceNotifier() { _service.removeChangeListener(_listener); }

}  // namespace shelvora

#include "moc_backup_service_notifier.cpp"
