#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/widgets/app_notification_style.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace shelvora {

// What one notification row shows. The action button appears only with both a label and an
// action; the close button only with showClose.
struct AppNotificationContentOptions {
    QString message{};
    // None: no icon (plain snack-bar messages).
    std::optional<AppNotificationType> type{};
    std::function<void()> onClose{};
    QString closeButtonName{};  // object name of the close button
    QString closeTooltip{};     // empty: the localized "Close"
    QString actionLabel{};
    std::function<void()> onAction{};
    bool showClose{true};
};

// The row shared by the floating notification and the inline banner: icon, message wrapped over
// as many lines as it needs, an optional action and a compact close button.
class AppNotificationContent : public QWidget {
    Q_OBJECT
public:
    explicit AppNotificationContent(QWidget* parent = nullptr);

    void setContent(AppNotificationContentOptions options, const QColor& accent, const QColor& text);

    QLabel* messageLabel() const { return _message; }
    QPushButton* actionButton() const { return _action; }
    QToolButton* closeButton() const { return _close; }

private:
    AppNotificationContentOptions _options;
    QLabel* _icon = nullptr;
    QLabel* _message = nullptr;
    QPushButton* _action = nullptr;
    QToolButton* _close = nullptr;
};

}  // namespace shelvora
