#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "core/models/member.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace shelvora {

// One member at a glance: identity, status, type and expiry, contact, library access, profile
// quality and further details. Read-only; it shows the record the members page already holds.
class Member360Dialog : public QDialog {
    Q_OBJECT
public:
    struct Actions {
        // Closes nothing itself: the dialog closes first, then this opens the member form.
        std::function<void()> edit;
        // Opens the member's audit timeline above the dialog.
        std::function<void(QWidget* parent)> timeline;
    };

    Member360Dialog(Member member, std::string datePattern, Actions actions, QWidget* parent = nullptr);

    // The quality chips and extra-detail lines as shown (for tests).
    QStringList qualityTexts() const;
    QStringList detailTexts() const;
    bool cardsPaired() const { return _paired; }
    QPushButton* editButton() const { return _edit; }
    QPushButton* timelineButton() const { return _timeline; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutCards();
    void loadPhoto();

    Member _member;
    Actions _actions;
    QWidget* _body = nullptr;
    QGridLayout* _cards = nullptr;
    std::vector<QWidget*> _cardWidgets;
    QLabel* _avatar = nullptr;
    QWidget* _quality = nullptr;
    QWidget* _details = nullptr;
    QPushButton* _edit = nullptr;
    QPushButton* _timeline = nullptr;
    bool _paired = false;
};

}  // namespace shelvora
