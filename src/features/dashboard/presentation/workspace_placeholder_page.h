#pragma once

#include <QWidget>

#include <functional>

namespace shelvora {

class AppConfig;

// Stands for a workspace whose screens are not part of this version: the shared page header
// with its back button over a plain notice naming the page.
class WorkspacePlaceholderPage : public QWidget {
    Q_OBJECT
public:
    WorkspacePlaceholderPage(AppConfig& config, const QString& title, const QString& pageType,
                             std::function<void()> onBack, QWidget* parent = nullptr);

    QString pageType() const { return _pageType; }

private:
    QString _pageType;
};

}  // namespace shelvora
