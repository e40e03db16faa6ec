#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <string_view>

#include "core/localization/library_manager_texts.h"
#include "core/models/library.h"
#include "features/libraries/domain/library_manager_rules.h"

class QPushButton;

namespace shelvora {

// The library manager texts of the interface language.
const LibraryManagerTexts& libraryManagerTexts();
QString libraryText(std::string_view LibraryManagerTexts::*text);
// The list's description texts of the interface language.
libraries::LibraryListTexts libraryListTexts();

// "Delete Library" with the library's name: true for "Delete"; "Cancel" and closing it otherwise
// answer false (nothing was confirmed).
class DeleteLibraryDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeleteLibraryDialog(const Library& library, QWidget* parent = nullptr);
    QPushButton* deleteButton() const { return _delete; }
    QPushButton* cancelButton() const { return _cancel; }

    static bool ask(QWidget* parent, const Library& library);

private:
    QPushButton* _delete = nullptr;
    QPushButton* _cancel = nullptr;
};

// A library's identity in the list: its initial in a small teal tile, the name and, for the main
// library, "Main Library" under it.
QWidget* makeLibraryIdentity(const Library& library);

}  // namespace shelvora
