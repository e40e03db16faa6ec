#pragma once

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace shelvora {

// A number field of the print set-up editors: the label above, the suffix after the text. A typed
// finite number is reported; other text reports nothing and the last number stays. Arrow Up and
// Down step by one in the shown unit. A new value from outside rewrites the text only until the
// user has placed the cursor in the field.
class PrintNumberField : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(double)>;
    PrintNumberField(const QString& label, std::optional<double> value, const QString& suffix, OnChanged onChanged,
                     QWidget* parent = nullptr);

    void setValue(std::optional<double> value);
    void setSuffix(const QString& suffix);
    QLineEdit* edit() const { return _edit; }
    const QString& label() const { return _label; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int by);
    QString _label;
    QString _suffix;
    std::optional<double> _value;
    OnChanged _onChanged;
    QLineEdit* _edit = nullptr;
    QLabel* _suffixLabel = nullptr;
    bool _cursorPlaced = false;
};

// A compact checkbox and its label on one row; a tap anywhere on the row turns it.
class AlignedSummaryCheckbox : public QFrame {
    Q_OBJECT
public:
    AlignedSummaryCheckbox(const QString& label, bool value, std::function<void(bool)> onChanged,
                           QWidget* parent = nullptr);
    void setValue(bool value);
    QCheckBox* box() const { return _box; }

protected:
    void mouseReleaseEvent(class QMouseEvent* event) override;

private:
    QCheckBox* _box = nullptr;
    std::function<void(bool)> _onChanged;
};

// Fields in lines whose count follows the width: `columns` per line from each threshold up (the
// widest first), one below the last; 14 px apart.
class ResponsiveFieldGrid : public QWidget {
    Q_OBJECT
public:
    struct Step {
        int minWidth = 0;
        int columns = 1;
    };
    ResponsiveFieldGrid(std::vector<Step> steps, QWidget* parent = nullptr);
    void addField(QWidget* field);
    int columns() const { return _columns; }

protected:
    void resizeEvent(class QResizeEvent* event) override;

private:
    void relayout(int width);
    std::vector<Step> _steps;
    std::vector<QWidget*> _fields;
    QGridLayout* _grid = nullptr;
    int _columns = 0;
};

// A titled group of an editor: the title in heavy type above its content (the returned layout).
class QVBoxLayout* addPrintEditorPanel(class QBoxLayout* into, const QString& title, QWidget* parent,
                                       const QString& objectName);

}  // namespace shelvora
