#include "features/settings/presentation/database_backup_page.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QUrl>
#include <QVBoxLayout>

#include "core/widgets/notice_card.h"
#include "core/config/app_config.h"
#include "core/database/store_open_failure.h"
#include "core/localization/database_backup_texts.h"
#include "core/localization/restore_texts.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/async_task.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/snack_bar.h"
#include "features/settings/domain/database_backup_labels.h"
#include "features/cloud_backup/presentation/cloud_backup_panel.h"
#include "features/settings/presentation/backup_history_card.h"
#include "features/settings/presentation/backup_service_notifier.h"
#include "features/settings/presentation/backup_settings_dialog.h"
#include "features/settings/presentation/database_backup_parts.h"
#include "features/settings/presentation/legacy_database_migration_dialog.h"
#include "features/settings/presentation/recovery_copies_card.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {
namespace {

using LocalizationScope::text;
constexpr const char* kPageSource = "DatabaseBackupPage";

QString backupPageQString(const std::string& value) { return QString::fromStdString(value); }

std::optional<QString> defaultChooseFolder(QWidget* parent, const QString& title) {
    const QString folder = QFileDialog::getExistingDirectory(parent, title);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

std::optional<QTime> defaultPickTime(QWidget* parent, QTime start) {
    QDialog dialog(parent);
    auto* layout = new QVBoxLayout(&dialog);
    auto* edit = new QTimeEdit(start, &dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return edit->time();
}

// One tile of the summary: label over a bold value of at most two lines.
QWidget* summaryTile(const QString& label, QLabel** value, int index, QWidget* parent) {
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("backup-summary-item-%1").arg(index));
    AppTheme::setCard(tile);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(4);
    auto* caption = new QLabel(label, tile);
    AppTheme::setTextRole(caption, TextRole::BodyMedium);
    *value = new QLabel(tile);
    (*value)->setTextFormat(Qt::PlainText);
    (*value)->setWordWrap(true);
    (*value)->setStyleSheet(QStringLiteral("font-weight: 700;"));
    (*value)->setMaximumHeight((*value)->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(caption);
    layout->addWidget(*value);
    return tile;
}

}  // namespace

DatabaseBackupPage::DatabaseBackupPage(AppConfig& config, BackupService& service, DatabaseBackupPageOptions options,
                                       QWidget* parent)
    : QWidget(parent), _config(config), _service(service), _options(std::move(options)),
      _notifier(new BackupServiceNotifier(service, this)) {
    setObjectName(QStringLiteral("databaseBackupPage"));
    if (!_options.openFolder) {
        _options.openFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    }
    if (!_options.chooseFolder) _options.chooseFolder = defaultChooseFolder;
    if (!_options.pickTime) _options.pickTime = defaultPickTime;
    connect(_notifier, &BackupServiceNotifier::changed, this, &DatabaseBackupPage::refresh);
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    build();
}

DatabaseBackupPage::~DatabaseBackupPage() = default;

const DatabaseBackupTexts& DatabaseBackupPage::texts() const {
    return databaseBackupTexts(LocalizationScope::current().language());
}

void DatabaseBackupPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) build();
}

void DatabaseBackupPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOutHeader();
    layOutSummary();
}

// The migration button stands beside the title block where the card is 800 wide, else below it;
// from a 700-wide window it keeps its own width at the start, narrower it spans the card.
void DatabaseBackupPage::layOutHeader() {
    if (!_titleRow || !_migration) return;
    const int card = width() - 48;
    const bool beside = card >= 800;
    const bool ownWidth = window()->width() >= 700;
    _titleRow->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (beside) {
        _titleRow->setAlignment(_migration, Qt::AlignTop);
    } else {
        _titleRow->setAlignment(_migration, ownWidth ? Qt::AlignLeading : Qt::Alignment());
    }
    if (ownWidth) {
        _migration->setMinimumHeight(0);
        _migration->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        _migration->setFixedHeight(44);
    }
}

void DatabaseBackupPage::build() {
    if (_body) {
        _root->removeWidget(_body);
        _body->deleteLater();
    }
    _summaryGrid = nullptr;
    _tiles.clear();
    _tileValues.clear();
    _summaryColumns = 0;
    _backupNow = _settings = _history = _folder = _migration = _restore = _check = nullptr;
    _titleRow = nullptr;
    _progress = nullptr;
    _historyCard = nullptr;
    const auto& t = texts();

    _body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    // The page header: Back and the title.
    auto* header = new QWidget(_body);
    header->setObjectName(QStringLiteral("databaseBackupHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    if (_options.onBack) {
        auto* back = new QPushButton(text(t.back), header);
        back->setObjectName(QStringLiteral("backButton"));
        AppTheme::setButtonVariant(back, ButtonVariant::Text);
        connect(back, &QPushButton::clicked, this, [this] {
            // Unsaved cloud backup settings ask first.
            if (_cloudPanel) {
                _cloudPanel->requestLeave(_options.onBack);
            } else {
                _options.onBack();
            }
        });
        headerLayout->addWidget(back);
    }
    auto* headerTitle = new QLabel(text(t.title), header);
    AppTheme::setTextRole(headerTitle, TextRole::TitleLarge);
    headerLayout->addWidget(headerTitle);
    headerLayout->addStretch();
    bodyLayout->addWidget(header);

    QWidget* content = nullptr;
    if (_config.mode() == AppMode::Cloud) {
        content = new QWidget(_body);
        auto* centre = new QVBoxLayout(content);
        auto* area = new NoticeCardArea(content);
        QFrame* card = area->card();
        card->setObjectName(QStringLiteral("backup-cloud-managed"));
        auto* cardLayout = new QHBoxLayout(card);
        cardLayout->setContentsMargins(24, 24, 24, 24);
        auto* icon = new QLabel(QStringLiteral("☁"), card);
        icon->setStyleSheet(QStringLiteral("font-size: 28px;"));
        auto* message = new QLabel(text(t.cloudManaged), card);
        message->setWordWrap(true);
        cardLayout->addWidget(icon);
        cardLayout->addWidget(message, 1);
        centre->addWidget(area, 1);
    } else if (!_config.hasPermission("backups.view")) {
        content = new QWidget(_body);
        auto* centre = new QVBoxLayout(content);
        auto* message = new QLabel(text(t.noPermission), content);
        message->setObjectName(QStringLiteral("backup-no-permission"));
        centre->addWidget(message, 0, Qt::AlignCenter);
    } else {
        content = buildLocalPage();
    }
    bodyLayout->addWidget(content, 1);
    _root->addWidget(_body);
    refresh();
    layOutHeader();
}

QWidget* DatabaseBackupPage::buildLocalPage() {
    const auto& t = texts();
    auto* scroll = new QScrollArea(_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    scroll->setWidget(page);

    auto* headerCard = new QFrame(page);
    headerCard->setObjectName(QStringLiteral("backup-header-card"));
    AppTheme::setCard(headerCard);
    auto* headerLayout = new QVBoxLayout(headerCard);
    headerLayout->setContentsMargins(24, 20, 24, 20);
    headerLayout->setSpacing(14);
    _titleRow = new QBoxLayout(QBoxLayout::LeftToRight);
    _titleRow->setSpacing(12);
    auto* titles = new QVBoxLayout;
    auto* title = new QLabel(text(t.title), headerCard);
    AppTheme::setTextRole(title, TextRole::HeadlineSmall);
    auto* subtitle = new QLabel(text(t.subtitle), headerCard);
    subtitle->setWordWrap(true);
    AppTheme::setTextRole(subtitle, TextRole::BodyMedium);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    _titleRow->addLayout(titles, 1);
    if (_config.isAdmin()) {
        _migration = new QPushButton(text(t.migration), headerCard);
        _migration->setObjectName(QStringLiteral("backup-action-migration"));
        AppTheme::setButtonVariant(_migration, ButtonVariant::Secondary);
        connect(_migration, &QPushButton::clicked, this, &DatabaseBackupPage::openMigration);
        _titleRow->addWidget(_migration);
    }
    headerLayout->addLayout(_titleRow);

    // The actions wrap onto a second line where the page is narrow or the language's labels are long.
    auto* actions = new FlowLayout(nullptr, 10, 10);
    auto makeAction = [&](const std::string_view label, const char* id, ButtonVariant variant) {
        auto* button = new QPushButton(text(label), headerCard);
        button->setObjectName(QString::fromLatin1(id));
        AppTheme::setButtonVariant(button, variant);
        actions->addWidget(button);
        return button;
    };
    _backupNow = makeAction(t.backupNow, "backup-action-now", ButtonVariant::Primary);
    _settings = makeAction(t.backupSettings, "backup-action-settings", ButtonVariant::Secondary);
    _history = makeAction(t.viewHistory, "backup-action-history", ButtonVariant::Secondary);
    _folder = makeAction(t.openFolder, "backup-action-folder", ButtonVariant::Secondary);
    _check = makeAction(_checking ? t.checkingDatabase : t.checkDatabase, "backup-action-check", ButtonVariant::Secondary);
    connect(_check, &QPushButton::clicked, this, &DatabaseBackupPage::checkDatabase);
    if (canRestore()) {
        _restore = makeAction(restoreTexts(LocalizationScope::current().language()).restoreFromBackup, "backup-action-restore",
                              ButtonVariant::Secondary);
        connect(_restore, &QPushButton::clicked, this, [this] { openRestore(); });
    }
    headerLayout->addLayout(actions);
    connect(_backupNow, &QPushButton::clicked, this, &DatabaseBackupPage::confirmBackup);
    connect(_settings, &QPushButton::clicked, this, &DatabaseBackupPage::openSettings);
    connect(_history, &QPushButton::clicked, this, &DatabaseBackupPage::toggleHistory);
    connect(_folder, &QPushButton::clicked, this,
            [this] { openFolder(QString::fromStdString(_service.configuration().location)); });
    column->addWidget(headerCard);

    auto* section = new QLabel(text(t.sectionTitle), page);
    AppTheme::setTextRole(section, TextRole::TitleMedium);
    column->addWidget(section);

    auto* grid = new QWidget(page);
    grid->setObjectName(QStringLiteral("backup-summary-panel"));
    _summaryGrid = new QGridLayout(grid);
    _summaryGrid->setContentsMargins(0, 0, 0, 0);
    _summaryGrid->setSpacing(12);
    const std::string_view labels[] = {t.automaticBackup, t.backupType, t.schedule, t.backupLocation,
                                       t.keep,            t.lastBackup, t.status,   t.nextBackup};
    for (int i = 0; i < 8; ++i) {
        QLabel* value = nullptr;
        _tiles.push_back(summaryTile(text(labels[i]), &value, i, grid));
        _tileValues.push_back(value);
    }
    column->addWidget(grid);

    _progress = new BackupProgressCard(page);
    connect(_progress, &BackupProgressCard::cancelRequested, this, [this] { _service.cancelCurrentBackup(); });
    column->addWidget(_progress);

    BackupHistoryCard::Actions historyActions;
    historyActions.canDelete = _config.hasPermission("backups.delete");
    historyActions.dateText = [this](const BackupRecord& record) { return dateText(record.startedAtUtc); };
    historyActions.openFolder = [this](const QString& folder) { openFolder(folder); };
    historyActions.verify = [this](const BackupRecord& record) {
        SupportLogger::action(kPageSource, "verifyBackup");
        QPointer<DatabaseBackupPage> self(this);
        BackupService* service = &_service;
        runInBackground(
            this, [service, record] { service->verifyBackup(record); },
            [self] {
                SupportLogger::action(kPageSource, "verifyBackupSuccess");
                if (self) showAppNotification(self, text(self->texts().verificationPassed), AppNotificationType::success);
            },
            [self](std::exception_ptr failure) {
                SupportLogger::error(kPageSource, "verifyBackup", failureLogText(failure));
                if (self) showAppNotification(self, backupFailureText(failure), AppNotificationType::error);
            });
    };
    historyActions.remove = [this](const BackupRecord& record) {
        SupportLogger::action(kPageSource, "openDeleteBackupDialog");
        auto* dialog = new BackupDeleteDialog(texts(), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<DatabaseBackupPage> self(this);
        connect(dialog, &QDialog::accepted, this, [this, self, record] {
            BackupService* service = &_service;
            runInBackground(
                this, [service, record] { service->deleteBackup(record); },
                [] { SupportLogger::action(kPageSource, "deleteBackupSuccess"); },
                [self](std::exception_ptr failure) {
                    SupportLogger::error(kPageSource, "deleteBackup", failureLogText(failure));
                    if (self) showAppNotification(self, backupFailureText(failure), AppNotificationType::error);
                });
        });
        dialog->open();
    };
    if (canRestore()) {
        historyActions.restoreLabel = text(restoreTexts(LocalizationScope::current().language()).restoreRow);
        historyActions.restore = [this](const BackupRecord& record) {
            if (record.path) openRestore(QString::fromStdString(*record.path));
        };
    }
    _historyCard = new BackupHistoryCard(texts(), std::move(historyActions), page);
    column->addWidget(_historyCard);
    if (_options.cloudBackupPanel && _config.mode() == AppMode::Local && _config.isAdmin()) {
        _cloudPanel = _options.cloudBackupPanel(page);
        column->addWidget(_cloudPanel);
    }
    if (canRestore() && _options.restore.recoveryCopies) {
        column->addWidget(new RecoveryCopiesCard(
            _options.restore.recoveryCopies,
            {.openFolder = _options.openFolder, .dateText = [this](auto instant) { return dateText(instant); }}, page));
    }
    column->addStretch();
    return scroll;
}

QString DatabaseBackupPage::dateText(std::chrono::system_clock::time_point instant) const {
    return QString::fromStdString(DateFormatter::formatDateTimeWithSettings(instant, _config.dateTimeFormat(),
                                                                            _config.timeFormat(), _config.timezone()));
}

// 4 columns from 1100 wide, 2 from 650, else 1.
void DatabaseBackupPage::layOutSummary() {
    if (!_summaryGrid || _tiles.empty()) return;
    const int available = width() - 48;
    const int columns = available >= 1100 ? 4 : available >= 650 ? 2 : 1;
    if (columns == _summaryColumns) return;
    _summaryColumns = columns;
    for (QWidget* tile : _tiles) _summaryGrid->removeWidget(tile);
    for (int i = 0; i < static_cast<int>(_tiles.size()); ++i) _summaryGrid->addWidget(_tiles[i], i / columns, i % columns);
    for (int c = 0; c < 4; ++c) _summaryGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

void DatabaseBackupPage::refresh() {
    if (!_summaryGrid || _tileValues.size() != 8) return;
    const auto& t = texts();
    const BackupConfiguration c = _service.configuration();
    const std::vector<BackupRecord> history = _service.history();
    const auto progress = _service.progress();
    const bool running = _service.isRunning();
    namespace labels = database_backup_labels;
    const QString values[] = {
        text(c.enabled ? t.enabled : t.disabled),
        backupPageQString(labels::type(c.type, t)),
        backupPageQString(labels::schedule(c, t)),
        c.location.empty() ? text(t.notConfigured) : backupPageQString(c.location),
        backupPageQString(labels::retention(c.retentionCount, t)),
        history.empty() ? text(t.never) : dateText(history.front().startedAtUtc),
        history.empty() ? text(t.notRunYet) : backupPageQString(labels::status(history.front().status, t)),
        c.nextRunAtUtc ? dateText(*c.nextRunAtUtc) : text(t.notScheduled),
    };
    for (int i = 0; i < 8; ++i) {
        const QString elided = elidedInReadingOrder(_tileValues[i]->fontMetrics(), values[i], 2000);
        _tileValues[i]->setText(elided);
        _tileValues[i]->setToolTip(values[i]);
    }
    _backupNow->setEnabled(_config.hasPermission("backups.start") && !running);
    _settings->setEnabled(_config.hasPermission("backups.configure"));
    _history->setEnabled(_config.hasPermission("backups.history.view"));
    _folder->setEnabled(!c.location.empty());
    _check->setEnabled(_config.hasPermission("backups.start") && !running && !_checking);
    if (_migration) _migration->setEnabled(!running);
    if (_restore) _restore->setEnabled(!running);
    _progress->setVisible(progress.has_value());
    if (progress) _progress->showProgress(*progress, _config.hasPermission("backups.start"), t);
    _historyCard->setVisible(_historyVisible);
    if (_historyVisible) _historyCard->setRecords(history);
    layOutSummary();
}

void DatabaseBackupPage::toggleHistory() {
    _historyVisible = !_historyVisible;
    refresh();
}

void DatabaseBackupPage::checkDatabase() {
    if (_checking) return;
    SupportLogger::action(kPageSource, "checkDatabase");
    _checking = true;
    _check->setText(text(texts().checkingDatabase));
    refresh();
    QPointer<DatabaseBackupPage> self(this);
    BackupService* service = &_service;
    const auto finish = [self] {
        if (!self) return false;
        self->_checking = false;
        if (self->_check) self->_check->setText(text(self->texts().checkDatabase));
        self->refresh();
        return true;
    };
    runInBackground(
        this, [service] { service->checkDatabase(); },
        [self, finish] {
            SupportLogger::action(kPageSource, "checkDatabaseSound");
            if (finish()) showAppNotification(self, text(self->texts().databaseSound), AppNotificationType::success);
        },
        [self, finish](std::exception_ptr failure) {
            SupportLogger::error(kPageSource, "checkDatabase", failureDetail(failure));
            if (!finish()) return;
            const bool damaged = StoreOpenFailure::kindOf(failure) == StoreOpenFailure::Kind::Damaged;
            showAppNotification(self, damaged ? text(self->texts().databaseDamaged) : backupFailureText(failure),
                                AppNotificationType::error);
        });
}

void DatabaseBackupPage::confirmBackup() {
    if (_busy) return;
    const auto& t = texts();
    const BackupConfiguration c = _service.configuration();
    SupportLogger::action(kPageSource, "openStartBackupDialog");
    auto* dialog = new BackupConfirmationDialog(t, backupPageQString(database_backup_labels::type(c.type, t)),
                                                backupPageQString(c.location),
                                                backupPageQString(database_backup_labels::retention(c.retentionCount, t)),
                                                this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _busy = true;
    connect(dialog, &QDialog::finished, this, [this](int result) {
        _busy = false;
        if (result == QDialog::Accepted) startBackup();
    });
    dialog->open();
}

void DatabaseBackupPage::startBackup() {
    QPointer<DatabaseBackupPage> self(this);
    BackupService* service = &_service;
    runInBackground(
        this, [service] { return service->backupNow("manual"); },
        [self](BackupRecord record) {
            SupportLogger::action(kPageSource, "backupNowSuccess");
            if (!self) return;
            const QString message = record.message ? QString::fromStdString(*record.message)
                                                   : text(self->texts().completedNotice);
            showAppNotification(self, message, record.status == BackupStatus::Cancelled ? AppNotificationType::info
                                                                                         : AppNotificationType::success);
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kPageSource, "backupNow", failureLogText(failure));
            if (self) showAppNotification(self, backupFailureText(failure), AppNotificationType::error);
        });
}

void DatabaseBackupPage::openSettings() {
    if (_busy) return;
    SupportLogger::action(kPageSource, "openBackupSettingsDialog");
    auto* dialog =
        new BackupSettingsDialog(_service.configuration(), texts(), _options.chooseFolder, _options.pickTime, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (_options.revealRecoveryKey && _config.mode() == AppMode::Local && _config.isAdmin()) {
        dialog->offerRecoveryKey(_options.revealRecoveryKey);
    }
    _busy = true;
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        _busy = false;
        if (result == QDialog::Accepted) saveConfiguration(dialog->edited());
    });
    dialog->open();
}

void DatabaseBackupPage::saveConfiguration(const BackupConfiguration& configuration) {
    QPointer<DatabaseBackupPage> self(this);
    BackupService* service = &_service;
    runInBackground(
        this, [service, configuration] { service->saveConfiguration(configuration); },
        [self] {
            SupportLogger::action(kPageSource, "saveBackupSettingsSuccess");
            if (self) showAppNotification(self, text(self->texts().settingsSaved), AppNotificationType::success);
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kPageSource, "saveBackupSettings", failureLogText(failure));
            if (self) showAppNotification(self, backupFailureText(failure), AppNotificationType::error);
        });
}

void DatabaseBackupPage::openFolder(const QString& folder) {
    SupportLogger::action(kPageSource, "openBackupFolder");
    if (folder.isEmpty() || !_options.openFolder(folder)) {
        SupportLogger::error(kPageSource, "openBackupFolder", "the file manager did not open the folder");
    }
}

bool DatabaseBackupPage::canRestore() const {
    return _options.restore.backend && _config.mode() == AppMode::Local && _config.isAdmin();
}

void DatabaseBackupPage::openRestore(std::optional<QString> archive) {
    if (_busy || !canRestore() || _service.isRunning()) return;
    AppConfig* config = &_config;
    startLocalRestore(this, _options.restore, std::move(archive), [config](const std::string& iso) {
        return QString::fromStdString(DateFormatter::formatIsoStringWithSettings(iso, config->timeFormat(), config->timezone(),
                                                                                 config->dateTimeFormat()));
    });
}

// "Database Version Migration": the previous database's migration in a modal dialog; a completed
// migration changed the store, so the page is drawn again from it.
void DatabaseBackupPage::openMigration() {
    if (_busy || _config.mode() != AppMode::Local || !_config.isAdmin() || _service.isRunning()) return;
    SupportLogger::action(kPageSource, "openVersionMigration");
    auto* dialog = new LegacyDatabaseMigrationDialog(_config, {}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _busy = true;
    connect(dialog, &QDialog::finished, this, [this](int result) {
        _busy = false;
        if (result == QDialog::Accepted) build();
    });
    dialog->open();
}

}  // namespace shelvora

#include "moc_database_backup_page.cpp"
