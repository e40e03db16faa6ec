#include "features/circulation_manager/presentation/circulation_dialog_parts.h"

#include <QKeyEvent>
#include <QLabel>

#include "core/utils/text.h"
#include "core/widgets/app_select_field.h"
#include "features/circulation_manager/presentation/circulation_dialog_texts.h"

namespace shelvora {

QLabel* circulationFieldMessage(QWidget* parent, bool indented) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldMessage"));
    label->setStyleSheet(indented ? QStringLiteral("color: #d32f2f; font-size: 12px; margin-left: 12px; margin-top: 4px;")
                                  : QStringLiteral("color: #d32f2f; font-size: 12px;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void setCirculationFieldMessage(QLabel* label, const QString& text) {
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QString shownCirculationFieldMessage(const QLabel* label) {
    return label && !label->isHidden() ? label->text() : QString();
}

bool isCirculationSubmitKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier);
}

std::vector<AppSelectItem<std::string>> paymentMethodItems(std::initializer_list<const char*> methods) {
    std::vector<AppSelectItem<std::string>> items;
    for (const char* method : methods) {
        const std::string value = method;
        const CirculationText text = value == "cash"            ? CirculationText::cash
                                     : value == "card"          ? CirculationText::card
                                     : value == "bank_transfer" ? CirculationText::bankTransfer
                                     : value == "cheque"        ? CirculationText::cheque
                                     : value == "upi"           ? CirculationText::upi
                                                                : CirculationText::other;
        items.push_back({value, circulationText(text)});
    }
    return items;
}

std::string normalizedRefusedFieldName(const std::string& name) {
    std::string normalized;
    for (const char c : toLowerAscii(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) normalized += c;
    }
    return normalized;
}

}  // namespace shelvora
