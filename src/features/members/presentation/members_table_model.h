#pragma once

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/models/member.h"
#include "features/members/domain/member_export.h"

namespace shelvora {

class MemberSelection;

// What a copy icon of the member's "library_card_number", "email" or "phone" puts on the
// clipboard, trimmed; empty for any other key and for a blank value.
QString memberCopyValue(const Member& member, std::string_view key);

// The members of one page as table rows: a tick column, the member id, then the page's column
// order. Cell texts are the export's cell texts, so the screen and the files agree.
class MembersTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Roles beside the display text: the member's id (every cell), the column's key (every cell
    // but the tick) and, on the e-mail and phone cells, the value a copy puts on the clipboard.
    enum Role { MemberIdRole = Qt::UserRole + 1, ColumnKeyRole, CopyValueRole };

    explicit MembersTableModel(QObject* parent = nullptr);

    void setPage(std::vector<Member> members, std::vector<MemberExportColumn> columns, std::string datePattern);
    void setSelection(const MemberSelection* selection);
    // Repaints the ticks after the selection changed.
    void selectionChanged();
    // A saved member replaces every row with its id in place, or joins at the end.
    void putMember(const Member& member);
    // Rows with the id leave the page.
    void removeMember(const std::string& memberId);

    const std::vector<Member>& members() const { return _members; }
    const std::vector<MemberExportColumn>& columns() const { return _columns; }
    std::vector<std::string> memberIds() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<Member> _members;
    std::vector<MemberExportColumn> _columns;
    std::string _datePattern;
    const MemberSelection* _selection = nullptr;
};

}  // namespace shelvora
