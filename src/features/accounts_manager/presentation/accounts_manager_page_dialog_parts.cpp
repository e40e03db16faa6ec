#include "features/accounts_manager/presentation/accounts_manager_page_dialog_parts.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValidator>

#include "core/localization/accounts_desk_texts.h"
#include "core/widgets/busy_spinner.h"
#include "core/widgets/required_field_label.h"
#include "features/accounts_manager/domain/account_record_form.h"
#include "features/accounts_manager/domain/accounts_desk_rules.h"

namespace shelvora::accounts_dialog_parts {

namespace {

class AccountAmountFilter final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override {
        const QString kept = QString::fromStdString(accounts_desk::filterAmountText(input.toStdString()));
        if (kept != input) {
            input = kept;
            position = std::min(position, static_cast<int>(kept.size()));
        }
        return Acceptable;
    }
};

}  // namespace

QValidator* amountFilter(QObject* parent) { return new AccountAmountFilter(parent); }

QWidget* labelledField(QBoxLayout* layout, const QString& label, bool required, QWidget* field, QLabel** error) {
    auto* box = new QWidget(field->parentWidget());
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new RequiredFieldLabel(label, required, box);
    column->addWidget(caption);
    field->setParent(box);
    column->addWidget(field);
    if (error != nullptr) {
        *error = new QLabel(box);
        (*error)->setObjectName(QStringLiteral("account-field-error"));
        (*error)->setStyleSheet(QStringLiteral("color:#d32f2f;font-size:12px;"));
        (*error)->hide();
        column->addWidget(*error);
    }
    layout->addWidget(box);
    return box;
}

QVBoxLayout* scrollingColumn(QWidget* owner, QBoxLayout* into, int margin, int spacing, QScrollArea** area) {
    auto* scroll = new QScrollArea(owner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    scroll->setWidget(body);
    into->addWidget(scroll, 1);
    if (area != nullptr) *area = scroll;
    return column;
}

void setButtonBusy(QPushButton* button, bool busy, const QString& idleText, const QString& busyText) {
    shelvora::setButtonBusy(button, busy, idleText, busyText);
}

std::vector<AppSelectItem<std::string>> methodItems(const AccountsDeskTexts& texts) {
    std::vector<AppSelectItem<std::string>> items;
    for (const std::string_view method : accounts_desk::paymentMethods()) {
        items.push_back({std::string(method), QString::fromStdString(accounts_desk::methodLabel(texts, method))});
    }
    return items;
}

std::optional<CalendarDate> calendarDialog(QWidget* parent, const CalendarDate& initial, const CalendarDate& first,
                                           const CalendarDate& last) {
    QDialog picker(parent);
    picker.setModal(true);
    auto* column = new QVBoxLayout(&picker);
    auto* calendar = new QCalendarWidget(&picker);
    calendar->setDateRange(QDate(first.year, first.month, first.day), QDate(last.year, last.month, last.day));
    calendar->setSelectedDate(QDate(initial.year, initial.month, initial.day));
    column->addWidget(calendar);
    QObject::connect(calendar, &QCalendarWidget::activated, &picker, &QDialog::accept);
    // A click picks the day, the one already selected too (it changes no selection).
    QObject::connect(calendar, &QCalendarWidget::clicked, &picker, &QDialog::accept);
    if (picker.exec() != QDialog::Accepted) return std::nullopt;
    const QDate date = calendar->selectedDate();
    return CalendarDate{date.year(), date.month(), date.day()};
}

void outlineButton(QPushButton* button) {
    button->setStyleSheet(QStringLiteral(
        "QPushButton{color:palette(text);background:transparent;border:1px solid palette(mid);border-radius:10px;"
        "margin:1px;padding:6px 14px;font-weight:600;}"
        "QPushButton:hover{background:rgba(20,184,166,0.08);}"
        "QPushButton:checked{background:rgba(20,184,166,0.16);border-color:#14b8a6;}"
        "QPushButton:disabled{color:palette(placeholder-text);}"));
}

QString dateButtonText(std::string_view label, const std::optional<CalendarDate>& date) {
    return text(label) + QStringLiteral(": ") +
           (date ? QString::fromStdString(accounts_desk::dayText(*date)) : QStringLiteral("—"));
}

}  // namespace shelvora::accounts_dialog_parts
