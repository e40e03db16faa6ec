#pragma once

#include <QFrame>
#include <QPointer>

#include <optional>

#include "core/widgets/app_notification_style.h"
#include "core/widgets/ui_timer.h"

namespace shelvora {

class AppNotificationContent;

// A short message floating at the bottom of a window with its own close button. It goes by itself
// after its duration; a new one replaces the one shown, so a window shows at most one. Typed
// notifications take their type's icon and colours; plain messages keep the snack-bar colours.
class SnackBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultDurationMs = 4000;
    static constexpr int kNotificationDurationMs = 14000;

    // Shows `text` over the window of `anchor`. Answers the snack bar (owned by that window).
    static SnackBar* showMessage(QWidget* anchor, const QString& text, int durationMs = kDefaultDurationMs);
    // Shows a typed notification for 14 seconds.
    static SnackBar* showNotification(QWidget* anchor, const QString& text, AppNotificationType type);
    // The snack bar shown over the window of `anchor`, or null.
    static SnackBar* current(const QWidget* anchor);

    QString text() const;
    std::optional<AppNotificationType> type() const { return _type; }
    AppNotificationContent* content() const { return _content; }

    // Hides it at once; it is deleted with the next turn of the event loop.
    void dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* host, const QString& text, std::optional<AppNotificationType> type);
    static SnackBar* present(QWidget* anchor, const QString& text, std::optional<AppNotificationType> type,
                          int durationMs);
    void place();

    std::optional<AppNotificationType> _type;
    AppNotificationContent* _content = nullptr;
    UiTimer _lifetime;
};

// Reports the outcome of an action in the window of `context`: replaces the notification shown
// there and stays 14 seconds or until closed.
void showAppNotification(QWidget* context, const QString& message, AppNotificationType type);

}  // namespace shelvora
