#pragma once

#include <QString>
#include <QToolButton>

namespace shelvora {

// Shows a short help text in a small dialog (a light-bulb tile, the title, a close button, the
// message scrolling when long) and returns when it closes. A click outside the card closes it.
void showInfoHelpDialog(QWidget* context, const QString& title, const QString& message, int maxWidth = 420);

// A small info button beside a caption that opens the help dialog; screen readers hear the title.
class InfoHelpButton : public QToolButton {
    Q_OBJECT
public:
    InfoHelpButton(const QString& title, const QString& message, int iconSize = 14, int buttonSize = 24,
                   int maxDialogWidth = 420, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QString _title;
    QString _message;
    int _iconSize;
};

}  // namespace shelvora
