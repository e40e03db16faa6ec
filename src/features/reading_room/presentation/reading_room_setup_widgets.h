#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QLineEdit;
class QVBoxLayout;

namespace shelvora {

struct ReadingRoomSetupTexts;

namespace reading_room_setup {

const ReadingRoomSetupTexts& setupTexts();
QString setupText(std::string_view text);
inline QString qs(const std::string& text) { return QString::fromStdString(text); }

// A labelled line edit; the label sits above the field.
QWidget* labelledField(const QString& label, QLineEdit* field, QWidget* parent);
// A line edit named `objectName` showing `text`.
QLineEdit* lineField(const QString& objectName, const QString& text, const QString& hint = {});
// A switch row: the label at the start and the switch at the end.
QCheckBox* switchRow(const QString& objectName, const QString& label, bool on);
// A tappable card; `pressed` runs on a click or Enter/Space. Without `styled` the card takes its
// look from a style sheet of its view (one sheet for many cards).
QWidget* tappableCard(const QString& objectName, bool dark, std::function<void()> pressed, QWidget* parent,
                      bool styled = true);

// A setup dialog: a title, the content column and the actions cancel and "Save". `save` answers
// whether the dialog may close; the dialog is opened window-modal and deletes itself when closed.
class ReadingRoomSetupDialog : public QDialog {
    Q_OBJECT
public:
    ReadingRoomSetupDialog(const QString& objectName, const QString& title, QWidget* parent);
    QVBoxLayout* content() const { return _content; }
    void onSave(std::function<bool()> save) { _save = std::move(save); }
    // Presses "Save" as the user does (tests and keyboard).
    void save();

private:
    QVBoxLayout* _content = nullptr;
    std::function<bool()> _save;
};

}  // namespace reading_room_setup
}  // namespace shelvora
