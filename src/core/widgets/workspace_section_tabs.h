#pragma once

#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>
#include <vector>

#include "core/widgets/app_select_field.h"

class QHBoxLayout;
class QPushButton;

namespace shelvora {

// The strip of section tabs of a multi-section page. Left and Right move the focus between tabs,
// wrapping at both ends (swapped in right-to-left); a focused tab scrolls into view, and so does
// the selected one after the page changes it. Choosing a tab other than the selected one calls
// onChanged; the page then passes the new value back.
class WorkspaceSectionTabs : public QScrollArea {
    Q_OBJECT
public:
    WorkspaceSectionTabs(const QString& semanticLabel, std::vector<AppSelectItem<QString>> items, const QString& value,
                         std::function<void(QString)> onChanged, QWidget* parent = nullptr);

    void setItems(std::vector<AppSelectItem<QString>> items);
    void setValue(const QString& value);
    QString value() const { return _value; }
    // The tab of a section value, or null.
    QPushButton* tab(const QString& value) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void restyle();
    void scrollToCentre(QWidget* tab);

    std::vector<AppSelectItem<QString>> _items;
    QString _value;
    std::function<void(QString)> _onChanged;
    QWidget* _strip = nullptr;
    QHBoxLayout* _row = nullptr;
    // One tab per section value, kept until the strip goes (values that leave the items too).
    QHash<QString, QPointer<QPushButton>> _tabs;
    QString _scrolledTo;
};

}  // namespace shelvora
