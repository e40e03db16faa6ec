#include "core/widgets/list_page_parts.h"

#include <string>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace shelvora {

QWidget* ListSelectionBar::build(const QString& objectPrefix, const QString& labelStyle,
                                 const std::vector<const char*>& formats,
                                 std::function<void(const std::string& format)> exportRows,
                                 std::function<void()> clear) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    label = new QLabel;
    label->setStyleSheet(labelStyle);
    row->addWidget(label);
    row->addStretch(1);
    buttons.clear();
    for (const char* format : formats) {
        auto* button = new QPushButton;
        button->setObjectName(objectPrefix + QStringLiteral("-export-") + QString::fromLatin1(format));
        const std::string key = format;
        QObject::connect(button, &QPushButton::clicked, bar, [exportRows, key] { exportRows(key); });
        buttons.push_back(button);
        row->addWidget(button);
    }
    auto* clearButton = new QPushButton;
    clearButton->setObjectName(objectPrefix + QStringLiteral("-selection-clear"));
    QObject::connect(clearButton, &QPushButton::clicked, bar, [clear] { clear(); });
    buttons.push_back(clearButton);
    row->addWidget(clearButton);
    return bar;
}

}  // namespace shelvora
