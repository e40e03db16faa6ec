#pragma once

// How this part is built (the map of the whole is docs/architecture.md):
// Settings pages (features/settings/presentation/): organization/ (organization profile, regional
// settings and Library Portal, with the searchable OrganizationSelectionDialog), calendar/ (the
// month grid, the holiday and calendar settings dialogs and the holiday import), opac/ and
// public_page/ (cloud mode only; a notice and no request in local mode). Their rules are Qt-free
// in features/settings/domain/ (organization_settings_form, organization_selection_options,
// organization_calendar_rules, opac_settings_state, public_page_state); the shared scrolling
// column, card and icon tile are in settings_page_parts. Each page loads and saves through its
// service off the UI thread and shows only the newest load.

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
