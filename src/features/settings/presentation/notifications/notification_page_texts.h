#pragma once

#include <QString>

#include <exception>
#include <string_view>

#include "core/localization/notification_management_texts.h"

class QVBoxLayout;
class QWidget;

namespace shelvora {

// The page's texts in the interface language.
const NotificationManagementTexts& notificationTexts();
QString notificationText(std::string_view text);
// The section panel filling `section`: a card with one scrolling column inside, answered.
QVBoxLayout* makeNotificationSectionPanel(QWidget* section, const char* objectName);
// A failed call's own text in a plain snack bar over the window of `anchor`.
void showNotificationFailure(QWidget* anchor, const std::exception_ptr& failure);

}  // namespace shelvora
