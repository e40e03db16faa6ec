#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <vector>

#include "features/dashboard/domain/navigation_hub.h"

class QScrollArea;

namespace shelvora {

class AppConfig;

// One hub card: icon tile, title, a description of at most three lines and "Open"; the whole card
// is the button (mouse, Enter or Space).
class NavigationHubCard : public QAbstractButton {
    Q_OBJECT
public:
    NavigationHubCard(NavigationHubItem item, int paletteIndex, QWidget* parent = nullptr);
    const NavigationHubItem& item() const { return _item; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    NavigationHubItem _item;
    QPixmap _tile;  // drawn once: the icon tile never changes
    bool _hovered = false;
};

// The full page of cards that choose where to search or which reports to open. The cards follow
// the signed-in user's permissions of the moment; a card opens its page through `open`.
class NavigationHubPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardHeight = 212;
    static constexpr int kSpacing = 16;

    NavigationHubPage(AppConfig& config, const std::string& mode,
                      std::function<void(const NavigationTarget&, const QString& title)> open,
                      std::function<void()> onBack, QWidget* parent = nullptr);

    NavigationHubMode mode() const { return _mode; }
    const std::vector<NavigationHubCard*>& cards() const { return _cards; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrangeCards();

    NavigationHubMode _mode;
    QScrollArea* _scroll = nullptr;
    QWidget* _cardArea = nullptr;
    std::vector<NavigationHubCard*> _cards;
};

}  // namespace shelvora
