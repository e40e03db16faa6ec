#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;

namespace shelvora {

// A number of the inspector in the unit shown after it. Every edit that reads as a number passes
// it on (raised to the minimum); the text stays as typed. Up and Down step it (Shift: by 10).
class LabelInspectorNumberField : public QWidget {
    Q_OBJECT
public:
    LabelInspectorNumberField(const QString& label, double value, const QString& unit, double minimum,
                              std::function<void(double)> onChanged, QWidget* parent = nullptr);
    // A new value from the editor: written into the field unless it has the focus or already
    // shows it.
    void setValue(double value);
    QLineEdit* lineEdit() const { return _edit; }
    double value() const { return _value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyValue(double value);

    QLineEdit* _edit = nullptr;
    QString _unit;
    double _value;
    double _minimum;
    std::function<void(double)> _onChanged;
};

}  // namespace shelvora
