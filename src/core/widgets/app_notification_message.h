#pragma once

#include <QFrame>
#include <QString>

#include <functional>

#include "core/widgets/app_notification_style.h"
#include "core/widgets/ui_timer.h"

namespace shelvora {

class AppNotificationContent;

struct AppNotificationMessageOptions {
    QString message{};
    AppNotificationType type{AppNotificationType::info};
    // Asked to remove the banner (close button, or 14 seconds passed). The banner never removes
    // itself; owners that must keep a persistent banner pass a callback that does nothing.
    std::function<void()> onClose{};
    QString closeTooltip{};     // empty: the localized "Close"
    QString closeButtonName{};  // object name of the close button
    QString actionLabel{};
    std::function<void()> onAction{};
    // No close button and no timer.
    bool persistent{false};
};

// An inline banner a page places in its own layout (above a form's buttons, under a scan field).
// It asks to close after 14 seconds unless persistent. Screen readers announce it when it appears
// and when its message changes.
class AppNotificationMessage : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCloseAfterMs = 14000;

    explicit AppNotificationMessage(AppNotificationMessageOptions options, QWidget* parent = nullptr);

    // The owner's new parameters. The 14 seconds start over only when the message, the type or
    // the persistence changed; a new callback, action or tooltip alone keeps the running timer.
    void setOptions(AppNotificationMessageOptions options);
    const AppNotificationMessageOptions& options() const { return _options; }

    bool isCloseScheduled() const { return _closeTimer.isActive(); }
    AppNotificationContent* content() const { return _content; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyLook();
    void scheduleClose();
    void close();
    void announce();

    AppNotificationMessageOptions _options;
    AppNotificationContent* _content = nullptr;
    UiTimer _closeTimer;
    bool _styledDark = false;
};

}  // namespace shelvora
