#pragma once

#include <QString>

class QFrame;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace shelvora {

// The pieces the settings pages share: a scrolling column with the pages' margins, the card
// surface and the teal icon tile of a title card.
struct SettingsScrollingColumn {
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
};
SettingsScrollingColumn makeSettingsScrollingColumn(QWidget* parent, int spacing);
QFrame* makeSettingsCard(QWidget* parent, const char* objectName);
QLabel* makeSettingsIconTile(QWidget* parent, const QString& glyph, int size = 44);

}  // namespace shelvora
