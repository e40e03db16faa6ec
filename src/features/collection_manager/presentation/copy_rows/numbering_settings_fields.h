#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace shelvora {

// The three small controls of the numbering dialogs.

// A bordered row with the label in bold and a check box at its end; a click anywhere flips it.
class SettingsToggleField : public QFrame {
    Q_OBJECT
public:
    SettingsToggleField(const QString& label, bool value, std::function<void(bool)> onChanged,
                        QWidget* parent = nullptr);
    void setValue(bool value);
    QCheckBox* checkBox() const { return _box; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCheckBox* _box = nullptr;
    std::function<void(bool)> _onChanged;
};

// A whole-number box: every change reports the text read as a number (empty or unreadable as 1)
// clamped to 1..maximum; leaving the box shows the value in use.
class SettingsNumberField : public QWidget {
    Q_OBJECT
public:
    SettingsNumberField(const QString& label, long long value, long long maximum,
                        std::function<void(long long)> onChanged, QWidget* parent = nullptr);
    QLineEdit* input() const { return _input; }
    long long clampedValue() const;

private:
    QLineEdit* _input = nullptr;
    long long _maximum;
    std::function<void(long long)> _onChanged;
};

// A text box that reports every change as typed.
class SettingsTextField : public QWidget {
    Q_OBJECT
public:
    SettingsTextField(const QString& label, const QString& value, std::function<void(const QString&)> onChanged,
                      QWidget* parent = nullptr);
    QLineEdit* input() const { return _input; }

private:
    QLineEdit* _input = nullptr;
};

// Lays the fields two to a row when the width is at least 560, else one to a row.
class SettingsFieldGrid : public QWidget {
    Q_OBJECT
public:
    explicit SettingsFieldGrid(QWidget* parent = nullptr);
    void addField(QWidget* field);
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    QList<QWidget*> _fields;
    int _columns = 0;
};

}  // namespace shelvora
