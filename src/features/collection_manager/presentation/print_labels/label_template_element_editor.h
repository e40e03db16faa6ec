#pragma once

#include <QFrame>
#include <QString>

#include <functional>
#include <map>
#include <string>

#include "core/domain/print_labels/label_value_readers.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace shelvora {

class LabelInspectorNumberField;

struct LabelElementEditorActions {
    std::function<void(const std::string& unit)> unitChanged;
    std::function<void()> tap;
    std::function<void()> duplicate;
    std::function<void(const std::string& direction)> restack;
    std::function<void(const print_labels::Json& changes)> patch;
    std::function<void()> changeImage;
    std::function<void()> remove;
};

// The properties of the selected label element: scan-safety warnings, units, position and size,
// type, binding, text options, colours, image options, border, opacity, layers and delete. Every
// edit becomes a patch of the one changed key; the editor keeps no template data.
class LabelTemplateElementEditor : public QFrame {
    Q_OBJECT
public:
    LabelTemplateElementEditor(int index, const print_labels::Json& element, const std::string& unit,
                               LabelElementEditorActions actions, QWidget* parent = nullptr);
    // The same element changed (a drag, a typed value): the number fields and warnings follow.
    void updateElement(const print_labels::Json& element);
    // "x", "y", "w" or "h".
    LabelInspectorNumberField* numberField(const std::string& key) const;
    QLineEdit* textField(const std::string& key) const;
    QPushButton* unitButton(const QString& unit) const;
    QPushButton* actionButton(const std::string& name) const;
    QStringList warnings() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildWarnings();
    QLineEdit* addTextField(QVBoxLayout* column, const std::string& key, const QString& label, const QString& text);
    QLineEdit* addNumberText(QVBoxLayout* column, const std::string& key, const QString& label, double fallback);

    int _index;
    print_labels::Json _element;
    std::string _unit;
    LabelElementEditorActions _actions;
    QVBoxLayout* _warnings = nullptr;
    std::map<std::string, LabelInspectorNumberField*> _numbers;
    std::map<std::string, QLineEdit*> _texts;
    std::map<QString, QPushButton*> _unitButtons;
    std::map<std::string, QPushButton*> _buttons;
};

}  // namespace shelvora
