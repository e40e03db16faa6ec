#pragma once

#include <QString>

#include <exception>
#include <string_view>

#include "core/localization/notification_delivery_texts.h"
#include "core/localization/notification_management_texts.h"

class QDialog;
class QFrame;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace shelvora {

// The page's texts in the interface language.
const NotificationManagementTexts& notificationTexts();
QString notificationText(std::string_view text);
// The usage, gateway and history texts in the interface language.
const NotificationDeliveryTexts& deliveryTexts();
// The section panel filling `section`: a card with one scrolling column inside, answered.
QVBoxLayout* makeNotificationSectionPanel(QWidget* section, const char* objectName);
// A list row of the sections: a leading glyph, a bold title over a muted subtitle, and a
// trailing chevron.
QPushButton* makeNotificationListRow(QWidget* parent, const QString& glyph, const QString& title,
                                     const QString& subtitle, bool chevron);
// The dialogs' frame: the bold title, then a scrolling column `contentWidth` wide (answered);
// the dialog's own layout (a QVBoxLayout) takes the buttons below it.
QVBoxLayout* makeNotificationDialogForm(QDialog* dialog, const QString& title, int contentWidth, int spacing);
// A thin line between rows in the border colour.
QFrame* makeNotificationDivider(QWidget* parent);
// A failed call's own text in a plain snack bar over the window of `anchor`.
void showNotificationFailure(QWidget* anchor, const std::exception_ptr& failure);

}  // namespace shelvora
