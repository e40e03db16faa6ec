#include "features/staff_roles/presentation/staff_roles_page_tiles.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/control_icons.h"
#include "core/widgets/reading_elision.h"
#include "core/widgets/reading_side.h"
#include "core/widgets/width_watch.h"
#include "features/staff_roles/presentation/staff_roles_page_parts.h"

namespace shelvora {

namespace {

constexpr int kTilePaddingX = 14;
constexpr int kTileBox = 20;
constexpr int kTileGap = 12;
constexpr int kTileMinHeight = 52;
constexpr int kTwoColumnsFrom = 560;
constexpr int kGroupPadding = 16;

QFont permissionTileFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

PermissionTile::PermissionTile(const StaffRolePermission& permission, bool selected, QWidget* parent)
    : QAbstractButton(parent), _key(permission.key) {
    setObjectName(QStringLiteral("staff-role-tile"));
    setCheckable(true);
    setChecked(selected);
    setText(QString::fromStdString(permission.label));
    setAccessibleName(text());
    setToolTip(text());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(permissionTileFont(font()));
    setFixedHeight(sizeHint().height());
}

QSize PermissionTile::sizeHint() const {
    const QFontMetrics metrics(font());
    return {220, std::max(kTileMinHeight, metrics.lineSpacing() * 2 + 18)};
}

QSize PermissionTile::minimumSizeHint() const { return {120, sizeHint().height()}; }

void PermissionTile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) setFixedHeight(sizeHint().height());
    QAbstractButton::changeEvent(event);
}

QStringList PermissionTile::labelLines(const QFontMetrics&, int width) const {
    return elidedLinesInReadingOrder(font(), text(), width, 2);
}

void PermissionTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::isDarkActive();
    const auto& colours = AppColors::forTheme(dark);
    const QColor teal = QColor::fromRgba(AppColors::brandTeal);
    const bool selected = isChecked();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor border = selected ? teal : QColor::fromRgba(colours.border);
    if (hasFocus()) border = teal;
    painter.setPen(QPen(border, hasFocus() ? 2.0 : 1.0));
    painter.setBrush(selected ? AppColors::withOpacity(AppColors::brandTeal, dark ? 0.18 : 0.10)
                              : QColor::fromRgba(dark ? colours.raisedSurface : colours.surface));
    painter.drawRoundedRect(frame, 12, 12);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int boxX = rtl ? kTilePaddingX : width() - kTilePaddingX - kTileBox;
    const QRectF box(boxX, (height() - kTileBox) / 2.0, kTileBox, kTileBox);
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(teal);
        painter.drawRoundedRect(box, 5, 5);
        const QPixmap mark = ControlIcons::check(14, Qt::white);
        const QSizeF markSize = mark.deviceIndependentSize();
        painter.drawPixmap(QPointF(box.center().x() - markSize.width() / 2, box.center().y() - markSize.height() / 2), mark);
    } else {
        painter.setPen(QPen(QColor::fromRgba(colours.mutedText), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    }

    const int textWidth = width() - 2 * kTilePaddingX - kTileBox - kTileGap;
    const QFontMetrics metrics(font());
    const QStringList lines = labelLines(metrics, textWidth);
    const int textX = rtl ? kTilePaddingX + kTileBox + kTileGap : kTilePaddingX;
    int y = (height() - metrics.lineSpacing() * static_cast<int>(lines.size())) / 2;
    painter.setPen(selected ? (dark ? QColor(0x5e, 0xea, 0xd4) : QColor(0x0f, 0x76, 0x6e)) : QColor::fromRgba(colours.text));
    for (const QString& line : lines) {
        painter.drawText(QRect(textX, y, textWidth, metrics.lineSpacing()), readingSideAlignment(), line);
        y += metrics.lineSpacing();
    }
}

PermissionGroupCard::PermissionGroupCard(const StaffRolePermissionGroup& group, Toggle onToggle,
                                         std::function<void()> onGroupToggle, QWidget* parent)
    : QFrame(parent), _key(group.key) {
    setObjectName(QStringLiteral("staff-role-group"));
    AppTheme::setCard(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kGroupPadding, 12, kGroupPadding, kGroupPadding);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QString::fromStdString(group.label), this);
    title->setObjectName(QStringLiteral("staff-role-group-title"));
    title->setWordWrap(true);
    title->setAlignment(readingSideAlignment());
    title->setStyleSheet(QStringLiteral("font-weight:700;"));
    header->addWidget(title, 1);
    _section = new QPushButton(this);
    _section->setObjectName(QStringLiteral("staff-role-section"));
    _section->setAutoDefault(false);
    AppTheme::setButtonVariant(_section, ButtonVariant::Text);
    connect(_section, &QPushButton::clicked, this, [onGroupToggle = std::move(onGroupToggle)] {
        if (onGroupToggle) onGroupToggle();
    });
    header->addWidget(_section);
    column->addLayout(header);
    _grid = new QGridLayout;
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(10);
    _grid->setVerticalSpacing(10);
    column->addLayout(_grid);
    _tiles.reserve(group.permissions.size());
    for (const auto& permission : group.permissions) {
        auto* tile = new PermissionTile(permission, false, this);
        connect(tile, &QAbstractButton::clicked, this, [onToggle, key = permission.key](bool checked) {
            if (onToggle) onToggle(key, checked);
        });
        _tiles.push_back(tile);
    }
    arrange(1);
    WidthWatch::follow(this, [this](int width) {
        arrange(width - 2 * kGroupPadding >= kTwoColumnsFrom ? 2 : 1);
    });
}

void PermissionGroupCard::arrange(int columns) {
    if (columns == _columns) return;
    _columns = columns;
    for (PermissionTile* tile : _tiles) _grid->removeWidget(tile);
    for (std::size_t index = 0; index < _tiles.size(); ++index) {
        const int at = static_cast<int>(index);
        _grid->addWidget(_tiles[index], at / columns, at % columns);
    }
    for (int column = 0; column < 2; ++column) _grid->setColumnStretch(column, column < columns ? 1 : 0);
}

void PermissionGroupCard::showSelection(const std::function<bool(const std::string&)>& isSelected, bool allSelected) {
    for (PermissionTile* tile : _tiles) {
        const bool selected = isSelected(tile->key());
        if (tile->isChecked() != selected) {
            const QSignalBlocker quiet(tile);
            tile->setChecked(selected);
        }
    }
    _section->setText(staffRoleText(allSelected ? &StaffRoleTexts::uncheckSection : &StaffRoleTexts::checkSection));
}

}  // namespace shelvora

#include "moc_staff_roles_page_tiles.cpp"
