#pragma once

#include <QElapsedTimer>
#include <QPersistentModelIndex>

#include <functional>
#include <string_view>

#include "features/members/presentation/member_match_delegate.h"

class QAbstractItemView;
class QHelpEvent;

namespace shelvora {

// The tooltip (and accessible name) of a copy icon for a member's "email", "phone" or, for any
// other key, the Member ID.
QString memberCopyTooltip(std::string_view key);

// The members table's cells: the status as a coloured pill (the working state while a row action
// runs for the member), the e-mail and the phone with a copy icon at their end, and every other
// cell with the search marked. Reads the roles of MembersTableModel.
class MemberCellDelegate : public MemberMatchDelegate {
    Q_OBJECT
public:
    static constexpr int kCopyIconSize = 14;
    static constexpr int kCopyFeedbackMs = 2500;

    explicit MemberCellDelegate(QObject* parent = nullptr);

    void setBusy(std::function<bool(const QString& memberId)> busy) { _busy = std::move(busy); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The status as the pill names it ("Active", "Inactive", ...; an unknown status as it is).
    static QString statusLabel(const QString& status);
    // Where a copyable cell draws its copy icon: at the cell's reading end.
    static QRect copyIconRect(const QRect& cell, Qt::LayoutDirection direction);
    // True once after a press on a copy icon, so the click does not also open the member.
    bool takeCopyClick();
    // Whether the cell's value was copied within the last 2.5 seconds (it shows a check mark).
    bool showsCopied(const QModelIndex& index) const;

signals:
    void copied(const QString& value);

private:
    void paintStatus(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    std::function<bool(const QString&)> _busy;
    QPersistentModelIndex _copiedIndex;
    QElapsedTimer _copiedAt;
    bool _copyClick = false;
};

}  // namespace shelvora
