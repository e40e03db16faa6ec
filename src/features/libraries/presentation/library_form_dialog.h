#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/models/library.h"
#include "features/libraries/domain/library_form_state.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace shelvora {

// What the page's save answers: the saved library, or the message to show.
struct LibrarySaveResponse {
    std::optional<Library> library;
    std::optional<std::string> error;
};

// The banner area of the form, three times as wide as high: the picture scaled to cover it, or a
// line of text ("Choose ..." without a picture, "No ... selected" when it cannot be read). A click
// asks for a picture.
class LibraryBannerPreview : public QWidget {
    Q_OBJECT
public:
    explicit LibraryBannerPreview(QWidget* parent = nullptr);
    // Shows the picture at a local path or a web address, read off the UI thread; none: the hint.
    void showImage(const std::optional<std::string>& image);
    bool showsPicture() const { return !_picture.isNull(); }
    QString shownText() const { return _picture.isNull() ? _text : QString(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width / 3; }
    QSize sizeHint() const override { return {600, 200}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QImage _picture;
    QString _text;
    std::shared_ptr<int> _request = std::make_shared<int>(0);
};

// The dialog that adds or edits a library: name (fixed for the main library), description, the
// public profile with its banner, the weekly opening hours and the temporary closures. "Save" is
// offered only while the input differs from what the dialog opened with; fields that cannot be
// saved show why and nothing is sent. A sound input goes to the page's save, and the dialog
// closes with the saved library or shows the answered message and stays open.
class LibraryFormDialog : public QDialog {
    Q_OBJECT
public:
    using Reply = std::function<void(LibrarySaveResponse)>;
    // Called on the UI thread; answers later (or at once) through the reply.
    using SaveCallback = std::function<void(const libraries::LibraryFormResult& result, Reply reply)>;
    // Asks for a picture file; none when nothing was chosen. May throw.
    using PickImage = std::function<std::optional<QString>(QWidget* parent)>;

    // `descriptionHint`: what the list shows for a blank description, offered as the field's hint.
    LibraryFormDialog(const std::optional<Library>& library, const QString& descriptionHint, SaveCallback save,
                      PickImage pickImage, QWidget* parent = nullptr);

    const std::optional<Library>& savedLibrary() const { return _saved; }
    const libraries::LibraryFormState& state() const { return _state; }
    bool isSaving() const { return _saving; }
    QString errorText() const;
    // The message under a field ("email", "monday.opens", "closure.0"...); empty when none.
    QString fieldError(const std::string& field) const;

    QLineEdit* nameField() const { return _name; }
    QPlainTextEdit* descriptionField() const { return _description; }
    QLineEdit* profileField(const std::string& key) const;
    QCheckBox* daySwitch(const std::string& weekday) const;
    QLineEdit* opensField(const std::string& weekday) const;
    QLineEdit* closesField(const std::string& weekday) const;
    QLineEdit* closureDateField(std::size_t index) const;
    QLineEdit* closureReasonField(std::size_t index) const;
    QPushButton* closureRemoveButton(std::size_t index) const;
    QPushButton* addClosureButton() const { return _addClosure; }
    LibraryBannerPreview* banner() const { return _banner; }
    QPushButton* chooseImageButton() const { return _chooseImage; }
    QPushButton* removeImageButton() const { return _removeImage; }
    QPushButton* saveButton() const { return _saveButton; }
    QPushButton* cancelButton() const { return _cancel; }
    QPushButton* closeButton() const { return _close; }

    void submit();
    void pickImage();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct DayRow {
        QCheckBox* open = nullptr;
        QWidget* times = nullptr;
        QLineEdit* opens = nullptr;
        QLineEdit* closes = nullptr;
    };
    struct ClosureRow {
        QWidget* row = nullptr;
        QLineEdit* date = nullptr;
        QLineEdit* reason = nullptr;
        QPushButton* remove = nullptr;
    };

    QWidget* buildBannerBlock(QWidget* parent);
    QWidget* buildProfileFields(QWidget* parent);
    QWidget* buildDayRow(std::string_view weekday, QWidget* parent);
    void rebuildClosures();
    void layoutProfileFields();
    QLabel* addFieldError(QVBoxLayout* column, const std::string& field, QWidget* parent);
    void inputChanged();
    void showFieldErrors(const std::vector<libraries::LibraryFieldError>& errors);
    void refreshButtons();
    void refreshImage();
    void setError(const QString& error);
    void fitToWindow();

    libraries::LibraryFormState _state;
    SaveCallback _save;
    PickImage _pickImage;
    std::optional<Library> _saved;
    bool _saving = false;
    bool _twoColumns = true;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    QLabel* _error = nullptr;
    QLineEdit* _name = nullptr;
    QPlainTextEdit* _description = nullptr;
    std::map<std::string, QLineEdit*, std::less<>> _profileFields;
    std::vector<QWidget*> _profileCells;
    QGridLayout* _profileGrid = nullptr;
    std::map<std::string, DayRow, std::less<>> _days;
    std::vector<ClosureRow> _closureRows;
    QVBoxLayout* _closureColumn = nullptr;
    std::map<std::string, QLabel*, std::less<>> _fieldErrors;
    QPushButton* _addClosure = nullptr;
    LibraryBannerPreview* _banner = nullptr;
    QPushButton* _chooseImage = nullptr;
    QPushButton* _removeImage = nullptr;
    QPushButton* _saveButton = nullptr;
    QPushButton* _cancel = nullptr;
    QPushButton* _close = nullptr;
    QScrollArea* _scroll = nullptr;
};

}  // namespace shelvora
