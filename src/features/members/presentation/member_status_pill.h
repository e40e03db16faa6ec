#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class QPainter;

namespace shelvora {

// How a member's status shows as a pill: its label ("Active", "Inactive", ...; an unknown status
// as it is; the working text while a row action runs) and its colour.
struct MemberStatusPillLook {
    QString label;
    QColor colour;
};
MemberStatusPillLook memberStatusPillLook(const QString& status, bool busy);

// The pill's text: heavier and a little smaller than the text around it.
QFont memberStatusPillFont(const QFont& base);

// The pill's size for its label in the font around it.
QSize memberStatusPillSize(const QString& label, const QFont& base);

// Paints the pill at the reading start of `bounds`, centred top to bottom, at most as wide as
// `bounds`. The table's status cells, the list cards and the grid tiles all draw it this way.
void paintMemberStatusPill(QPainter* painter, const QRect& bounds, const QFont& base, const QString& status, bool busy,
                           Qt::LayoutDirection direction);

// The pill as a widget, for the list cards and the grid tiles.
class MemberStatusPill : public QWidget {
    Q_OBJECT
public:
    explicit MemberStatusPill(const QString& status, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }
    const QString& status() const { return _status; }
    // What the pill reads now.
    QString label() const { return memberStatusPillLook(_status, _busy).label; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshAccessibleName();

    QString _status;
    bool _busy = false;
};

}  // namespace shelvora
