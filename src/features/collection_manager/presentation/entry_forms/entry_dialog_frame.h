#pragma once

#include <QDialog>
#include <QStyle>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace shelvora {

// The frame the catalogue entry dialogs share: a header with the dialog's icon tile, its title,
// a line under the title and a close button; a divider; the body the dialog fills; a divider; and
// a footer with the messages first and the buttons at the end. From 600 wide the footer is one
// row; narrower, the messages stand above the buttons.
class EntryDialogFrame : public QDialog {
    Q_OBJECT
public:
    enum class Tone { Plain, Notice, Success, Warning, Error };

    // A message label in the tone's colour (plain: the text colour), hidden while empty.
    static void showMessage(QLabel* label, const QString& text, Tone tone);
    static constexpr int kFooterRowWidth = 600;

    QLabel* frameTitle() const { return _title; }
    QLabel* frameSubtitle() const { return _subtitle; }
    QToolButton* frameCloseButton() const { return _close; }
    // Whether the footer's messages stand above its buttons.
    bool footerStacked() const;

protected:
    struct FrameSetup {
        QString title;
        QString subtitle;
        QStyle::StandardPixmap icon = QStyle::SP_FileDialogDetailedView;
        QString objectPrefix;  // names the title ("<prefix>Title") and close button ("<prefix>Close")
        std::function<void()> onClose;  // none: reject()
    };

    explicit EntryDialogFrame(QWidget* parent = nullptr);

    // Builds the frame and answers the layout the body goes into.
    QVBoxLayout* buildFrame(const FrameSetup& setup);
    // The column of the footer's messages.
    QVBoxLayout* footerMessages() const { return _messages; }
    // Adds a button (or any control) at the end of the footer, after those added before.
    void addFooterButton(QWidget* button);

    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* _title = nullptr;
    QLabel* _subtitle = nullptr;
    QToolButton* _close = nullptr;
    QBoxLayout* _footer = nullptr;
    QVBoxLayout* _messages = nullptr;
    QHBoxLayout* _buttons = nullptr;
};

}  // namespace shelvora
