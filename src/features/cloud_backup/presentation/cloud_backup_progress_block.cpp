#include "features/cloud_backup/presentation/cloud_backup_progress_block.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

#include "features/cloud_backup/presentation/cloud_backup_texts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/localization_scope.h"
#include "features/cloud_backup/data/cloud_backup_service.h"

namespace shelvora {
namespace {

// Stages the panel offers no Cancel for: they are short and must not stop half way.
constexpr std::array<std::string_view, 4> kCloudBackupUncancellableStages{"saving", "saving_key", "restoring",
                                                                          "disconnecting"};

QString cloudProgressText(std::string_view key) {
    return LocalizationScope::text(cloudBackupCopy(LocalizationScope::current()).text(key));
}

}  // namespace

int listenToCloudBackup(LocalCloudBackupService& service, QObject* owner, std::function<void()> onChange) {
    QPointer<QObject> self(owner);
    auto callback = std::make_shared<std::function<void()>>(std::move(onChange));
    return service.addChangeListener([self, callback] {
        // Queued on the application object, which outlives every screen; the pointer is only
        // looked at on the UI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [self, callback] {
                if (self) (*callback)();
            },
            Qt::QueuedConnection);
    });
}

CloudBackupProgressBlock::CloudBackupProgressBlock(LocalCloudBackupService& service, QWidget* parent)
    : QWidget(parent), _service(service) {
    setObjectName(QStringLiteral("cloud-backup-progress"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(6);
    auto* row = new QHBoxLayout;
    _stage = new QLabel(this);
    _stage->setObjectName(QStringLiteral("cloud-backup-progress-stage"));
    _percent = new QLabel(this);
    _percent->setObjectName(QStringLiteral("cloud-backup-progress-percent"));
    _cancel = new QPushButton(this);
    _cancel->setObjectName(QStringLiteral("cloud-backup-progress-cancel"));
    _cancel->setAutoDefault(false);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    LocalCloudBackupService* target = &_service;
    connect(_cancel, &QPushButton::clicked, this, [target] { target->cancel(); });
    row->addWidget(_stage, 1);
    row->addWidget(_percent);
    row->addWidget(_cancel);
    layout->addLayout(row);
    _bar = new QProgressBar(this);
    _bar->setObjectName(QStringLiteral("cloud-backup-progress-bar"));
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    layout->addWidget(_bar);
    refresh();
}

void CloudBackupProgressBlock::refresh() {
    const auto& copy = cloudBackupCopy(LocalizationScope::current());
    const auto progress = _service.progress();
    const std::string stage = progress ? progress->stage : std::string("working");
    _stage->setText(cloudProgressText(copy.contains(stage) ? std::string_view(stage) : std::string_view("working")));
    const auto fraction = progress ? progress->fraction() : std::nullopt;
    if (fraction) {
        _bar->setRange(0, 1000);
        _bar->setValue(static_cast<int>(*fraction * 1000));
    } else {
        _bar->setRange(0, 0);  // indeterminate
    }
    const bool counted = progress && progress->total > 0 && fraction;
    _percent->setVisible(counted);
    if (counted) _percent->setText(QLocale().toString(*fraction * 100, 'f', 0) + QLocale().percent());
    _cancel->setText(cloudProgressText("cancel"));
    bool cancellable = _service.isBusy();
    for (std::string_view fixed : kCloudBackupUncancellableStages) {
        if (stage == fixed) cancellable = false;
    }
    _cancel->setVisible(cancellable);
}

}  // namespace shelvora

#include "moc_cloud_backup_progress_block.cpp"
