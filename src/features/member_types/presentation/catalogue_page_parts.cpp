#include "features/member_types/presentation/catalogue_page_parts.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include "core/theme/app_theme.h"
#include "core/widgets/small_data_table.h"

namespace shelvora {

CatalogueDialogFooter addCatalogueDialogFooter(QDialog* dialog, QBoxLayout* column, const QString& cancel,
                                               const QString& save) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CatalogueDialogFooter footer;
    footer.cancel = new QPushButton(cancel, dialog);
    footer.cancel->setAutoDefault(false);
    AppTheme::setButtonVariant(footer.cancel, ButtonVariant::Text);
    QObject::connect(footer.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(footer.cancel);
    footer.save = new QPushButton(save, dialog);
    footer.save->setAutoDefault(false);
    footer.save->setMinimumWidth(96);
    AppTheme::setButtonVariant(footer.save, ButtonVariant::Primary);
    buttons->addWidget(footer.save);
    column->addLayout(buttons);
    return footer;
}

SmallDataTable* replaceCatalogueTable(QBoxLayout* host, SmallDataTable* current, SmallDataTable* next) {
    if (current) {
        current->hide();
        host->removeWidget(current);
        current->setParent(nullptr);
        current->deleteLater();
    }
    host->addWidget(next);
    next->show();
    return next;
}

}  // namespace shelvora
