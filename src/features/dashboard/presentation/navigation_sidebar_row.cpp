#include "features/dashboard/presentation/navigation_sidebar_row.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include "core/theme/app_fonts.h"
#include "core/widgets/control_icons.h"
#include "features/dashboard/presentation/shell_header_icons.h"
#include "core/widgets/reading_elision.h"

namespace shelvora {

namespace {

const QColor kNavigationTeal(0x14, 0xB8, 0xA6);
const QColor kNavigationSlate(0x94, 0xA3, 0xB8);

}  // namespace

QPixmap navigationIcon(const QString& key, int size, const QColor& colour) {
    if (key == QLatin1String("dashboard") || key == QLatin1String("category")) return ControlIcons::grid(size, colour);
    if (key == QLatin1String("collections") || key == QLatin1String("book") || key == QLatin1String("guide")) {
        return ControlIcons::openBook(size, colour);
    }
    if (key == QLatin1String("periodical") || key == QLatin1String("reservation")) return ControlIcons::bookmark(size, colour);
    if (key == QLatin1String("register") || key == QLatin1String("report") || key == QLatin1String("invoice") ||
        key == QLatin1String("history") || key == QLatin1String("analytics") || key == QLatin1String("schedule")) {
        return ControlIcons::table(size, colour);
    }
    if (key == QLatin1String("members") || key == QLatin1String("person") || key == QLatin1String("visitors") ||
        key == QLatin1String("pending") || key == QLatin1String("contact")) {
        return ShellHeaderIcons::person(size, colour);
    }
    if (key == QLatin1String("card") || key == QLatin1String("role") || key == QLatin1String("plan")) return ControlIcons::idBadge(size, colour);
    if (key == QLatin1String("settings") || key == QLatin1String("advanced") || key == QLatin1String("organization")) {
        return ShellHeaderIcons::settings(size, colour);
    }
    if (key == QLatin1String("library") || key == QLatin1String("location") || key == QLatin1String("reading_room") ||
        key == QLatin1String("public")) {
        return ShellHeaderIcons::library(size, colour);
    }
    if (key == QLatin1String("bell")) return ShellHeaderIcons::bell(size, colour);
    if (key == QLatin1String("search")) return ControlIcons::search(size, colour);
    if (key == QLatin1String("info")) return ControlIcons::infoCircle(size, colour);
    if (key == QLatin1String("warning")) return ControlIcons::warningTriangle(size, colour);
    if (key == QLatin1String("update") || key == QLatin1String("migration") || key == QLatin1String("remap") ||
        key == QLatin1String("circulation") || key == QLatin1String("loan")) {
        return ControlIcons::refresh(size, colour);
    }
    if (key == QLatin1String("help") || key == QLatin1String("support") || key == QLatin1String("community")) {
        return ControlIcons::lightBulb(size, colour);
    }
    if (key == QLatin1String("quality")) return ControlIcons::checkCircleOutline(size, colour);
    if (key == QLatin1String("donation")) return ControlIcons::heart(size, colour);
    return ShellHeaderIcons::sparkle(size, colour);
}

void NavigationSidebarRow::setCount(std::optional<long long> count, QString compactCount) {
    if (_look.count == count && _look.compactCount == compactCount) return;
    _look.count = count;
    _look.compactCount = std::move(compactCount);
    update();
}

NavigationSidebarRow::NavigationSidebarRow(Look look, QWidget* parent) : QAbstractButton(parent), _look(std::move(look)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setText(_look.label);
    setAccessibleName(_look.label);
    const QString full = _look.count ? _look.label + QStringLiteral(": ") + QString::number(*_look.count) : _look.label;
    // Rail: top-level rows name their count, entries only their label; wide: the badge explains itself.
    if (!_look.wide) setToolTip(_look.subItem ? _look.label : full);
    else if (_look.count) setToolTip(full);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize NavigationSidebarRow::sizeHint() const {
    if (!_look.wide) return {64, _look.subItem ? 40 : 48};
    return {240, _look.subItem ? 36 : 44};
}

void NavigationSidebarRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: click(); return;
        case Qt::Key_Down: focusNextChild(); return;
        case Qt::Key_Up: focusPreviousChild(); return;
        default: QAbstractButton::keyPressEvent(event);
    }
}

void NavigationSidebarRow::enterEvent(QEnterEvent* event) {
    _hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NavigationSidebarRow::leaveEvent(QEvent* event) {
    _hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NavigationSidebarRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = _look.active ? kNavigationTeal : kNavigationSlate;
    const bool rtl = isRightToLeft();

    // The rounded box: wide top rows keep 16 px at each side, entries 32 on the reading side and 16 on
    // the other.
    QRect box = rect();
    if (_look.wide && _look.subItem) box = rtl ? box.adjusted(16, 2, -32, -2) : box.adjusted(32, 2, -16, -2);
    else if (_look.wide) box = box.adjusted(16, 2, -16, -2);
    else box = box.adjusted(8, 2, -8, -2);
    QColor fill = Qt::transparent;
    if (_look.active) fill = QColor(0x14, 0xB8, 0xA6, 26);
    else if (_hovered || isDown()) fill = QColor(255, 255, 255, 15);
    painter.setPen(hasFocus() ? QPen(kNavigationTeal, 1.5) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    const int iconSize = _look.subItem ? 16 : 20;
    const QPixmap icon = navigationIcon(_look.iconKey, iconSize, ink);
    if (!_look.wide) {
        painter.drawPixmap(box.center().x() - iconSize / 2 + 1, box.center().y() - iconSize / 2 + 1, icon);
        if (_look.chevronExpanded) {
            const QPixmap chevron = ControlIcons::chevronDown(12, ink);
            QTransform turn;
            if (!*_look.chevronExpanded) turn.rotate(rtl ? 90 : -90);
            painter.drawPixmap(box.right() - 14, box.bottom() - 14, chevron.transformed(turn, Qt::SmoothTransformation));
        }
        return;
    }

    const int pad = 12;
    QRect content = box.adjusted(pad, 0, -pad, 0);
    const QRect iconRect = QStyle::alignedRect(layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter, QSize(iconSize, iconSize), content);
    painter.drawPixmap(iconRect.topLeft(), icon);

    QString trailing;
    int trailingWidth = 0;
    const QFont small = AppFonts::scaled(font(), 0.85);
    if (_look.chevronExpanded) {
        trailingWidth = 16;
        const QRect chevronRect = QStyle::alignedRect(layoutDirection(), Qt::AlignRight | Qt::AlignVCenter, QSize(16, 16), content);
        QTransform turn;
        if (!*_look.chevronExpanded) turn.rotate(rtl ? 90 : -90);
        painter.drawPixmap(chevronRect.topLeft(), ControlIcons::chevronDown(16, ink).transformed(turn, Qt::SmoothTransformation));
    } else if (_look.count) {
        trailing = QStringLiteral("(") + _look.compactCount + QStringLiteral(")");
        trailingWidth = QFontMetrics(small).horizontalAdvance(trailing);
        painter.setFont(small);
        painter.setPen(ink);
        // The painter follows the row's direction, so the sides named here are absolute ones.
        painter.drawText(content, int(Qt::AlignVCenter) | int(Qt::AlignAbsolute) | int(rtl ? Qt::AlignLeft : Qt::AlignRight),
                         trailing);
    }

    QFont labelFont = _look.subItem ? AppFonts::scaled(font(), 0.92) : font();
    labelFont.setWeight(_look.active ? QFont::Bold : QFont::Medium);
    painter.setFont(labelFont);
    painter.setPen(ink);
    QRect text = content.adjusted(iconSize + 12, 0, -(trailingWidth ? trailingWidth + 8 : 0), 0);
    if (rtl) text = content.adjusted(trailingWidth ? trailingWidth + 8 : 0, 0, -(iconSize + 12), 0);
    const QString elided = elidedInReadingOrder(QFontMetrics(labelFont), _look.label, text.width());
    painter.drawText(text, int(Qt::AlignVCenter) | int(Qt::AlignAbsolute) | int(rtl ? Qt::AlignRight : Qt::AlignLeft),
                     elided);
}

}  // namespace shelvora

#include "moc_navigation_sidebar_row.cpp"
