#pragma once

#include <QString>
#include <QStringList>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;
class QWidget;

// The pieces the Card Templates, Page Layout and Printer Settings tabs share.
namespace shelvora::library_cards_view {

// A titled panel of the page: the icon tile and the title, then `actions` on the same row.
struct TitledPanel {
    QFrame* frame = nullptr;
    QHBoxLayout* actions = nullptr;
    QVBoxLayout* body = nullptr;
};
TitledPanel titledPanel(const QString& glyph, const QString& title, QWidget* parent, const QString& objectName);
// An outlined or filled header button.
QPushButton* panelButton(const QString& label, bool primary, QWidget* parent, const QString& objectName);
// A table of fixed rows whose heading row stays, ruled in the page's border colour with rounded
// corners; the first column takes the room the others leave.
QTableWidget* managerTable(const QStringList& headers, QWidget* parent, const QString& objectName);
// The chip of a row's kind ("Predefined", "User Defined", "Default").
QWidget* kindChip(const QString& text, bool accent, QWidget* parent);

}  // namespace shelvora::library_cards_view
