#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace shelvora {

class RequiredFieldLabel;

// A catalogue or configuration text (UTF-8) as shown.
inline QString editorText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline QString editorText(const std::string& text) { return editorText(std::string_view(text)); }
inline QString editorText(const char* text) { return editorText(std::string_view(text)); }

// The small controls of the material type editor. None holds a configuration: each reports an
// edit through its callback and shows what its owner passes back.

// The rounded boxes of the editor, painted directly (a style sheet on many rows costs more than
// the rows themselves): a filled box, an outlined one, and a small teal pill.
enum class MaterialBoxStyle { Filled, Outlined, Pill };

class MaterialBoxFrame : public QFrame {
    Q_OBJECT
public:
    explicit MaterialBoxFrame(MaterialBoxStyle style, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialBoxStyle _style;
};

class MaterialBoxLabel : public QLabel {
    Q_OBJECT
public:
    MaterialBoxLabel(const QString& text, MaterialBoxStyle style, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MaterialBoxStyle _style;
};

// A rounded choice chip; selected chips are filled with the accent colour and a white label.
class MaterialEditorChip : public QPushButton {
    Q_OBJECT
public:
    explicit MaterialEditorChip(const QString& text, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _selected = false;
};

// A full-width box with a bold title and, at its end, a chip "Enabled"/"Disabled".
class MaterialTabSettingHeader : public MaterialBoxFrame {
    Q_OBJECT
public:
    MaterialTabSettingHeader(const QString& title, const QString& enabledText, const QString& disabledText, bool on,
                             std::function<void(bool)> onToggle, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return _on; }
    MaterialEditorChip* chip() const { return _chip; }

private:
    QString _enabledText;
    QString _disabledText;
    bool _on = false;
    MaterialEditorChip* _chip = nullptr;
};

// A full-width box with its text in bold, dimmed.
class MaterialTabDisabledNotice : public MaterialBoxFrame {
    Q_OBJECT
public:
    explicit MaterialTabDisabledNotice(const QString& text, QWidget* parent = nullptr);
    QLabel* label() const { return _label; }

private:
    QLabel* _label = nullptr;
};

// A labelled single-line field (the label with a required mark when asked).
class MaterialEditorTextField : public QWidget {
    Q_OBJECT
public:
    MaterialEditorTextField(const QString& label, const QString& text, bool required, bool enabled,
                            QWidget* parent = nullptr);
    QLineEdit* lineEdit() const { return _edit; }

private:
    QLineEdit* _edit = nullptr;
};

// A labelled text field (one line) or area (several lines) that reports every edit with the whole
// text. A value from the owner replaces the text only when it differs from the value given before
// and from what is shown, so typing keeps its text and cursor.
class MaterialInlineTextField : public QWidget {
    Q_OBJECT
public:
    MaterialInlineTextField(const QString& label, const QString& text, int minLines, int maxLines,
                            std::function<void(const QString&)> onChanged, QWidget* parent = nullptr);
    void setText(const QString& text);
    // Shows text whenever it differs from what is shown (a value the owner rewrites as it is typed).
    void replaceText(const QString& text);
    QString text() const;
    // For fields under a table heading that already names them (the label stays for screen readers).
    void hideCaption();
    QLineEdit* lineEdit() const { return _line; }
    QPlainTextEdit* textArea() const { return _area; }

private:
    std::function<void(const QString&)> _onChanged;
    QString _given;
    QLabel* _caption = nullptr;
    QLineEdit* _line = nullptr;
    QPlainTextEdit* _area = nullptr;
};

// A compact check with its label.
QCheckBox* makeMaterialMiniCheck(const QString& label, bool selected, bool enabled, std::function<void(bool)> onChanged,
                                 QWidget* parent);
// A field's type or read-only name in a box of the height of a text field.
QLabel* makeMaterialFieldBox(const QString& text, bool bold, QWidget* parent);
// A bold section or group heading.
QLabel* makeMaterialHeading(const QString& text, QWidget* parent);

}  // namespace shelvora
