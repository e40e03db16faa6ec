#include "features/cloud_backup/presentation/cloud_backup_panel.h"

#include <QCheckBox>
#include <algorithm>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include "features/cloud_backup/presentation/cloud_backup_texts.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/support_logger.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/async_task.h"
#include "core/widgets/data_pagination.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/operational_table_view.h"
#include "core/widgets/required_field_label.h"
#include "core/widgets/small_data_table.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/table_action_menu.h"
#include "core/widgets/table_row_context_menu.h"
#include "features/cloud_backup/data/cloud_backup_failure.h"
#include "features/cloud_backup/data/cloud_backup_service.h"
#include "features/cloud_backup/domain/cloud_backup_failure_text.h"
#include "features/cloud_backup/presentation/cloud_backup_dialog.h"
#include "features/cloud_backup/presentation/cloud_backup_progress_block.h"
#include "core/widgets/field_limits.h"

namespace shelvora {
namespace {

constexpr const char* kCloudPanelSource = "CloudBackupPanel";

// The whole number a field holds, trimmed; 0 when it is not one.
int cloudPanelNumber(const QLineEdit* field) {
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString cloudPanelDriveName(const std::string& provider) {
    return provider == "googleDrive" ? QStringLiteral("Google Drive") : QStringLiteral("OneDrive");
}

QFrame* cloudPanelDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(
        AppColors::withOpacity(AppColors::forTheme(AppTheme::isDarkActive()).border, 0.4).name(QColor::HexArgb)));
    return line;
}

// A labelled field: the label (marked required) above the control.
QWidget* cloudPanelLabelled(const QString& label, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new RequiredFieldLabel(label, true, box));
    control->setParent(box);
    layout->addWidget(control);
    return box;
}

}  // namespace

CloudBackupPanel::CloudBackupPanel(LocalCloudBackupService& service, Options options, QWidget* parent)
    : QFrame(parent), _service(service), _options(std::move(options)) {
    setObjectName(QStringLiteral("cloud-backup-panel"));
    AppTheme::setCard(this);
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(24, 20, 24, 20);
    _root->setSpacing(12);
    _edited = _service.settings();
    _listener = listenToCloudBackup(_service, this, [this] { refresh(); });
    // Ctrl+S anywhere in the panel saves under the same conditions as the button.
    auto* shortcut = new QShortcut(QKeySequence::Save, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &CloudBackupPanel::save);
    build();
    QTimer::singleShot(0, this, [this] { initialize(); });
}

CloudBackupPanel::~CloudBackupPanel() { _service.removeChangeListener(_listener); }

QString CloudBackupPanel::t(std::string_view key) const {
    return LocalizationScope::text(cloudBackupCopy(LocalizationScope::current()).text(key));
}

QString CloudBackupPanel::codeText(const std::string& code) const { return t(cloudBackupTextKeyForCode(code)); }

QString CloudBackupPanel::errorText(const std::exception_ptr& failure) const {
    return codeText(cloudBackupFailureCode(failure));
}

// --- Derived state --------------------------------------------------------------------------------

bool CloudBackupPanel::busy() const { return _working || _loading || _service.isBusy(); }

bool CloudBackupPanel::connected() const {
    return _service.accountState().status == CloudBackupConnectionStatus::connected;
}

bool CloudBackupPanel::allowed() const { return !busy() && _service.canAccess(); }

std::optional<CloudBackupSettings> CloudBackupPanel::values() const {
    if (!_edited) return std::nullopt;
    const int interval = _interval ? cloudPanelNumber(_interval) : _edited->intervalHours;
    const int retention = _retention ? cloudPanelNumber(_retention) : _edited->retentionCount;
    return _edited->copyWith({.intervalHours = interval, .retentionCount = retention});
}

bool CloudBackupPanel::valid() const {
    const auto v = values();
    return v && v->intervalHours >= 1 && v->intervalHours <= 168 && v->retentionCount >= 1 && v->retentionCount <= 100;
}

bool CloudBackupPanel::dirty() const {
    const auto v = values();
    return v && !_service.settings().sameOptions(*v);
}

QString CloudBackupPanel::dateText(std::chrono::system_clock::time_point instant) const {
    if (_options.dateText) return _options.dateText(instant);
    return QString::fromStdString(DateFormatter::formatDateTimeWithSettings(instant, "d/m/Y", "HH:mm", "UTC"));
}

// --- Start and layout -----------------------------------------------------------------------------

void CloudBackupPanel::initialize() {
    if (!_loading) {
        _loading = true;
        build();
    }
    const std::string callback = t("callback").toStdString();
    LocalCloudBackupService* service = &_service;
    QPointer<CloudBackupPanel> self(this);
    runInBackground(
        this,
        [service, callback] {
            service->setSessionActive(true);
            service->initialize(callback);
        },
        [self] {
            if (!self) return;
            self->_loading = false;
            self->_loadError.reset();
            self->_edited.reset();
            self->build();
            self->resetEdits();
            if (self->connected()) self->history(std::nullopt, true);
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kCloudPanelSource, "initialize", "CloudBackupFailure(" + cloudBackupFailureCode(failure) + ")");
            if (!self) return;
            self->_loading = false;
            self->_loadError = self->errorText(failure);
            self->build();
        });
}

void CloudBackupPanel::build() {
    if (_body) {
        _root->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    _provider = nullptr;
    _interval = _retention = nullptr;
    _full = _automatic = nullptr;
    _save = _cancelEdits = _connect = _disconnect = _viewKey = _createKey = _importKey = _backupNow = _refresh = nullptr;
    _saveFirst = _status = _keyReady = _lastSuccess = _errorLine = _retentionWarning = _completedLabel = nullptr;
    _progress = nullptr;
    _completed = nullptr;
    _historyHost = nullptr;
    _table = nullptr;
    _pager = nullptr;
    _historyShape.clear();

    _body = new QWidget(this);
    auto* column = new QVBoxLayout(_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(QStringLiteral("☁"), _body);
    icon->setStyleSheet(QStringLiteral("font-size: 22px;"));
    auto* title = new QLabel(t("title"), _body);
    title->setObjectName(QStringLiteral("cloud-backup-title"));
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    heading->addWidget(icon);
    heading->addWidget(title, 1);
    column->addLayout(heading);

    if (_loading) {
        auto* bar = new QProgressBar(_body);
        bar->setObjectName(QStringLiteral("cloud-backup-loading"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        column->addWidget(bar);
    } else if (_loadError) {
        auto* message = new QLabel(*_loadError, _body);
        message->setObjectName(QStringLiteral("cloud-backup-load-error"));
        message->setWordWrap(true);
        column->addWidget(message);
        auto* retry = new QPushButton(QStringLiteral("⟳  ") + t("refresh"), _body);
        retry->setObjectName(QStringLiteral("cloud-backup-retry"));
        AppTheme::setButtonVariant(retry, ButtonVariant::Secondary);
        connect(retry, &QPushButton::clicked, this, &CloudBackupPanel::initialize);
        column->addWidget(retry, 0, Qt::AlignLeading);
    } else {
        buildReady(column);
    }
    _root->addWidget(_body);
    // Shown now rather than on the layout's queued show, so the rebuilt fields are live as soon as
    // the load that rebuilt them has ended.
    _body->show();
    refresh();
}

void CloudBackupPanel::buildReady(QVBoxLayout* column) {
    // Settings
    auto* fields = new QWidget(_body);
    fields->setObjectName(QStringLiteral("cloud-backup-settings-fields"));
    auto* flow = new FlowLayout(fields, 16, 12);
    _provider = new AppSelectField<std::string>(
        {.label = t("provider"), .required = true, .labelAbove = true},
        {{.value = "googleDrive", .label = QStringLiteral("Google Drive")}, {.value = "oneDrive", .label = QStringLiteral("OneDrive")}},
        _edited ? std::optional<std::string>(_edited->provider) : std::nullopt,
        [this](std::optional<std::string> value) {
            if (!value || !_edited) return;
            // Another drive needs its own account before automatic backups can run there.
            _edited = _edited->copyWith({.provider = *value, .scheduleEnabled = false});
            refresh();
        },
        fields);
    _provider->setObjectName(QStringLiteral("cloud-backup-provider"));
    flow->addWidget(_provider);
    const auto numberField = [this, fields, flow](const char* id, const QString& label) {
        auto* field = new QLineEdit;
        field_limits::limitField(field, field_bounds::TextKind::Number);
        field->setObjectName(QString::fromLatin1(id));
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
        field->setInputMethodHints(Qt::ImhDigitsOnly);
        field->setAccessibleName(label);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &CloudBackupPanel::refresh);
        flow->addWidget(cloudPanelLabelled(label, field, fields));
        return field;
    };
    _interval = numberField("cloud-backup-interval", t("interval"));
    _retention = numberField("cloud-backup-retention", t("retention"));
    if (_edited) {
        _interval->setText(QString::number(_edited->intervalHours));
        _retention->setText(QString::number(_edited->retentionCount));
    }
    column->addWidget(fields);
    sizeFields();
    auto* limits = new QLabel(t("limits"), _body);
    limits->setWordWrap(true);
    AppTheme::setTextRole(limits, TextRole::BodyMedium);
    column->addWidget(limits);
    _full = new QCheckBox(t("full"), _body);
    _full->setObjectName(QStringLiteral("cloud-backup-full"));
    connect(_full, &QCheckBox::toggled, this, [this](bool on) {
        if (_edited) _edited = _edited->copyWith({.fullBackup = on});
        refresh();
    });
    _automatic = new QCheckBox(t("automatic"), _body);
    _automatic->setObjectName(QStringLiteral("cloud-backup-automatic"));
    connect(_automatic, &QCheckBox::toggled, this, [this](bool on) {
        if (_edited) _edited = _edited->copyWith({.scheduleEnabled = on});
        refresh();
    });
    column->addWidget(_full);
    column->addWidget(_automatic);
    auto* foreground = new QLabel(t("foreground"), _body);
    foreground->setWordWrap(true);
    AppTheme::setTextRole(foreground, TextRole::BodyMedium);
    column->addWidget(foreground);
    auto* saveRow = new QHBoxLayout;
    _save = new QPushButton(t("save"), _body);
    _save->setObjectName(QStringLiteral("cloud-backup-save"));
    AppTheme::setButtonVariant(_save, ButtonVariant::Primary);
    connect(_save, &QPushButton::clicked, this, &CloudBackupPanel::save);
    _cancelEdits = new QPushButton(t("cancel"), _body);
    _cancelEdits->setObjectName(QStringLiteral("cloud-backup-cancel-edits"));
    AppTheme::setButtonVariant(_cancelEdits, ButtonVariant::Secondary);
    connect(_cancelEdits, &QPushButton::clicked, this, [this] {
        if (allowed()) resetEdits();
    });
    saveRow->addWidget(_save);
    saveRow->addWidget(_cancelEdits);
    saveRow->addStretch();
    column->addLayout(saveRow);
    _saveFirst = new QLabel(t("saveFirst"), _body);
    _saveFirst->setObjectName(QStringLiteral("cloud-backup-save-first"));
    _saveFirst->setWordWrap(true);
    column->addWidget(_saveFirst);
    column->addWidget(cloudPanelDivider(_body));

    // Connection
    auto* connection = new QHBoxLayout;
    _status = new QLabel(_body);
    _status->setObjectName(QStringLiteral("cloud-backup-status"));
    _status->setWordWrap(true);
    _connect = new QPushButton(t("connect"), _body);
    _connect->setObjectName(QStringLiteral("cloud-backup-connect"));
    AppTheme::setButtonVariant(_connect, ButtonVariant::Secondary);
    connect(_connect, &QPushButton::clicked, this, &CloudBackupPanel::connectAccount);
    _disconnect = new QPushButton(t("disconnect"), _body);
    _disconnect->setObjectName(QStringLiteral("cloud-backup-disconnect"));
    AppTheme::setButtonVariant(_disconnect, ButtonVariant::Text);
    connect(_disconnect, &QPushButton::clicked, this, &CloudBackupPanel::disconnectAccount);
    connection->addWidget(_status, 1);
    connection->addWidget(_connect);
    connection->addWidget(_disconnect);
    column->addLayout(connection);
    column->addWidget(cloudPanelDivider(_body));

    // Recovery key
    auto* keyHeading = new QLabel(t("recovery"), _body);
    AppTheme::setTextRole(keyHeading, TextRole::TitleMedium);
    column->addWidget(keyHeading);
    auto* keyWarning = new QLabel(t("keyWarning"), _body);
    keyWarning->setWordWrap(true);
    column->addWidget(keyWarning);
    auto* keyRow = new QHBoxLayout;
    _keyReady = new QLabel(t("keyReady"), _body);
    _keyReady->setObjectName(QStringLiteral("cloud-backup-key-ready"));
    _viewKey = new QPushButton(t("viewKey"), _body);
    _viewKey->setObjectName(QStringLiteral("cloud-backup-view-key"));
    AppTheme::setButtonVariant(_viewKey, ButtonVariant::Secondary);
    connect(_viewKey, &QPushButton::clicked, this, &CloudBackupPanel::viewKey);
    _createKey = new QPushButton(t("createKey"), _body);
    _createKey->setObjectName(QStringLiteral("cloud-backup-create-key"));
    AppTheme::setButtonVariant(_createKey, ButtonVariant::Primary);
    connect(_createKey, &QPushButton::clicked, this, [this] { recovery(false); });
    _importKey = new QPushButton(t("importKey"), _body);
    _importKey->setObjectName(QStringLiteral("cloud-backup-import-key"));
    AppTheme::setButtonVariant(_importKey, ButtonVariant::Secondary);
    connect(_importKey, &QPushButton::clicked, this, [this] { recovery(true); });
    keyRow->addWidget(_keyReady);
    keyRow->addWidget(_viewKey);
    keyRow->addWidget(_createKey);
    keyRow->addWidget(_importKey);
    keyRow->addStretch();
    column->addLayout(keyRow);
    column->addWidget(cloudPanelDivider(_body));

    // Backups
    _lastSuccess = new QLabel(_body);
    _lastSuccess->setObjectName(QStringLiteral("cloud-backup-last-success"));
    _lastSuccess->setWordWrap(true);
    column->addWidget(_lastSuccess);
    _errorLine = new QLabel(_body);
    _errorLine->setObjectName(QStringLiteral("cloud-backup-error"));
    _errorLine->setWordWrap(true);
    _errorLine->setStyleSheet(QStringLiteral("color: %1;").arg(QColor(AppColors::error).name()));
    column->addWidget(_errorLine);
    _retentionWarning = new QLabel(t("retentionWarning"), _body);
    _retentionWarning->setObjectName(QStringLiteral("cloud-backup-retention-warning"));
    _retentionWarning->setWordWrap(true);
    _retentionWarning->setStyleSheet(
        QStringLiteral("color: %1;").arg(QColor(AppColors::forTheme(AppTheme::isDarkActive()).mutedText).name()));
    column->addWidget(_retentionWarning);
    _backupNow = new QPushButton(QStringLiteral("☁  ") + t("backupNow"), _body);
    _backupNow->setObjectName(QStringLiteral("cloud-backup-now"));
    AppTheme::setButtonVariant(_backupNow, ButtonVariant::Primary);
    connect(_backupNow, &QPushButton::clicked, this, &CloudBackupPanel::backup);
    column->addWidget(_backupNow, 0, Qt::AlignLeading);
    _progress = new CloudBackupProgressBlock(_service, _body);
    column->addWidget(_progress);
    _completed = new QWidget(_body);
    _completed->setObjectName(QStringLiteral("cloud-backup-completed"));
    auto* completedLayout = new QVBoxLayout(_completed);
    completedLayout->setContentsMargins(0, 0, 0, 0);
    _completedLabel = new QLabel(_completed);
    auto* fullBar = new QProgressBar(_completed);
    fullBar->setRange(0, 1);
    fullBar->setValue(1);
    fullBar->setTextVisible(false);
    fullBar->setFixedHeight(6);
    completedLayout->addWidget(_completedLabel);
    completedLayout->addWidget(fullBar);
    column->addWidget(_completed);
    column->addWidget(cloudPanelDivider(_body));

    // History
    auto* historyHeading = new QHBoxLayout;
    auto* historyTitle = new QLabel(t("history"), _body);
    AppTheme::setTextRole(historyTitle, TextRole::TitleMedium);
    _refresh = new QPushButton(QStringLiteral("⟳  ") + t("refresh"), _body);
    _refresh->setObjectName(QStringLiteral("cloud-backup-refresh"));
    AppTheme::setButtonVariant(_refresh, ButtonVariant::Text);
    connect(_refresh, &QPushButton::clicked, this, [this] { history(std::nullopt, true); });
    historyHeading->addWidget(historyTitle, 1);
    historyHeading->addWidget(_refresh);
    column->addLayout(historyHeading);
    auto* gap = new QWidget(_body);
    gap->setObjectName(QStringLiteral("cloud-backup-history-gap"));
    gap->setFixedHeight(4);
    column->addWidget(gap);
    auto* historyBox = new QWidget(_body);
    historyBox->setObjectName(QStringLiteral("cloud-backup-history"));
    _historyHost = new QVBoxLayout(historyBox);
    _historyHost->setContentsMargins(0, 0, 0, 0);
    _historyHost->setSpacing(8);
    column->addWidget(historyBox);
}

void CloudBackupPanel::resetEdits() {
    _edited = _service.settings();
    if (_interval) _interval->setText(QString::number(_edited->intervalHours));
    if (_retention) _retention->setText(QString::number(_edited->retentionCount));
    refresh();
}

// Half the panel less 8 each from 640 wide, else the whole width.
void CloudBackupPanel::sizeFields() {
    if (!_provider) return;
    const int available = contentsRect().width() - _root->contentsMargins().left() - _root->contentsMargins().right();
    const int fieldWidth = width() >= 640 ? available / 2 - 8 : available;
    for (QWidget* field : {static_cast<QWidget*>(_provider), _interval->parentWidget(), _retention->parentWidget()}) {
        field->setFixedWidth(std::max(120, fieldWidth));
    }
}

void CloudBackupPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    sizeFields();
}

// --- Refresh --------------------------------------------------------------------------------------

void CloudBackupPanel::refresh() {
    if (!_save || !_edited) return;
    const bool canAccess = _service.canAccess();
    const bool isBusy = busy();
    const bool may = !isBusy && canAccess;
    const bool isDirty = dirty();
    const bool isConnected = connected();
    const bool hasKey = _service.hasRecoveryKey();
    const auto account = _service.accountState();
    const auto progress = _service.progress();

    _provider->setValue(_edited->provider);
    _provider->setEnabled(may);
    for (QLineEdit* field : {_interval, _retention}) field->setEnabled(!isBusy);
    {
        const QSignalBlocker fullBlock(_full);
        const QSignalBlocker automaticBlock(_automatic);
        _full->setChecked(_edited->fullBackup);
        _automatic->setChecked(_edited->scheduleEnabled);
    }
    _full->setEnabled(may);
    _automatic->setEnabled(may);
    _save->setText(progress && progress->stage == "saving" ? t("working") : t("save"));
    _save->setEnabled(may && isDirty && valid());
    _cancelEdits->setVisible(isDirty);
    _cancelEdits->setEnabled(may);
    _saveFirst->setVisible(isDirty);

    // Connection
    if (isConnected) {
        _status->setText(t("connected") + QStringLiteral(": ") +
                         (account.accountLabel ? QString::fromStdString(*account.accountLabel)
                                               : cloudPanelDriveName(_edited->provider)));
    } else if (account.status == CloudBackupConnectionStatus::expired) {
        _status->setText(t("expired"));
    } else if (account.status == CloudBackupConnectionStatus::missingConfiguration ||
               account.status == CloudBackupConnectionStatus::unsupported) {
        _status->setText(t("unavailable"));
    } else {
        _status->setText(t("disconnected"));
    }
    _connect->setEnabled(may && !isDirty && account.status != CloudBackupConnectionStatus::connected &&
                         account.status != CloudBackupConnectionStatus::missingConfiguration &&
                         account.status != CloudBackupConnectionStatus::unsupported);
    _disconnect->setVisible(isConnected);
    _disconnect->setEnabled(may && !isDirty);

    // Recovery key
    _keyReady->setVisible(hasKey);
    _viewKey->setVisible(hasKey);
    _viewKey->setEnabled(may);
    _createKey->setVisible(!hasKey);
    _importKey->setVisible(!hasKey);
    _createKey->setEnabled(may);
    _importKey->setEnabled(may);

    // Backups
    const auto settings = _service.settings();
    _lastSuccess->setText(t("lastSuccess") + QStringLiteral(": ") +
                          (settings.lastSuccessUtc ? dateText(*settings.lastSuccessUtc) : t("never")));
    const auto code = _service.errorCode() ? _service.errorCode() : settings.lastErrorCode;
    _errorLine->setVisible(code.has_value());
    if (code) _errorLine->setText(codeText(*code));
    _retentionWarning->setVisible(_service.warningCode() == "retention_failed");
    _backupNow->setEnabled(may && !isDirty && isConnected && hasKey);
    _progress->setVisible(_service.isBusy());
    if (_service.isBusy()) _progress->refresh();
    _completed->setVisible(!_service.isBusy() && _uploadCompleted);
    _completedLabel->setText(t("backupComplete") + QStringLiteral(" ") + QLocale().toString(100) + QLocale().percent());
    _refresh->setEnabled(may && isConnected);
    refreshHistory();
}

int CloudBackupPanel::rowHeight() const {
    const QFontMetrics metrics(AppTheme::textStyle(TextRole::BodyMedium, AppTheme::isDarkActive()).font);
    int height = 80;
    for (const CloudBackupObject& object : _backups) {
        const QRect name = metrics.boundingRect(QRect(0, 0, 388, 10000), Qt::TextWordWrap | Qt::TextWrapAnywhere,
                                                QString::fromStdString(object.name));
        const QRect date = metrics.boundingRect(QRect(0, 0, 148, 10000), Qt::TextWordWrap, dateText(object.modifiedAt));
        height = std::max({height, name.height() + 32, date.height() + 32});
    }
    return height;
}

void CloudBackupPanel::refreshHistory() {
    if (!_historyHost) return;
    const bool may = allowed();
    const bool restorable = may && !dirty();
    std::string shape = std::to_string(_page) + "|" + (may ? "a" : "-") + (restorable ? "r" : "-") +
                        (_nextPageToken ? "n" : "-") + "|" + std::to_string(_backups.size());
    for (const auto& object : _backups) shape += "|" + object.id;
    if (shape == _historyShape) return;
    _historyShape = shape;
    while (QLayoutItem* item = _historyHost->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }

    auto* model = new QStandardItemModel(static_cast<int>(_backups.size()), 4, this);
    model->setHorizontalHeaderLabels({t("backup"), t("date"), t("size"), t("actions")});
    for (int row = 0; row < static_cast<int>(_backups.size()); ++row) {
        const CloudBackupObject& object = _backups[static_cast<std::size_t>(row)];
        model->setItem(row, 0, new QStandardItem(QString::fromStdString(object.name)));
        model->setItem(row, 1, new QStandardItem(dateText(object.modifiedAt)));
        const double megabytes = static_cast<double>(object.size) / 1024.0 / 1024.0;
        model->setItem(row, 2, new QStandardItem(QString::number(megabytes, 'f', 1) + QStringLiteral(" MB")));
        model->setItem(row, 3, new QStandardItem);
    }
    const auto itemsFor = [this, restorable](int row) {
        TableActionItems items;
        if (row < 0 || row >= static_cast<int>(_backups.size())) return items;
        const CloudBackupObject object = _backups[static_cast<std::size_t>(row)];
        QPointer<CloudBackupPanel> self(const_cast<CloudBackupPanel*>(this));
        items.push_back(TableActionItem{.label = t("restore"),
                                        .icon = {},
                                        .onSelected = [self, object] { if (self) self->restore(object); },
                                        .destructive = false,
                                        .enabled = restorable});
        return items;
    };
    SmallDataTableOptions options;
    options.columns = {{t("backup"), 420}, {t("date"), 180}, {t("size"), 100}, {t("actions"), 80}};
    options.rowHeight = rowHeight();
    options.rowActions = [itemsFor](int row) -> std::optional<TableRowMenu> { return TableRowMenu{itemsFor(row)}; };
    auto* empty = new QLabel(t("empty"));
    empty->setObjectName(QStringLiteral("cloud-backup-history-empty"));
    empty->setAlignment(Qt::AlignCenter);
    _table = new SmallDataTable(model, options, empty);
    _table->setObjectName(QStringLiteral("cloud-backup-history-table"));
    model->setParent(_table);
    for (int row = 0; row < static_cast<int>(_backups.size()); ++row) {
        auto* menu = new TableActionMenu(itemsFor(row), {.label = t("actions")});
        menu->setObjectName(QStringLiteral("cloud-backup-row-actions-%1").arg(row));
        _table->scrollingView()->setIndexWidget(model->index(row, 3), menu);
    }
    _historyHost->addWidget(_table);

    auto* spacing = new QWidget;
    spacing->setObjectName(QStringLiteral("cloud-backup-pagination-spacing"));
    auto* spacingLayout = new QVBoxLayout(spacing);
    spacingLayout->setContentsMargins(0, 8, 0, 8);
    QPointer<CloudBackupPanel> self(this);
    DataCursorPagination::Options pager;
    pager.pageIndex = _page;
    pager.previousTooltip = t("previous");
    pager.nextTooltip = t("next");
    pager.visibleCount = static_cast<int>(_backups.size());
    if (may && _page > 0) pager.onPrevious = [self] { if (self) self->history(self->_page - 1); };
    if (may && _nextPageToken) pager.onNext = [self] { if (self) self->history(self->_page + 1); };
    _pager = new DataCursorPagination(pager, spacing);
    _pager->setObjectName(QStringLiteral("cloud-backup-pager"));
    spacingLayout->addWidget(_pager);
    _historyHost->addWidget(spacing);
}

// --- Actions --------------------------------------------------------------------------------------

void CloudBackupPanel::notify(const QString& message, bool error) {
    showAppNotification(this, message, error ? AppNotificationType::error : AppNotificationType::success);
}

void CloudBackupPanel::perform(std::function<void()> work, std::optional<std::string> successKey,
                               std::function<void()> onSuccess) {
    if (busy()) return;
    _working = true;
    refresh();
    QPointer<CloudBackupPanel> self(this);
    runInBackground(
        this, std::move(work),
        [self, successKey, onSuccess] {
            if (!self) return;
            self->_working = false;
            if (onSuccess) onSuccess();
            if (successKey) self->notify(self->t(*successKey));
            self->refresh();
        },
        [self](std::exception_ptr failure) {
            SupportLogger::error(kCloudPanelSource, "action", "CloudBackupFailure(" + cloudBackupFailureCode(failure) + ")");
            if (!self) return;
            self->_working = false;
            self->notify(self->errorText(failure), true);
            self->refresh();
        });
}

void CloudBackupPanel::save() {
    if (!dirty() || !valid() || busy() || !_service.canAccess()) return;
    SupportLogger::action(kCloudPanelSource, "saveSettings");
    const CloudBackupSettings edited = *values();
    LocalCloudBackupService* service = &_service;
    QPointer<CloudBackupPanel> self(this);
    perform([service, edited] { service->saveSettings(edited); }, "saved", [self] {
        if (self) self->resetEdits();
    });
}

void CloudBackupPanel::connectAccount() {
    if (!allowed() || dirty()) return;
    SupportLogger::action(kCloudPanelSource, "connect");
    LocalCloudBackupService* service = &_service;
    QPointer<CloudBackupPanel> self(this);
    perform([service] { service->connect(); }, "connected", [self] {
        // The history of the newly connected drive, started at once so the panel stays busy
        // between the two and no other action slips in and is refused as busy.
        if (self && self->connected()) self->history(std::nullopt, true);
    });
}

void CloudBackupPanel::disconnectAccount() {
    if (!allowed() || dirty()) return;
    LocalCloudBackupService* service = &_service;
    auto* dialog = new CloudBackupDialog(
        _service,
        {.title = t("disconnect"),
         .actionLabel = t("disconnect"),
         .action = [service] { return std::function<void()>([service] { service->disconnect(); }); }},
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* message = new QLabel(t("disconnectConfirm"));
    message->setWordWrap(true);
    dialog->content()->addWidget(message);
    QPointer<CloudBackupPanel> self(this);
    connect(dialog, &QDialog::finished, this, [self](int result) {
        if (!self || result != QDialog::Accepted) return;
        self->resetEdits();
        self->_backups.clear();  // the page number and its tokens stay
        self->_nextPageToken.reset();
        self->refresh();
        self->notify(self->t("disconnected"));
    });
    dialog->open();
}

void CloudBackupPanel::backup() {
    if (!allowed() || dirty() || !connected() || !_service.hasRecoveryKey()) return;
    SupportLogger::action(kCloudPanelSource, "backupNow");
    _uploadCompleted = false;
    LocalCloudBackupService* service = &_service;
    QPointer<CloudBackupPanel> self(this);
    perform([service] { service->backupNow(); }, std::nullopt, [self] {
        if (!self) return;
        const bool upToDate = self->_service.upToDate();
        self->_uploadCompleted = !upToDate;
        self->notify(self->t(upToDate ? "upToDate" : "backupComplete"));
        self->history(std::nullopt, true);
    });
}

void CloudBackupPanel::history(std::optional<int> page, bool reset) {
    if (busy()) return;
    const int target = reset ? 0 : page.value_or(_page);
    if (!reset && (target < 0 || target >= static_cast<int>(_pageTokens.size()))) return;
    const std::optional<std::string> token = reset ? std::nullopt : _pageTokens[static_cast<std::size_t>(target)];
    auto result = std::make_shared<CloudBackupObjectPage>();
    LocalCloudBackupService* service = &_service;
    QPointer<CloudBackupPanel> self(this);
    perform([service, token, result] { *result = service->listBackups(token); }, std::nullopt, [self, result, reset, target] {
        if (!self) return;
        if (reset) self->_pageTokens.assign(1, std::nullopt);
        self->_backups = result->objects;
        self->_nextPageToken = result->nextPageToken;
        self->_page = target;
        if (static_cast<int>(self->_pageTokens.size()) > target + 1) self->_pageTokens.resize(static_cast<std::size_t>(target) + 1);
        if (self->_nextPageToken) self->_pageTokens.push_back(self->_nextPageToken);
    });
}

// --- Keys and leaving -----------------------------------------------------------------------------

bool CloudBackupPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == _interval || watched == _retention)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !busy()) {
            auto* field = static_cast<QLineEdit*>(watched);
            const int max = field == _interval ? 168 : 100;
            bool ok = false;
            int value = field->text().trimmed().toInt(&ok);
            if (!ok) value = 1;
            value += key->key() == Qt::Key_Up ? 1 : -1;
            field->setText(QString::number(std::clamp(value, 1, max)));
            refresh();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CloudBackupPanel::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && !_loading) {
        // Keep what is typed across the rebuild.
        const auto typed = values();
        build();
        if (typed && _interval) {
            _interval->setText(QString::number(typed->intervalHours));
            _retention->setText(QString::number(typed->retentionCount));
        }
    }
}

void CloudBackupPanel::requestLeave(std::function<void()> leave) {
    if (_leaveConfirmed || (!dirty() && !busy())) {
        if (leave) leave();
        return;
    }
    if (busy()) return;
    auto* dialog = new CloudBackupDialog(
        _service, {.title = t("discard"), .actionLabel = t("acknowledge"), .action = [] { return std::function<void()>(); }},
        this);
    dialog->setObjectName(QStringLiteral("cloud-backup-discard-dialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* message = new QLabel(t("discardMessage"));
    message->setWordWrap(true);
    dialog->content()->addWidget(message);
    QPointer<CloudBackupPanel> self(this);
    connect(dialog, &QDialog::finished, this, [self, leave](int result) {
        if (!self || result != QDialog::Accepted) return;
        self->_leaveConfirmed = true;
        QTimer::singleShot(0, self.data(), [self, leave] {
            if (self) self->requestLeave(leave);
        });
    });
    dialog->open();
}

}  // namespace shelvora

#include "moc_cloud_backup_panel.cpp"
