#include "core/widgets/session_role_icon.h"

#include <QPainter>

#include "core/widgets/control_icons.h"

namespace shelvora {

SessionRoleIcon::SessionRoleIcon(const std::optional<std::string>& role, int size, QWidget* parent)
    : QWidget(parent), _kind(sessionRoleIconKind(role)), _size(size) {
    setFixedSize(size, size);
    setRole(role);
}

void SessionRoleIcon::setRole(const std::optional<std::string>& role) {
    _kind = sessionRoleIconKind(role);
    setObjectName(_kind == SessionRoleIconKind::management
                      ? QStringLiteral("management-role-crown")
                      : QStringLiteral("session-role-%1-icon").arg(QString::fromUtf8(sessionRoleIconKindName(_kind).data())));
    update();
}

QColor SessionRoleIcon::colourOf(SessionRoleIconKind kind) {
    switch (kind) {
        case SessionRoleIconKind::management: return QColor(0xF5, 0x9E, 0x0B);
        case SessionRoleIconKind::librarian: return QColor(0x25, 0x63, 0xEB);
        case SessionRoleIconKind::subLibrarian:
        case SessionRoleIconKind::staff: return QColor(0x14, 0xB8, 0xA6);
    }
    return QColor(0x14, 0xB8, 0xA6);
}

QPixmap SessionRoleIcon::pixmapOf(SessionRoleIconKind kind, int size) {
    const QColor colour = colourOf(kind);
    switch (kind) {
        case SessionRoleIconKind::management: return ControlIcons::crown(size, colour);
        case SessionRoleIconKind::librarian: return ControlIcons::openBook(size, colour);
        case SessionRoleIconKind::subLibrarian: return ControlIcons::bookmark(size, colour);
        case SessionRoleIconKind::staff: return ControlIcons::idBadge(size, colour);
    }
    return ControlIcons::idBadge(size, colour);
}

void SessionRoleIcon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, pixmapOf(_kind, _size));
}

}  // namespace shelvora

#include "moc_session_role_icon.cpp"
