#include "features/settings/presentation/legacy_database_migration_dialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/localization/legacy_migration_texts.h"
#include "core/widgets/localization_scope.h"

namespace shelvora {

LegacyDatabaseMigrationDialog::LegacyDatabaseMigrationDialog(AppConfig& config, LegacyDatabaseMigrationPageOptions options,
                                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("legacyDatabaseMigrationDialog"));
    setModal(true);
    setWindowTitle(LocalizationScope::text(legacyMigrationTexts(LocalizationScope::current().language()).title));
    QPointer<LegacyDatabaseMigrationDialog> self(this);
    options.onClose = [self] {
        if (self) self->reject();
    };
    options.onComplete = [self] {
        if (self) self->accept();
    };
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _page = new LegacyDatabaseMigrationPage(config, std::move(options), this);
    layout->addWidget(_page);
    const QWidget* window = parent ? parent->window() : nullptr;
    const int width = window ? qMin(kWidth, window->width()) : kWidth;
    const int height = window ? qMax(window->height() - kWindowMargin, 320) : 720;
    resize(width, height);
}

void LegacyDatabaseMigrationDialog::reject() {
    // Closing mid-run would leave the worker's files and the store's transaction unattended.
    if (_page && _page->isBusy()) return;
    QDialog::reject();
}

}  // namespace shelvora

#include "moc_legacy_database_migration_dialog.cpp"
