#include "features/audit/presentation/audit_dialog_parts.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/status_icons.h"
#include "core/widgets/table_icons.h"

namespace shelvora {

namespace {

QString auditText(std::string_view text) { return LocalizationScope::text(text); }

constexpr QRgb kAuditAmber = 0xFFFFC107;
constexpr QRgb kAuditDarkAmber = 0xFFA16207;
constexpr QRgb kAuditSlate = 0xFF64748B;

AuditValueWords auditWords() {
    const auto& texts = LocalizationScope::current();
    return {std::string(texts.audit_notAvailable()), std::string(texts.audit_yes()), std::string(texts.audit_no())};
}

QWidget* auditValueBlock(const QString& label, const QString& value, bool narrow, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* caption = new QLabel(label, block);
    caption->setFont(AppTheme::textFont(11, auditWeight(narrow, 600, 900), 0.9));
    caption->setStyleSheet(QStringLiteral("color: #64748B;"));
    auto* text = new QLabel(value, block);
    text->setObjectName(QStringLiteral("auditValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(AppTheme::textFont(13, auditWeight(narrow, 500, 800)));
    const bool dark = AppTheme::isDarkActive();
    text->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; padding: 8px 10px;")
                            .arg(dark ? QStringLiteral("#1E293B") : QStringLiteral("#FFFFFF")));
    column->addWidget(caption);
    column->addWidget(text);
    return block;
}

}  // namespace

QFont::Weight auditWeight(bool narrow, int narrowWeight, int wideWeight) {
    return static_cast<QFont::Weight>(narrow ? narrowWeight : wideWeight);
}

StatusBanner::StatusBanner(const QString& message, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("auditStatusBanner"));
    setStyleSheet(QStringLiteral("#auditStatusBanner { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(AppColors::withOpacity(AppColors::error, 0.08).name(QColor::HexArgb),
                           AppColors::withOpacity(AppColors::error, 0.20).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(ControlIcons::warningTriangle(18, QColor::fromRgba(AppColors::error)));
    _text = new QLabel(message, this);
    _text->setWordWrap(true);
    _text->setFont(AppTheme::textFont(13, static_cast<QFont::Weight>(800)));
    _text->setStyleSheet(QStringLiteral("color: #EF4444; background: transparent; border: none;"));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(_text, 1);
}

QString StatusBanner::message() const { return _text->text(); }

QWidget* auditLoadingArea(QWidget* parent) {
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("auditLoading"));
    area->setFixedHeight(260);
    area->setAccessibleName(auditText(LocalizationScope::current().audit_loading()));
    auto* layout = new QVBoxLayout(area);
    layout->addWidget(new BusySpinner(32, QColor::fromRgba(AppColors::brandTeal), area), 0, Qt::AlignCenter);
    return area;
}

QWidget* auditEmptyArea(const QString& message, QWidget* parent) {
    auto* label = new QLabel(message, parent);
    label->setObjectName(QStringLiteral("auditEmpty"));
    label->setFixedHeight(260);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(AppTheme::textFont(14, static_cast<QFont::Weight>(800)));
    label->setStyleSheet(QStringLiteral("color: #64748B;"));
    return label;
}

EventPill::EventPill(AuditEventKind kind, bool narrow, QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("auditEventPill"));
    const auto& texts = LocalizationScope::current();
    QRgb colour = kAuditDarkAmber;
    QColor background = AppColors::withOpacity(kAuditAmber, 0.16);
    switch (kind) {
        case AuditEventKind::Deleted:
            setText(auditText(texts.audit_eventDeleted()));
            colour = AppColors::error;
            background = AppColors::withOpacity(AppColors::error, 0.10);
            break;
        case AuditEventKind::Created:
            setText(auditText(texts.audit_eventCreated()));
            colour = AppColors::brandTeal;
            background = AppColors::withOpacity(AppColors::brandTeal, 0.12);
            break;
        case AuditEventKind::Migrated: setText(auditText(texts.audit_eventMigrated())); break;
        case AuditEventKind::Updated: setText(auditText(texts.audit_eventUpdated())); break;
    }
    setFont(AppTheme::textFont(12, auditWeight(narrow, 700, 900)));
    setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px;")
                      .arg(QColor::fromRgba(colour).name(), background.name(QColor::HexArgb)));
}

QWidget* metaPill(const QPixmap& icon, const QString& text, bool narrow, QWidget* parent) {
    auto* pill = new QFrame(parent);
    pill->setObjectName(QStringLiteral("auditMetaPill"));
    const bool dark = AppTheme::isDarkActive();
    pill->setStyleSheet(QStringLiteral("#auditMetaPill { background: %1; border-radius: 12px; }")
                            .arg(dark ? QStringLiteral("#1E293B") : QStringLiteral("#EEF2F6")));
    auto* row = new QHBoxLayout(pill);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    auto* glyph = new QLabel(pill);
    glyph->setPixmap(icon);
    auto* label = new QLabel(text, pill);
    label->setObjectName(QStringLiteral("auditMetaText"));
    label->setFont(AppTheme::textFont(12, auditWeight(narrow, 500, 800)));
    row->addWidget(glyph);
    row->addWidget(label);
    return pill;
}

ActorPill::ActorPill(const std::optional<AuditActor>& actor, const QString& name, bool narrow, std::function<void()> onOpen,
                     QWidget* parent)
    : QFrame(parent), _name(name), _onOpen(actor ? std::move(onOpen) : std::function<void()>()) {
    setObjectName(QStringLiteral("auditActorPill"));
    const QColor colour = isClickable() ? QColor::fromRgba(AppColors::brandTeal) : QColor::fromRgba(kAuditSlate);
    setStyleSheet(QStringLiteral("#auditActorPill { background: %1; border-radius: 12px; }")
                      .arg(AppColors::withOpacity(colour.rgba(), 0.10).name(QColor::HexArgb)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 4, 12, 4);
    row->setSpacing(6);
    auto* glyph = new QLabel(this);
    glyph->setPixmap(TableIcons::person(14, colour));
    auto* label = new QLabel(name, this);
    label->setObjectName(QStringLiteral("auditActorName"));
    QFont font = AppTheme::textFont(12, auditWeight(narrow, 600, 900));
    font.setUnderline(isClickable());
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    row->addWidget(glyph);
    row->addWidget(label);
    if (isClickable()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(name);
    }
}

void ActorPill::mouseReleaseEvent(QMouseEvent* event) {
    if (isClickable() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _onOpen();
    QFrame::mouseReleaseEvent(event);
}

void ActorPill::keyPressEvent(QKeyEvent* event) {
    if (isClickable() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        _onOpen();
        return;
    }
    QFrame::keyPressEvent(event);
}

ChangeRow::ChangeRow(const AuditChange& change, bool narrow, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("auditChangeRow"));
    const bool dark = AppTheme::isDarkActive();
    setStyleSheet(QStringLiteral("#auditChangeRow { background: %1; border-radius: 14px; }")
                      .arg(dark ? QStringLiteral("#111C31") : QStringLiteral("#EEF2F6")));
    const auto& texts = LocalizationScope::current();
    const AuditValueWords words = auditWords();
    _heading = new QLabel(QString::fromStdString(auditChangeHeading(change)), this);
    _heading->setWordWrap(true);
    _heading->setFont(AppTheme::textFont(12, auditWeight(narrow, 600, 900), 0.9));
    _before = auditValueBlock(auditText(texts.audit_before()), QString::fromStdString(formatAuditValue(change.oldValue, words)),
                              narrow, this);
    _after = auditValueBlock(auditText(texts.audit_after()), QString::fromStdString(formatAuditValue(change.newValue, words)),
                             narrow, this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 12, 14, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(_heading, 0, 0, 1, 2);
    grid->addWidget(_before, 1, 0);
    grid->addWidget(_after, 1, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

QString ChangeRow::heading() const { return _heading->text(); }
QString ChangeRow::beforeText() const { return _before->findChild<QLabel*>(QStringLiteral("auditValue"))->text(); }
QString ChangeRow::afterText() const { return _after->findChild<QLabel*>(QStringLiteral("auditValue"))->text(); }

void ChangeRow::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const bool sideBySide = width() >= 520;
    if (sideBySide == _sideBySide) return;
    _sideBySide = sideBySide;
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->removeWidget(_after);
    if (sideBySide) {
        grid->addWidget(_after, 1, 1);
        grid->setColumnStretch(1, 1);
    } else {
        grid->addWidget(_after, 2, 0);
        grid->setColumnStretch(1, 0);
    }
}

}  // namespace shelvora

#include "moc_audit_dialog_parts.cpp"
