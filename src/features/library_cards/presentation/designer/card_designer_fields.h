#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace shelvora {

struct LibraryCardDesignerTexts;

// A labelled number with its unit; Up/Down step by 1 (Shift: 10) within the bounds. Typed text
// is reported at once, held within the bounds, and kept as typed while the field has the focus.
class CardInspectorNumberField final : public QWidget {
    Q_OBJECT
public:
    CardInspectorNumberField(const QString& label, const QString& suffix, double minimum, std::optional<double> maximum,
                             std::function<void(double)> onChanged, QWidget* parent = nullptr);
    void setValue(double value);
    QLineEdit* editor() const { return _edit; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyValue(double value);

    QLineEdit* _edit;
    double _value = 0;
    double _minimum;
    std::optional<double> _maximum;
    std::function<void(double)> _onChanged;
};

// The settings tab's number field: unit text and minus/plus buttons after the value; Up/Down and
// the buttons step the text by `step` (Shift: ten steps), never below `minimum`.
class CardStepperField final : public QWidget {
    Q_OBJECT
public:
    CardStepperField(const QString& label, std::function<void(const QString&)> onEdited, QWidget* parent = nullptr);
    void setUnit(const QString& unit, double step, double minimum);
    void setText(const QString& text);
    void setFieldEnabled(bool enabled);
    void nudge(double steps);
    QLineEdit* editor() const { return _edit; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* _edit;
    QLabel* _unit;
    QToolButton* _minus;
    QToolButton* _plus;
    double _step = 0.1;
    double _minimum = 0;
    std::function<void(const QString&)> _onEdited;
};

// A "#RRGGBB" field with a swatch that opens the RGB picker; only six hexadecimal digits count.
class CardColorField final : public QWidget {
    Q_OBJECT
public:
    CardColorField(const QString& label, const LibraryCardDesignerTexts& texts, std::function<void(QRgb)> onChanged,
                   QWidget* parent = nullptr);
    void setColor(QRgb color);
    QLineEdit* editor() const { return _edit; }
    // The picker's answer for a starting colour, or nothing when cancelled (tests may replace it).
    static inline std::function<std::optional<QRgb>(QWidget*, const QString&, QRgb)> pickColor;

private:
    void openPicker();

    QLineEdit* _edit;
    QToolButton* _swatch;
    QString _label;
    QRgb _color = 0xFFFFFFFF;
    const LibraryCardDesignerTexts& _texts;
    std::function<void(QRgb)> _onChanged;
};

// The RGB picker dialog: a swatch and three 0..255 sliders; the opaque mix, or nothing.
std::optional<QRgb> pickCardColor(QWidget* parent, const QString& title, QRgb start, const LibraryCardDesignerTexts& texts);

}  // namespace shelvora
