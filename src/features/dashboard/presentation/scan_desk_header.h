#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "features/dashboard/domain/header_layout_rules.h"
#include "features/dashboard/presentation/shell_header.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace shelvora {

// The circulation desk's header: back, the library context selector with the organization logo,
// "Circulation Desk", one chip per desk mode, the desk settings and guide buttons. One row from a
// window of 600 (wider spacing from 1100), two rows below. The title and chips scroll sideways in
// the width left to them, so the header never holds the window wider than it is.
class ScanDeskHeader : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onBack;
        std::function<void(bool open)> onContextMenuOpen;  // opening also reloads the context
        std::function<void(const std::string& libraryId)> onSelectLibrary;
        std::function<void(const std::string& mode)> onDeskModeChanged;
        std::function<void()> onDeskSettings;
        bool showDeskSettings = false;
        std::function<void()> onGuide;
    };

    static const std::vector<std::string>& deskModes();
    // "issue" for anything but "return", "renew" and "reserve".
    static std::string deskModeKey(const std::string& mode);

    ScanDeskHeader(Actions actions, QWidget* parent = nullptr);

    void setState(const ShellHeaderState& state, const std::string& deskMode);
    void arrangeFor(int windowWidth);
    const ScanDeskLayout& currentLayout() const { return _layout; }

    QToolButton* contextSelector() const { return _selector; }
    QMenu* contextMenu() const { return _menu; }
    QPushButton* chip(const std::string& mode) const;
    QToolButton* settingsButton() const { return _settings; }
    QToolButton* guideButton() const { return _guide; }
    QToolButton* backButton() const { return _back; }
    QLabel* title() const { return _title; }
    QScrollArea* modeStrip() const { return _modeStrip; }
    void fillContextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fitTitle();
    void fitNames();

    Actions _actions;
    ShellHeaderState _state;
    std::string _deskMode = "issue";
    ScanDeskLayout _layout;
    int _windowWidth = -1;
    WindowWidthWatch* _windowWatch = nullptr;
    QGridLayout* _grid = nullptr;
    QToolButton* _back = nullptr;
    QToolButton* _selector = nullptr;
    QLabel* _logo = nullptr;
    QLabel* _names = nullptr;        // the organization, bold
    QLabel* _libraryLine = nullptr;  // the active library, small capitals
    QLabel* _chevron = nullptr;
    QMenu* _menu = nullptr;
    QLabel* _title = nullptr;
    QWidget* _chips = nullptr;
    QScrollArea* _modeStrip = nullptr;
    QHBoxLayout* _stripRow = nullptr;
    QToolButton* _settings = nullptr;
    QToolButton* _guide = nullptr;
};

}  // namespace shelvora
