#pragma once

#include <QString>

class QBoxLayout;
class QDialog;
class QPushButton;

namespace shelvora {

class SmallDataTable;

// The editors' footer at the end of `column`: "Cancel" (text, rejects the dialog) and the filled
// save button, which the caller connects.
struct CatalogueDialogFooter {
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
};
CatalogueDialogFooter addCatalogueDialogFooter(QDialog* dialog, QBoxLayout* column, const QString& cancel,
                                               const QString& save);

// Puts `next` in `host` in place of `current` (none at first) and answers it. A row's menu may be
// the caller, so the old table leaves the layout at once and is deleted later.
SmallDataTable* replaceCatalogueTable(QBoxLayout* host, SmallDataTable* current, SmallDataTable* next);

}  // namespace shelvora
