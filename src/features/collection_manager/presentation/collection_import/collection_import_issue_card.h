#pragma once

#include <QFrame>

#include <functional>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "features/collection_manager/domain/collection_import_preview.h"
#include "features/collection_manager/domain/collection_import_validation.h"

class QLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

struct CollectionImportIssueCardOptions {
    CollectionImportPreviewRow row;
    CollectionImportIssue issue;
    int index = 0;
    std::vector<Library> libraries;
    std::vector<std::string> coverImageNames;
    std::vector<std::string> digitalFileNames;
    bool supportsDigitalZip = false;
    bool busy = false;
    std::function<void(const CollectionImportFix& fix)> onUpdate;
};

// The entries of a libraries cell: its parts between ";", "," and "|", trimmed, blanks dropped.
std::vector<std::string> collectionImportLibraryEntries(const std::string& text);
// The cell after choosing (or clearing) one library: every entry equal to the name (any case)
// removed, the name added at the end when chosen, the entries joined by ", ".
std::string collectionImportToggleLibrary(const std::string& text, const std::string& name, bool selected);

// One issue of the row in the fix dialog: its message, the spreadsheet value, a correction control
// chosen by the issue's fix type (library chips, file name buttons or a text field) and the buttons
// that apply the correction.
class CollectionImportIssueCard : public QFrame {
    Q_OBJECT
public:
    explicit CollectionImportIssueCard(CollectionImportIssueCardOptions options, QWidget* parent = nullptr);

    const CollectionImportIssue& issue() const { return _options.issue; }
    std::string editText() const { return _edit; }
    void setEditText(const std::string& text);
    // The button with this text, or null.
    QPushButton* button(const QString& text) const;
    std::vector<QPushButton*> chips() const { return _chips; }
    std::vector<QPushButton*> fileButtons() const { return _fileButtons; }
    QLineEdit* field() const { return _field; }

private:
    void buildControl(QVBoxLayout* column);
    void buildActions(QLayout* host, const QString& primaryLabel);
    void refreshButtons();
    CollectionImportFix fixWith(const std::string& value) const;
    std::string value() const;

    CollectionImportIssueCardOptions _options;
    std::string _edit;
    QLineEdit* _field = nullptr;
    std::vector<QPushButton*> _chips;
    std::vector<QPushButton*> _fileButtons;
    std::vector<QPushButton*> _actions;
    QPushButton* _primary = nullptr;
    QPushButton* _similar = nullptr;
};

}  // namespace shelvora
