#pragma once

#include <QString>

#include "core/utils/iso_time.h"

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

}  // namespace shelvora
