#pragma once

#include <QWidget>

#include <vector>

#include "features/settings/domain/notification_usage.h"

class QBoxLayout;
class QFrame;
class QLabel;
class QProgressBar;

namespace shelvora {

class NotificationManagementPage;

// The Usage section: one card per entry of the overview's "usage", side by side from 800 wide
// and one below the other below that. Metered channels add a bar, four figures and a warning.
class NotificationUsageSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowBreakpoint = 800;

    NotificationUsageSection(NotificationManagementPage& page, QWidget* parent = nullptr);

    // Test hooks.
    const std::vector<QFrame*>& cards() const { return _cards; }
    bool showsRow() const { return _row; }
    QString statusText(int card) const;
    // The card's bar (fill scaled to 0..1000), figure values and warning; null when not shown.
    QProgressBar* bar(int card) const;
    QLabel* warning(int card) const;
    QStringList figures(int card) const;

private:
    struct CardParts {
        QLabel* status = nullptr;
        QProgressBar* bar = nullptr;
        std::vector<QLabel*> figures;
        QLabel* warning = nullptr;
    };

    QFrame* makeCard(QWidget* parent, const notification_management::UsageCardReading& reading);
    void arrange(int width);

    std::vector<QFrame*> _cards;
    std::vector<CardParts> _parts;
    QBoxLayout* _cardsLayout = nullptr;
    bool _row = false;
};

}  // namespace shelvora
