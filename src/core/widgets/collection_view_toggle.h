#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>
#include <optional>

class QToolButton;

namespace shelvora {

// The switch between the table and the grid view of a list page: two square buttons in a rounded
// box. Pressing either calls onChanged with "table" or "grid", also when it is already selected.
class CollectionViewToggle : public QFrame {
    Q_OBJECT
public:
    CollectionViewToggle(const QString& value, std::function<void(QString)> onChanged, bool expand = false,
                         std::optional<QColor> borderColour = std::nullopt, QWidget* parent = nullptr);

    void setValue(const QString& value);
    // What assistive technology announces the switch as, in the current language (none: the
    // shared "collection view" text).
    void setAccessibleLabel(std::function<QString()> label);
    QString value() const { return _value; }
    QToolButton* tableButton() const { return _table; }
    QToolButton* gridButton() const { return _grid; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString _value;
    std::function<void(QString)> _onChanged;
    bool _expand;
    std::optional<QColor> _borderColour;
    QToolButton* _table = nullptr;
    QToolButton* _grid = nullptr;
    bool _styledDark = false;
    std::function<QString()> _accessibleLabel;
};

}  // namespace shelvora
