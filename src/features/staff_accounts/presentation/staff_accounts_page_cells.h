#pragma once

#include <QFrame>
#include <QHash>
#include <QPixmap>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

#include "core/localization/staff_account_texts.h"
#include "core/models/staff_account.h"

class QLabel;
class QWidget;

namespace shelvora {

// The staff texts of the interface language.
const StaffAccountTexts& staffTexts();
QString staffText(std::string_view StaffAccountTexts::*text);

// The picture at a local path, when a file is there; a null pixmap otherwise.
QPixmap staffLocalPicture(const std::string& path);

// The picture scaled to cover a square of `size`, its corners rounded by `radius`.
QPixmap staffClippedPicture(const QPixmap& picture, int size, int radius);

// The identity cell: the 40 × 40 avatar (the picture, else the name's initial), the name in
// bold, the designation in capitals and the employee id in capitals and teal.
QWidget* makeStaffIdentity(const StaffAccount& account, QWidget* owner, QHash<QString, QPixmap>* cache);

// The contact lines: the e-mail and, when there is a phone, the dialing code and phone; each
// with a copy button.
QWidget* makeStaffContact(const StaffAccount& account);

// The status pill, by the lower-cased status: Blocked (red), Restricted (amber), else Active (teal).
QWidget* makeStaffStatusPill(const std::string& status);

// A one-line pill of a card (at most 240 wide, cut with an ellipsis).
QWidget* makeStaffMetricPill(const QString& text);

// The loading placeholder: three rounded blocks 110, 70 and 280 high.
QWidget* makeStaffSkeleton(QWidget* parent);

// The page's status card: the error (red, alert) or the notice (teal, check) in bold, with a
// close button.
class StaffStatusCard : public QFrame {
    Q_OBJECT
public:
    StaffStatusCard(std::function<void()> onClose, QWidget* parent = nullptr);
    void showMessages(const QString& notice, const QString& error);
    QString text() const;
    bool showsError() const { return _error; }

private:
    QLabel* _icon = nullptr;
    QLabel* _text = nullptr;
    bool _error = false;
};

// The message strip in the form's footer: red with an alert icon for an error, teal with a
// check otherwise; at most two lines.
class StaffFooterMessage : public QFrame {
    Q_OBJECT
public:
    explicit StaffFooterMessage(QWidget* parent = nullptr);
    // An empty text hides the strip.
    void showMessage(const QString& text, bool error);
    QString text() const;
    bool isError() const { return _error; }

private:
    QLabel* _icon = nullptr;
    QLabel* _text = nullptr;
    bool _error = false;
};

// The delete confirmation: the title, the message, "Cancel" and a red button with `confirm`.
bool askStaffConfirmation(QWidget* parent, const QString& title, const QString& message, const QString& confirm);

}  // namespace shelvora
