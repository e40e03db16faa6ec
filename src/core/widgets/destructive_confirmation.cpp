#include "core/widgets/destructive_confirmation.h"

#include <QMessageBox>
#include <QPushButton>
#include <QString>

namespace shelvora {

bool confirmDestructive(QWidget* parent, const QString& title, const QString& question, const QString& cancel,
                        const QString& action) {
    QMessageBox box(QMessageBox::Warning, title, question, QMessageBox::NoButton, parent);
    box.addButton(cancel, QMessageBox::RejectRole);
    QPushButton* confirm = box.addButton(action, QMessageBox::DestructiveRole);
    box.exec();
    return box.clickedButton() == confirm;
}

}  // namespace shelvora
