#pragma once

#include <QString>

#include <initializer_list>
#include <string>
#include <vector>

class QEvent;
class QLabel;
class QWidget;

namespace shelvora {

template <typename T>
struct AppSelectItem;

// Pieces the circulation dialogs share.

// A hidden message line in the error colour at size 12 (indented under select fields).
QLabel* circulationFieldMessage(QWidget* parent, bool indented = false);
// Shows the text, or hides the line for an empty one.
void setCirculationFieldMessage(QLabel* label, const QString& text);
// The text shown, or empty while hidden.
QString shownCirculationFieldMessage(const QLabel* label);

// Enter or numpad Enter without Shift: the done action of a multi-line reason field.
bool isCirculationSubmitKey(const QEvent* event);

// The payment method choices in the given order ("cash", "card", "bank_transfer", "cheque", "upi",
// "other").
std::vector<AppSelectItem<std::string>> paymentMethodItems(std::initializer_list<const char*> methods);

// Lower case, letters and digits only: how refused field names are compared.
std::string normalizedRefusedFieldName(const std::string& name);

}  // namespace shelvora
