#include "features/library_cards/presentation/card_manager_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/theme/app_theme.h"
#include "features/collection_manager/presentation/print_labels/print_labels_style.h"
#include "features/library_cards/presentation/card_row_actions.h"

namespace shelvora::library_cards_view {

TitledPanel titledPanel(const QString& glyph, const QString& title, QWidget* parent, const QString& objectName) {
    TitledPanel panel;
    panel.frame = new QFrame(parent);
    panel.frame->setObjectName(objectName);
    print_labels_style::decorateCard(panel.frame);
    panel.body = new QVBoxLayout(panel.frame);
    panel.body->setContentsMargins(18, 16, 18, 16);
    panel.body->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(print_labels_style::iconTile(glyph, QColor::fromRgb(print_labels_style::kAccent), panel.frame));
    head->addWidget(print_labels_style::titleLabel(title, 17, panel.frame), 1);
    panel.actions = new QHBoxLayout;
    panel.actions->setSpacing(8);
    head->addLayout(panel.actions);
    panel.body->addLayout(head);
    return panel;
}

QPushButton* panelButton(const QString& label, bool primary, QWidget* parent, const QString& objectName) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(objectName);
    if (primary) {
        print_labels_style::styleFilledButton(button);
    } else {
        print_labels_style::styleOutlinedButton(button);
    }
    return button;
}

QTableWidget* managerTable(const QStringList& headers, QWidget* parent, const QString& objectName) {
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(objectName);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->horizontalHeader()->setFixedHeight(44);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    table->verticalHeader()->setDefaultSectionSize(56);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setMinimumSectionSize(90);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QColor heading = QColor::fromRgb(print_labels_style::kAccent);
    heading.setAlphaF(0.06);
    const QString border = print_labels_style::softBorderColor().name(QColor::HexArgb);
    table->setStyleSheet(QStringLiteral("QHeaderView::section { background: %1; border: none; border-bottom: 1px solid %2;"
                                        " padding: 0 10px; font-size: 12px; font-weight: 900; }"
                                        " QTableWidget { border: 1px solid %2; border-radius: 12px; background: transparent;"
                                        " gridline-color: %2; }"
                                        " QLabel#card-kind-chip { background: rgba(100,116,139,0.14); border-radius: 9px;"
                                        " padding: 3px 10px; font-weight: 700; font-size: 12px; }"
                                        " QLabel#card-kind-chip[tone=\"accent\"] { background: rgba(20,184,166,0.16); color: %3;"
                                        " font-weight: 800; }")
                             .arg(heading.name(QColor::HexArgb), border,
                                  // The accent text is lighter on the dark theme so that it stays readable.
                                  AppTheme::isDarkActive() ? QStringLiteral("#5EEAD4") : QStringLiteral("#0F766E")) +
                         cardRowActionsStyleSheet());
    return table;
}

QWidget* kindChip(const QString& text, bool accent, QWidget* parent) {
    // Drawn by the table's sheet (managerTable).
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("card-kind-chip"));
    if (accent) label->setProperty("tone", "accent");
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

}  // namespace shelvora::library_cards_view
