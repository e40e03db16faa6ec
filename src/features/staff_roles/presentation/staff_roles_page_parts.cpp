#include "features/staff_roles/presentation/staff_roles_page_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/localization_scope.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/table_icons.h"
#include "features/member_types/presentation/member_catalogue_ui.h"

namespace shelvora {

namespace {

constexpr QRgb kStaffRoleTeal = 0xFF14B8A6;
constexpr QRgb kStaffRoleRed = 0xFFEF4444;

// A rounded bar of the skeleton: `share` of the row's width, `height` high.
class StaffRoleSkeletonBar : public QWidget {
public:
    StaffRoleSkeletonBar(double share, int height, QWidget* parent) : QWidget(parent), _share(share) {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(AppColors::forTheme(AppTheme::isDarkActive()).mutedText, 0.22));
        const int width = static_cast<int>(this->width() * _share);
        QRect bar(0, 0, width, height());
        if (layoutDirection() == Qt::RightToLeft) bar.moveRight(rect().right());
        painter.drawRoundedRect(bar, height() / 2.0, height() / 2.0);
    }

private:
    double _share;
};

// The identity tile: a rounded teal square with a crown (built-in) or a badge, drawn once per kind.
QPixmap staffRoleTilePixmap(bool builtIn) {
    static QPixmap tiles[2];
    QPixmap& tile = tiles[builtIn ? 1 : 0];
    if (!tile.isNull()) return tile;
    const qreal ratio = 2.0;
    QPixmap canvas(QSize(36, 36) * ratio);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(kStaffRoleTeal, 0.14));
    painter.drawRoundedRect(QRectF(0, 0, 36, 36), 10, 10);
    const QColor teal = QColor::fromRgba(kStaffRoleTeal);
    const QPixmap icon = builtIn ? ControlIcons::crown(20, teal) : TableIcons::badge(20, teal);
    const QSizeF size = icon.deviceIndependentSize();
    painter.drawPixmap(QPointF((36 - size.width()) / 2, (36 - size.height()) / 2), icon);
    painter.end();
    tile = canvas;
    return tile;
}

QFrame* staffRoleCard(QWidget* parent) {
    auto* card = new QFrame(parent);
    AppTheme::setCard(card);
    return card;
}

}  // namespace

const StaffRoleTexts& staffRoleTexts() { return staffRoleTexts(LocalizationScope::current()); }

QString staffRoleText(std::string_view StaffRoleTexts::*text) { return LocalizationScope::text(staffRoleTexts().*text); }

StaffRolesSkeleton::StaffRolesSkeleton(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("staff-roles-skeleton"));
    const QColor teal = QColor::fromRgba(kStaffRoleTeal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* top = staffRoleCard(this);
    top->setFixedHeight(120);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    auto* tile = new QFrame(top);
    tile->setFixedSize(48, 48);
    tile->setStyleSheet(QStringLiteral("QFrame{background:rgba(20,184,166,0.14);border-radius:14px;}"));
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new BusySpinner(20, teal, tile), 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    auto* bars = new QVBoxLayout;
    bars->setSpacing(0);
    bars->addStretch(1);
    bars->addWidget(new StaffRoleSkeletonBar(0.22, 10, top));
    bars->addSpacing(12);
    bars->addWidget(new StaffRoleSkeletonBar(0.38, 20, top));
    bars->addSpacing(10);
    bars->addWidget(new StaffRoleSkeletonBar(0.56, 12, top));
    bars->addStretch(1);
    row->addLayout(bars, 1);
    column->addWidget(top);
    auto* body = staffRoleCard(this);
    body->setFixedHeight(360);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->addWidget(new BusySpinner(28, teal, body), 0, Qt::AlignCenter);
    column->addWidget(body);
    column->addStretch(1);
}

StaffRolesStatusCard::StaffRolesStatusCard(std::function<void()> onClose, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("staff-roles-status"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(10);
    _icon = new QLabel(this);
    row->addWidget(_icon, 0, Qt::AlignVCenter);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("staff-roles-status-text"));
    _text->setWordWrap(true);
    _text->setAlignment(readingSideAlignment());
    _text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(_text, 1);
    _close = new QPushButton(this);
    _close->setObjectName(QStringLiteral("staff-roles-status-close"));
    _close->setToolTip(staffRoleText(&StaffRoleTexts::close));
    _close->setAccessibleName(staffRoleText(&StaffRoleTexts::close));
    AppTheme::setButtonVariant(_close, ButtonVariant::Text);
    connect(_close, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
    row->addWidget(_close, 0, Qt::AlignVCenter);
    hide();
}

void StaffRolesStatusCard::present(const QString& notice, const QString& error) {
    _error = !error.isEmpty();
    const QString shown = _error ? error : notice;
    setVisible(!shown.isEmpty());
    if (shown.isEmpty()) return;
    const QColor colour = QColor::fromRgba(_error ? kStaffRoleRed : kStaffRoleTeal);
    _text->setText(shown);
    _text->setStyleSheet(QStringLiteral("color:%1;font-weight:700;background:transparent;")
                             .arg(_error ? QStringLiteral("#dc2626") : colour.name()));
    _icon->setPixmap(_error ? ControlIcons::errorCircleOutline(20, colour) : ControlIcons::checkCircleOutline(20, colour));
    _close->setIcon(ControlIcons::icon(ControlIcons::close(16, colour)));
    setStyleSheet(QStringLiteral("#staff-roles-status{background:%1;border:1px solid %2;border-radius:14px;}")
                      .arg(AppColors::withOpacity(colour.rgba(), 0.08).name(QColor::HexArgb),
                           AppColors::withOpacity(colour.rgba(), 0.35).name(QColor::HexArgb)));
}

QString StaffRolesStatusCard::text() const { return isHidden() ? QString() : _text->text(); }

DeleteStaffRoleDialog::DeleteStaffRoleDialog(const StaffRole& role, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("staff-role-delete"));
    setWindowTitle(staffRoleText(&StaffRoleTexts::deleteTitle));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* title = new QLabel(staffRoleText(&StaffRoleTexts::deleteTitle), this);
    AppTheme::setTextRole(title, TextRole::TitleMedium);
    column->addWidget(title);
    auto* message = new QLabel(staffRoleText(&StaffRoleTexts::deleteMessage).arg(QString::fromStdString(role.name)), this);
    message->setObjectName(QStringLiteral("staff-role-delete-message"));
    message->setWordWrap(true);
    message->setMinimumWidth(360);
    message->setAlignment(readingSideAlignment());
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    _cancel = new QPushButton(staffRoleText(&StaffRoleTexts::cancel), this);
    AppTheme::setButtonVariant(_cancel, ButtonVariant::Text);
    connect(_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(_cancel);
    _delete = new QPushButton(staffRoleText(&StaffRoleTexts::deleteAction), this);
    _delete->setObjectName(QStringLiteral("staff-role-delete-confirm"));
    _delete->setStyleSheet(QStringLiteral("QPushButton{background:#EF4444;color:white;border:none;border-radius:10px;"
                                          "padding:8px 18px;font-weight:700;}QPushButton:hover{background:#DC2626;}"));
    connect(_delete, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(_delete);
    column->addLayout(buttons);
}

bool DeleteStaffRoleDialog::ask(QWidget* parent, const StaffRole& role) {
    DeleteStaffRoleDialog dialog(role, parent);
    return dialog.exec() == QDialog::Accepted;
}

QWidget* makeStaffRoleIdentity(const StaffRole& role) {
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("staff-role-identity"));
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* tile = new QLabel(cell);
    tile->setObjectName(QStringLiteral("staff-role-tile"));
    tile->setFixedSize(36, 36);
    tile->setPixmap(staffRoleTilePixmap(role.isProtected));
    row->addWidget(tile, 0, Qt::AlignVCenter);
    const QString builtIn = role.isProtected ? staffRoleText(&StaffRoleTexts::builtInRole) : QString();
    row->addWidget(makeCatalogueIdentity(QString::fromStdString(role.name), builtIn), 1);
    return cell;
}

namespace {

// A rounded pill drawn by itself: the tables of the page build many and a style sheet on each
// would cost more than the rest of the row.
class StaffRolePillLabel : public QLabel {
public:
    StaffRolePillLabel(const QString& text, const QColor& colour, const QColor& fill, QWidget* parent)
        : QLabel(text, parent), _colour(colour), _fill(fill) {
        setObjectName(QStringLiteral("staff-role-pill"));
        setContentsMargins(12, 3, 12, 3);
        QFont bold = font();
        bold.setWeight(QFont::Bold);
        setFont(bold);
    }

protected:
    // Drawn here rather than by the label, so the application's style sheet does not recolour it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_fill);
        painter.drawRoundedRect(QRectF(rect()), 11, 11);
        painter.setPen(_colour);
        painter.setFont(font());
        painter.drawText(contentsRect(), Qt::AlignCenter, text());
    }

private:
    QColor _colour;
    QColor _fill;
};

QWidget* staffRolePill(const QString& text, const QColor& colour, const QColor& fill, bool centred) {
    auto* cell = new QWidget;
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    if (centred) line->addStretch(1);
    line->addWidget(new StaffRolePillLabel(text, colour, fill, cell), 0, Qt::AlignVCenter);
    line->addStretch(1);
    return cell;
}

}  // namespace

QWidget* makeStaffRoleStatusPill(bool active, bool centred) {
    const QRgb colour = active ? kStaffRoleTeal : kStaffRoleRed;
    QWidget* cell = staffRolePill(staffRoleText(active ? &StaffRoleTexts::active : &StaffRoleTexts::inactive),
                                  QColor::fromRgba(colour), AppColors::withOpacity(colour, 0.14), centred);
    cell->setObjectName(QStringLiteral("staff-role-status"));
    return cell;
}

QWidget* makeStaffRoleMetricPill(const QString& text) {
    const bool dark = AppTheme::isDarkActive();
    QWidget* cell = staffRolePill(text, dark ? QColor(0xcb, 0xd5, 0xe1) : QColor(0x47, 0x55, 0x69),
                                  AppColors::withOpacity(0xFF64748B, 0.16), false);
    cell->setObjectName(QStringLiteral("staff-role-metric"));
    return cell;
}

}  // namespace shelvora

#include "moc_staff_roles_page_parts.cpp"
