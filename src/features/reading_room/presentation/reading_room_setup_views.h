#pragma once

#include <string>

class QWidget;

namespace shelvora {

class ReadingRoomPage;

// The bodies of the desk's setup tabs ("rooms", "tables_seats", "settings") over the page's data;
// null for any other tab. A body made inside `parent` is styled once, where it stays.
QWidget* makeReadingRoomSetupView(ReadingRoomPage& page, const std::string& key, bool dark, QWidget* parent = nullptr);
// The action bar of a Settings tab body, which the page places at the bottom of its window; null
// for any other body.
QWidget* readingRoomSettingsActions(QWidget* tab);

QWidget* makeReadingRoomRoomsView(ReadingRoomPage& page, bool dark);
QWidget* makeReadingRoomTablesView(ReadingRoomPage& page, bool dark, QWidget* parent = nullptr);
QWidget* makeReadingRoomSettingsView(ReadingRoomPage& page, bool dark);

}  // namespace shelvora
