#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "core/models/library.h"
#include "core/utils/iso_time.h"
#include "features/dashboard/domain/organization_context.h"

class QWidget;

namespace shelvora {

class AppConfig;

// The header's texts in the interface language, as Qt strings ("%1" ready for arg()).
struct ShellHeaderTexts {
    QString admin, profile, profileWithRole, roleLine, openMenu, back, selectLibrary, notifications,
        unreadNotifications, loadingNotifications, notificationsLoadFailed, retry, noNewNotifications,
        notificationActivity, system, editProfile, logout;

    static ShellHeaderTexts current();
};

// An inbox time as the organization writes dates and times: the date, a blank and the time, in
// the organization's zone in cloud mode.
QString formatInboxTime(const AppConfig& config, SystemTime time);

// The organization placeholders' texts in the interface language.
OrganizationContextTexts organizationContextTextsNow();

struct ShellHeaderState;
class NotificationInboxState;
// What a header shows for the loaded organizations and libraries (placeholders before a load).
ShellHeaderState shellHeaderStateFor(const AppConfig& config, const std::vector<Tenant>& tenants,
                                     const std::vector<Library>& libraries,
                                     const std::optional<std::filesystem::path>& logoFile, bool libraryMenuOpen,
                                     const NotificationInboxState& inbox);

// Draws a header bar: the surface with a hairline at the bottom.
void paintHeaderBar(QWidget& bar);

// Tells a header the width of its window now and after every resize of that window (headers
// measure the window, not themselves).
class WindowWidthWatch : public QObject {
public:
    WindowWidthWatch(QWidget& header, std::function<void(int width)> onWidth);
    // Call from the header's showEvent: follows the window the header is in now.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& _header;
    std::function<void(int)> _onWidth;
    QPointer<QWidget> _window;
};

}  // namespace shelvora
