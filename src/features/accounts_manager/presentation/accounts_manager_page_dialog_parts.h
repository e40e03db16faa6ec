#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

#include "core/utils/calendar_date.h"
#include "core/widgets/app_select_field.h"
#include "core/widgets/localization_scope.h"

class QBoxLayout;
class QScrollArea;
class QVBoxLayout;
class QLabel;
class QObject;
class QPushButton;
class QValidator;
class QWidget;

namespace shelvora {

struct AccountsDeskTexts;

namespace accounts_dialog_parts {

inline constexpr const char* kLogSource = "AccountsManagerPage";

// A catalogue text (UTF-8) as a QString.
using LocalizationScope::text;
// A field's label line (with the red marker when required) over the field, with an error line
// under it when `error` is given; added to `layout`, answered as one widget.
QWidget* labelledField(QBoxLayout* layout, const QString& label, bool required, QWidget* field,
                       QLabel** error = nullptr);
// A frameless scrolling area added to `into` (stretching), with the column its content is laid
// out in (the given margins and spacing).
QVBoxLayout* scrollingColumn(QWidget* owner, QBoxLayout* into, int margin, int spacing, QScrollArea** area = nullptr);
// A busy button shows a turning spinner and `busyText` (may be empty) in place of its text.
void setButtonBusy(QPushButton* button, bool busy, const QString& idleText, const QString& busyText = {});
// The payment methods as select items.
std::vector<AppSelectItem<std::string>> methodItems(const AccountsDeskTexts& texts);
// A calendar dialog; none when closed without a choice.
std::optional<CalendarDate> calendarDialog(QWidget* parent, const CalendarDate& initial, const CalendarDate& first,
                                           const CalendarDate& last);
// The money filter of the amount fields: only the leading text that reads as digits with at most
// one point and two decimals stays ("12.345" keeps "12.34").
QValidator* amountFilter(QObject* parent);
// An outlined button (the theme's buttons are filled); checkable ones show their checked state.
void outlineButton(QPushButton* button);
// "Label: value" for the date buttons, "—" for none.
QString dateButtonText(std::string_view label, const std::optional<CalendarDate>& date);

}  // namespace accounts_dialog_parts
}  // namespace shelvora
