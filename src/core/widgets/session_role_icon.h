#pragma once

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>
#include <string>

#include "core/utils/session_role.h"

namespace shelvora {

// The small mark beside the signed-in user's name: an amber crown for management, a blue open
// book for librarians, a teal bookmark for sub-librarians, a teal badge for other staff. Hidden
// from screen readers: the text beside it says the role.
class SessionRoleIcon : public QWidget {
    Q_OBJECT
public:
    SessionRoleIcon(const std::optional<std::string>& role, int size = 13, QWidget* parent = nullptr);

    void setRole(const std::optional<std::string>& role);
    SessionRoleIconKind kind() const { return _kind; }

    static QColor colourOf(SessionRoleIconKind kind);
    static QPixmap pixmapOf(SessionRoleIconKind kind, int size);

    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SessionRoleIconKind _kind;
    int _size;
};

}  // namespace shelvora
