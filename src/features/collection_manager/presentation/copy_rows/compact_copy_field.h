#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "features/collection_manager/domain/entry_numbering_settings.h"

class QCheckBox;
class QPushButton;

namespace shelvora {

class AppAutocompleteField;
class ControlledEntryTextField;
template <typename T>
class AppSelectField;

// What the copy cells of one screen share: where shelf suggestions and files come from.
struct CopyCellContext {
    QString organizationId;
    QString activeLibraryId;
    // One page of shelf-location codes of a library matching the text; runs off the UI thread and
    // may throw. Absent until a shelf-location store answers: no suggestions then.
    std::function<QStringList(const QString& organizationId, const QString& libraryId, const QString& text)>
        shelfLocations;
    // Chooses one file (extensions without point, none for any file); none when cancelled.
    std::function<std::optional<QString>(QWidget* parent, const QStringList& extensions)> chooseFile;
    // The data folder: rack images are read only from inside it (or over HTTPS).
    std::filesystem::path dataDirectory;
};

// The editor of one copy-field value in every copy table and shared-details grid: a shelf field
// with suggestions, a select, a check box, a file chooser or a text box, by the field definition.
// It reports every change and never writes a copy row itself.
class CompactCopyField : public QWidget {
    Q_OBJECT
public:
    struct Options {
        nlohmann::ordered_json field;
        nlohmann::ordered_json value;
        EntryAccessionSettings accession;
        EntryBarcodeSettings barcode;
        std::function<void(const nlohmann::ordered_json&)> onChanged;
        std::function<void()> onAccessionSettings;
        std::function<void()> onBarcodeSettings;
        std::function<void(const QString&)> onSubmitted;
        QString shelfLibraryId;
        const CopyCellContext* context = nullptr;
    };

    explicit CompactCopyField(Options options, QWidget* parent = nullptr);

    // The cell's value changed elsewhere (a shared change, generated numbers).
    void setValue(const nlohmann::ordered_json& value);
    QWidget* focusTarget() const { return _focusTarget; }
    QString key() const { return _key; }
    QString kind() const { return _kind; }  // "shelf", "select", "checkbox", "file" or "text"

    AppSelectField<QString>* select() const { return _select; }
    ControlledEntryTextField* textField() const { return _text; }
    AppAutocompleteField* shelfField() const { return _shelf; }
    QCheckBox* checkBox() const { return _check; }
    QPushButton* fileButton() const { return _file; }
    bool isGenerated() const { return _generated; }

private:
    QWidget* buildShelfField();
    QWidget* buildSelectField();
    QWidget* buildCheckBox();
    QWidget* buildFileButton();
    QWidget* buildTextField();
    QWidget* trailingControl();
    void chooseFile();
    void showFileValue();

    Options _options;
    QString _key;
    QString _type;
    QString _kind;
    QString _label;
    bool _required = false;
    bool _generated = false;
    QWidget* _focusTarget = nullptr;
    AppSelectField<QString>* _select = nullptr;
    ControlledEntryTextField* _text = nullptr;
    AppAutocompleteField* _shelf = nullptr;
    QCheckBox* _check = nullptr;
    QPushButton* _file = nullptr;
};

// A cell, framed in the error colour with the message under it when there is one.
class CopyFieldValidation : public QWidget {
    Q_OBJECT
public:
    explicit CopyFieldValidation(QWidget* cell, QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

private:
    QFrame* _frame = nullptr;
    QLabel* _message = nullptr;
};

// The small accent pill ("Auto") of a generated value.
class GeneratedFieldBadge : public QLabel {
    Q_OBJECT
public:
    GeneratedFieldBadge(const QString& text, const QString& tooltip, QWidget* parent = nullptr);
};

// The shelf-location image cell of a copy row: "No image", or "View Image" opening the picture.
class RackImageButton : public QWidget {
    Q_OBJECT
public:
    RackImageButton(const nlohmann::ordered_json& row, const CopyCellContext* context, QWidget* parent = nullptr);
    QPushButton* button() const { return _button; }

private:
    void showImage();
    QString _reference;
    QString _shelf;
    const CopyCellContext* _context;
    QPushButton* _button = nullptr;
};

}  // namespace shelvora
