#include "features/audit/presentation/audit_log_card.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/utils/date_formatter.h"
#include "core/utils/text.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/table_icons.h"
#include "features/audit/domain/audit_actor_text.h"
#include "features/audit/domain/audit_change_set.h"
#include "features/audit/presentation/actor_profile_dialog.h"
#include "features/audit/presentation/audit_dialog_parts.h"

namespace shelvora {

namespace {

QString auditCardTime(const AuditLogEntry& entry, const AuditCardSettings& settings) {
    if (!entry.createdAt || isBlank(*entry.createdAt)) return {};
    return QString::fromStdString(DateFormatter::formatIsoStringWithSettings(*entry.createdAt, settings.timePattern,
                                                                             settings.timezone, settings.datePattern));
}

}  // namespace

AuditLogCard::AuditLogCard(const AuditLogEntry& entry, bool allowDelete, bool deleting, std::function<void()> onDelete,
                           const AuditCardSettings& settings, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("auditLogCard"));
    const bool dark = AppTheme::isDarkActive();
    setStyleSheet(QStringLiteral("#auditLogCard { background: %1; border-radius: 18px; }")
                      .arg(dark ? QStringLiteral("#0F172A") : QStringLiteral("#F8FAFC")));
    const auto& texts = LocalizationScope::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new EventPill(auditEventKind(entry.event), settings.narrow, this));
    top->addWidget(metaPill(TableIcons::clock(14, QColor::fromRgba(AppColors::forTheme(dark).mutedText)),
                            auditCardTime(entry, settings), settings.narrow, this));
    const auto name = auditActorPillName(entry);
    const QString shownName = name ? QString::fromStdString(*name) : LocalizationScope::text(texts.audit_system());
    const std::optional<AuditActor> actor = entry.actor;
    const auto folders = settings.pictureFolders;
    const bool narrow = settings.narrow;
    _actor = new ActorPill(actor, shownName, settings.narrow, [this, actor, folders, narrow] {
        if (actor) showActorProfileDialog(this, *actor, folders, narrow);
    }, this);
    top->addWidget(_actor);
    top->addStretch(1);
    if (allowDelete) {
        _delete = new QToolButton(this);
        _delete->setObjectName(QStringLiteral("auditDeleteEntry"));
        _delete->setToolTip(LocalizationScope::text(texts.audit_deleteEntry()));
        _delete->setAccessibleName(_delete->toolTip());
        _delete->setFixedSize(36, 36);
        _delete->setIconSize(QSize(18, 18));
        _delete->setIcon(ControlIcons::icon(TableIcons::deleteBin(18, QColor::fromRgba(AppColors::error))));
        _delete->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 18px; }")
                                   .arg(AppColors::withOpacity(AppColors::error, 0.10).name(QColor::HexArgb)));
        if (deleting) {
            _delete->setEnabled(false);
            new ButtonIconSpinner(_delete, QColor::fromRgba(AppColors::error));
        } else {
            connect(_delete, &QToolButton::clicked, this, [onDelete] { if (onDelete) onDelete(); });
        }
        top->addWidget(_delete, 0, Qt::AlignTop);
    }
    column->addLayout(top);

    const std::vector<AuditChange> changes = buildAuditChangeSet(entry.oldValues, entry.newValues);
    if (changes.empty()) {
        auto* none = new QLabel(LocalizationScope::text(texts.audit_noFieldChanges()), this);
        none->setObjectName(QStringLiteral("auditNoChanges"));
        none->setFont(AppTheme::textFont(13, QFont::Bold));
        column->addWidget(none);
    }
    for (const AuditChange& change : changes) column->addWidget(new ChangeRow(change, settings.narrow, this));
}

}  // namespace shelvora

#include "moc_audit_log_card.cpp"
