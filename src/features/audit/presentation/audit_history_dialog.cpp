#include "features/audit/presentation/audit_history_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/config/app_config.h"
#include "core/config/paths.h"
#include "core/database/sqlite/modules/audit_module.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/audit_log_service.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_icons.h"
#include "features/audit/presentation/audit_dialog_parts.h"

namespace shelvora {

namespace {

constexpr const char* kAuditLogSource = "AuditHistory";

QString historyText(std::string_view text) { return LocalizationScope::text(text); }

void clearAuditLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
}

std::vector<std::filesystem::path> auditPictureFolders() {
    std::vector<std::filesystem::path> folders;
    for (const bool cloud : {false, true}) {
        try {
            folders.push_back(PathHelper::getProfilesDirectory(cloud));
        } catch (const std::exception&) {
            // No folder, no pictures from it.
        }
    }
    return folders;
}

}  // namespace

AuditHistoryContext AuditHistoryContext::fromConfig(const AppConfig& config) {
    AuditHistoryContext context;
    if (auto* services = dynamic_cast<ServiceBackendManager*>(&config.backendManager())) context.service = services->auditLogs();
    context.mayDeleteEntries = config.hasPermission(AuditModule::kDeletePermission);
    context.cards.timePattern = config.timeFormat();
    context.cards.timezone = config.timezone();
    context.cards.datePattern = config.dateTimeFormat();
    context.cards.pictureFolders = auditPictureFolders();
    return context;
}

AuditHistoryDialog::AuditHistoryDialog(AuditHistoryRequest request, AuditHistoryContext context, QWidget* parent)
    : QDialog(parent), _request(std::move(request)), _context(std::move(context)) {
    setObjectName(QStringLiteral("auditHistoryDialog"));
    setWindowTitle(_request.title);
    setModal(true);
    setMaximumSize(760, 720);
    const bool narrow = isNarrow();
    _context.cards.narrow = narrow;
    const auto& texts = LocalizationScope::current();
    const int margin = narrow ? 8 : 20;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(narrow ? 10 : 14);

    auto* header = new QHBoxLayout;
    header->setSpacing(narrow ? 10 : 14);
    const int tileSize = narrow ? 40 : 48;
    auto* tile = new QLabel(this);
    tile->setFixedSize(tileSize, tileSize);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(TableIcons::history(tileSize / 2, QColor::fromRgba(AppColors::brandTeal)));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 14px;")
                            .arg(AppColors::withOpacity(AppColors::brandTeal, 0.12).name(QColor::HexArgb)));
    header->addWidget(tile, 0, Qt::AlignTop);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto* title = new QLabel(_request.title, this);
    title->setObjectName(QStringLiteral("auditHistoryTitle"));
    title->setWordWrap(true);
    title->setFont(AppTheme::textFont(narrow ? 18 : 22, auditWeight(narrow, 700, 900)));
    auto* subtitle = new QLabel(historyText(texts.audit_subtitle()), this);
    subtitle->setWordWrap(true);
    subtitle->setFont(AppTheme::textFont(13, auditWeight(narrow, 400, 600)));
    subtitle->setStyleSheet(QStringLiteral("color: #64748B;"));
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto* closeIcon = new QToolButton(this);
    closeIcon->setObjectName(QStringLiteral("auditHistoryCloseIcon"));
    closeIcon->setAutoRaise(true);
    closeIcon->setIcon(ControlIcons::icon(ControlIcons::close(20, QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).text))));
    closeIcon->setToolTip(historyText(texts.audit_close()));
    connect(closeIcon, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(closeIcon, 0, Qt::AlignTop);
    column->addLayout(header);

    const QString dividerStyle = QStringLiteral("background: %1; border: none;")
                                     .arg(QColor::fromRgba(AppColors::forTheme(AppTheme::isDarkActive()).border).name());
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setStyleSheet(dividerStyle);
    column->addWidget(divider);

    _bannerSlot = new QWidget(this);
    auto* bannerLayout = new QVBoxLayout(_bannerSlot);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_bannerSlot);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("auditHistoryScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* bodyWidget = new QWidget(scroll);
    _body = new QVBoxLayout(bodyWidget);
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(12);
    scroll->setWidget(bodyWidget);
    column->addWidget(scroll, 1);

    auto* bottomDivider = new QFrame(this);
    bottomDivider->setFixedHeight(1);
    bottomDivider->setStyleSheet(dividerStyle);
    column->addWidget(bottomDivider);
    _close = new QPushButton(historyText(texts.audit_close()), this);
    _close->setObjectName(QStringLiteral("auditHistoryClose"));
    _close->setDefault(true);
    connect(_close, &QPushButton::clicked, this, &QDialog::accept);
    auto* footer = new QHBoxLayout;
    if (!narrow) footer->addStretch(1);
    footer->addWidget(_close, narrow ? 1 : 0);
    column->addLayout(footer);

    resize(760, 640);
    rebuildBody();
}

bool AuditHistoryDialog::isNarrow() const {
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    return window != nullptr && window->width() < kAuditNarrowWidth;
}

bool AuditHistoryDialog::entriesDeletable() const { return _request.allowDelete && _context.mayDeleteEntries; }

std::vector<AuditLogCard*> AuditHistoryDialog::cards() const {
    std::vector<AuditLogCard*> found;
    for (int i = 0; i < _body->count(); ++i) {
        if (auto* card = qobject_cast<AuditLogCard*>(_body->itemAt(i)->widget())) found.push_back(card);
    }
    return found;
}

void AuditHistoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (_loadStarted) return;
    _loadStarted = true;
    // After the first frame, and only while still open.
    QTimer::singleShot(0, this, [this] {
        if (!_closed) load();
    });
}

void AuditHistoryDialog::done(int result) {
    _closed = true;
    if (_confirmation) _confirmation->reject();
    QDialog::done(result);
}

void AuditHistoryDialog::load() {
    _loading = true;
    _error.reset();
    rebuildBody();
    SupportLogger::action(kAuditLogSource, "load entries");
    const std::shared_ptr<AuditLogService> service = _context.service;
    const std::optional<std::string> tenant =
        _request.tenantId && !isBlank(*_request.tenantId) ? _request.tenantId : std::nullopt;
    runInBackground(
        this,
        [service, id = _request.entityId, type = _request.entityType, tenant] {
            if (!service) throw std::runtime_error("no audit log service");
            return service->getAuditLogs(id, type, tenant);
        },
        [this](std::vector<AuditLogEntry> entries) {
            if (_closed) return;
            _entries = std::move(entries);
            _loading = false;
            SupportLogger::action(kAuditLogSource, "load entries succeeded", "count=" + std::to_string(_entries.size()));
            rebuildBody();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error(kAuditLogSource, "load entries", failureLogText(failure));
            if (_closed) return;
            _error = historyText(LocalizationScope::current().audit_loadFailed());
            _loading = false;
            rebuildBody();
        });
}

QMessageBox* AuditHistoryDialog::confirmation() const { return qobject_cast<QMessageBox*>(_confirmation.data()); }

void AuditHistoryDialog::requestDelete(const std::string& entryId) {
    if (!entriesDeletable() || _closed) return;
    const auto& texts = LocalizationScope::current();
    auto* box = new QMessageBox(QMessageBox::NoIcon, historyText(texts.audit_deleteEntry()), historyText(texts.audit_deleteConfirm()),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("auditDeleteConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->addButton(historyText(texts.audit_cancel()), QMessageBox::RejectRole);
    QPushButton* remove = box->addButton(historyText(texts.audit_delete()), QMessageBox::AcceptRole);
    AppTheme::setButtonVariant(remove, ButtonVariant::Error);
    box->setDefaultButton(remove);
    _confirmation = box;
    connect(box, &QMessageBox::finished, this, [this, box, remove, entryId] {
        if (box->clickedButton() == remove && !_closed) deleteEntry(entryId);
    });
    box->open();
}

void AuditHistoryDialog::deleteEntry(const std::string& entryId) {
    SupportLogger::action(kAuditLogSource, "delete entry");
    _deletingId = entryId;
    _error.reset();
    rebuildBody();
    const std::shared_ptr<AuditLogService> service = _context.service;
    runInBackground(
        this,
        [service, entryId] {
            if (!service) throw std::runtime_error("no audit log service");
            service->deleteAuditLog(entryId);
        },
        [this, entryId] {
            if (_closed) return;
            std::erase_if(_entries, [&](const AuditLogEntry& entry) { return entry.id == entryId; });
            SupportLogger::action(kAuditLogSource, "delete entry succeeded");
            if (_deletingId == entryId) _deletingId.reset();
            rebuildBody();
        },
        [this, entryId](std::exception_ptr failure) {
            SupportLogger::error(kAuditLogSource, "delete entry", failureLogText(failure));
            if (_closed) return;
            _error = historyText(LocalizationScope::current().audit_deleteFailed());
            if (_deletingId == entryId) _deletingId.reset();
            rebuildBody();
        });
}

void AuditHistoryDialog::rebuildBody() {
    clearAuditLayout(_bannerSlot->layout());
    if (_error) _bannerSlot->layout()->addWidget(new StatusBanner(*_error, _bannerSlot));
    _bannerSlot->setVisible(_error.has_value());

    clearAuditLayout(_body);
    QWidget* host = _body->parentWidget();
    if (_loading) {
        _body->addWidget(auditLoadingArea(host));
        return;
    }
    if (_entries.empty()) {
        _body->addWidget(auditEmptyArea(historyText(LocalizationScope::current().audit_empty()), host));
        return;
    }
    const bool deletable = entriesDeletable();
    for (const AuditLogEntry& entry : _entries) {
        const std::string id = entry.id;
        _body->addWidget(new AuditLogCard(entry, deletable, _deletingId == id, [this, id] { requestDelete(id); },
                                          _context.cards, host));
    }
    _body->addStretch(1);
}

}  // namespace shelvora

#include "moc_audit_history_dialog.cpp"
