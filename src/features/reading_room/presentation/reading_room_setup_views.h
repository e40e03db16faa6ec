#pragma once

#include <string>

class QWidget;

namespace shelvora {

class ReadingRoomDesk;

// The bodies of the desk's setup tabs ("rooms", "tables_seats", "settings") over the page's data;
// null for any other tab. A body made inside `parent` is styled once, where it stays.
QWidget* makeReadingRoomSetupView(ReadingRoomDesk& page, const std::string& key, bool dark, QWidget* parent = nullptr);
// The action bar of a Settings tab body, which the page places at the bottom of its window; null
// for any other body.
QWidget* readingRoomSettingsActions(QWidget* tab);

QWidget* makeReadingRoomRoomsView(ReadingRoomDesk& page, bool dark);
QWidget* makeReadingRoomTablesView(ReadingRoomDesk& page, bool dark, QWidget* parent = nullptr);
QWidget* makeReadingRoomSettingsView(ReadingRoomDesk& page, bool dark);

}  // namespace shelvora
