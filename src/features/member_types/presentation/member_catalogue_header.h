#pragma once

#include <QString>

#include <functional>
#include <memory>

class QBoxLayout;
class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace shelvora {

class AppConfig;
class LibraryService;
class MainPageHeader;

struct CataloguePageFrameOptions {
    QString title;
    QString addLabel;  // empty: no add button
    QString iconKey;   // the sidebar's icon key of the page
    std::function<void()> onClose;
    // The library list the workspace header offers; unset: the application's.
    std::function<std::shared_ptr<LibraryService>()> library;
    // Under this card width the actions lie under the title, sharing the width.
    int narrowBelow = 620;
};

// The top of the member catalogue and request pages: the workspace header (back, organization,
// library, bell, theme, language and profile) and under it, in the page's column, a header card
// with the page's icon, title and count pill, "Refresh" (outlined) and the add button (filled).
struct CataloguePageFrame {
    MainPageHeader* workspaceHeader = nullptr;
    QVBoxLayout* body = nullptr;  // the page's column under the workspace header
    QFrame* card = nullptr;
    QLabel* title = nullptr;
    QLabel* count = nullptr;
    QPushButton* refresh = nullptr;
    QPushButton* add = nullptr;      // none without an add label
    QHBoxLayout* actions = nullptr;  // holds "Refresh" and the add button; pages may add their own
};
CataloguePageFrame makeCataloguePageFrame(QWidget* page, AppConfig& config, CataloguePageFrameOptions options);

// The outlined teal look of "Refresh" and of other secondary buttons beside a filled one.
QString catalogueOutlinedButtonStyle();

// Shows a turning mark in place of a button's icon while `running` ("Refresh", an editor's "Save").
void showCatalogueButtonBusy(QPushButton* button, bool running);

// The filter card: the search field and the select side by side, the search taking the rest of the
// width (or twice the select's share when `selectWidth` is 0); one under the other below
// `narrowBelow`.
QFrame* makeCatalogueFilterCard(QWidget* page, QWidget* search, QWidget* select, int narrowBelow, int selectWidth);

}  // namespace shelvora
