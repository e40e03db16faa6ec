#pragma once

#include <QWidget>

#include <functional>
#include <vector>

class QToolButton;

namespace shelvora {

class TableActionMenu;

// One action of a template or print set-up row.
struct CardRowAction {
    QString key;  // "default", "copy", "edit", "export", "delete"
    QString label;
    QString glyph;
    std::function<void()> run;  // none: disabled
    bool destructive = false;   // red
    bool highlighted = false;   // amber on light amber (the current default)
};

// The actions of one row of the Library Cards tables: small square icon buttons, right-aligned and
// 8 apart, when the table is wide enough (`inlineForm`), else the "Actions" menu with the same
// entries. Labels are the tooltips and accessible names.
class CardRowActions : public QWidget {
    Q_OBJECT
public:
    CardRowActions(std::vector<CardRowAction> actions, bool inlineForm, const QString& menuTooltip,
                   QWidget* parent = nullptr);

    bool isInline() const { return _menu == nullptr; }
    // The inline button of the action, none in the menu form.
    QToolButton* button(const QString& key) const;
    TableActionMenu* menu() const { return _menu; }
    const std::vector<CardRowAction>& actions() const { return _actions; }
    // Runs an enabled action by its key, as its button or menu entry does; false when there is none.
    bool trigger(const QString& key) const;

private:
    std::vector<CardRowAction> _actions;
    std::vector<QToolButton*> _buttons;
    TableActionMenu* _menu = nullptr;
};

// The look of the row buttons, set once on the table that holds them.
QString cardRowActionsStyleSheet();

// The width from which the row actions stand inline.
inline constexpr int kCardInlineActionsWidth = 760;

}  // namespace shelvora
