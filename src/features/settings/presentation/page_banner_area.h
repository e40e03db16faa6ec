#pragma once

#include <QPointer>
#include <QWidget>

namespace shelvora {

// The strip across the top of a page where one banner at a time is shown (the dashboard places
// it above its content). It takes no room while empty.
class PageBannerArea : public QWidget {
    Q_OBJECT
public:
    explicit PageBannerArea(QWidget* parent = nullptr);

    // Shows `banner` (taken over) in place of the banner shown now, which is deleted.
    void showBanner(QWidget* banner);
    // Removes and deletes the banner shown now, if any.
    void hideCurrentBanner();
    QWidget* currentBanner() const { return _current; }

private:
    QPointer<QWidget> _current;
};

}  // namespace shelvora
