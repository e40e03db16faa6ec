#pragma once

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/models/audit_log_entry.h"
#include "features/audit/domain/audit_actor_text.h"
#include "features/audit/domain/audit_change_set.h"

namespace shelvora {

// The weight of a text of the audit dialog: lighter while the window is under 480 wide.
QFont::Weight auditWeight(bool narrow, int narrowWeight, int wideWeight);
inline constexpr int kAuditNarrowWidth = 480;

// The red banner above the entries ("Unable to load audit history.").
class StatusBanner : public QFrame {
    Q_OBJECT
public:
    explicit StatusBanner(const QString& message, QWidget* parent = nullptr);
    QString message() const;

private:
    QLabel* _text;
};

// The 260-high body while the trail loads, or when it is empty.
QWidget* auditLoadingArea(QWidget* parent = nullptr);
QWidget* auditEmptyArea(const QString& message, QWidget* parent = nullptr);

// A fully rounded pill whose words and colours follow the event.
class EventPill : public QLabel {
    Q_OBJECT
public:
    EventPill(AuditEventKind kind, bool narrow, QWidget* parent = nullptr);
};

// A small pill with an icon and a text (the time of the entry).
QWidget* metaPill(const QPixmap& icon, const QString& text, bool narrow, QWidget* parent = nullptr);

// Who made the change: teal, underlined and clickable with an actor, grey and inert without.
class ActorPill : public QFrame {
    Q_OBJECT
public:
    ActorPill(const std::optional<AuditActor>& actor, const QString& name, bool narrow, std::function<void()> onOpen,
              QWidget* parent = nullptr);
    bool isClickable() const { return static_cast<bool>(_onOpen); }
    QString name() const { return _name; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString _name;
    std::function<void()> _onOpen;
};

// One changed field: its heading over "Before" and "After" blocks, side by side from 520 wide.
class ChangeRow : public QFrame {
    Q_OBJECT
public:
    ChangeRow(const AuditChange& change, bool narrow, QWidget* parent = nullptr);
    bool isSideBySide() const { return _sideBySide; }
    QString beforeText() const;
    QString afterText() const;
    QString heading() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* _heading;
    QWidget* _before;
    QWidget* _after;
    bool _sideBySide = true;
};

}  // namespace shelvora
