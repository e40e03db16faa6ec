#include "features/members/presentation/members_table_model.h"

#include "core/widgets/localization_scope.h"
#include "features/members/domain/member_selection.h"

namespace shelvora {

MembersTableModel::MembersTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void MembersTableModel::setPage(std::vector<Member> members, std::vector<MemberExportColumn> columns,
                                std::string datePattern) {
    beginResetModel();
    _members = std::move(members);
    _columns = std::move(columns);
    _datePattern = std::move(datePattern);
    endResetModel();
}

void MembersTableModel::putMember(const Member& member) {
    bool found = false;
    for (std::size_t row = 0; row < _members.size(); ++row) {
        if (_members[row].id != member.id) continue;
        _members[row] = member;
        found = true;
        const int at = static_cast<int>(row);
        emit dataChanged(index(at, 0), index(at, columnCount() - 1));
    }
    if (found) return;
    const int at = static_cast<int>(_members.size());
    beginInsertRows({}, at, at);
    _members.push_back(member);
    endInsertRows();
}

void MembersTableModel::removeMember(const std::string& memberId) {
    for (std::size_t row = _members.size(); row-- > 0;) {
        if (_members[row].id != memberId) continue;
        const int at = static_cast<int>(row);
        beginRemoveRows({}, at, at);
        _members.erase(_members.begin() + static_cast<std::ptrdiff_t>(row));
        endRemoveRows();
    }
}

QString memberCopyValue(const Member& member, std::string_view key) {
    if (key == "library_card_number") return QString::fromStdString(member.fieldDisplay("library_card_number")).trimmed();
    if (key != "email" && key != "phone") return {};
    MemberExportColumn column;
    column.key = std::string(key);
    return QString::fromStdString(memberExportValue({}, member, column)).trimmed();
}

void MembersTableModel::setSelection(const MemberSelection* selection) { _selection = selection; }

void MembersTableModel::selectionChanged() {
    if (_members.empty()) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

std::vector<std::string> MembersTableModel::memberIds() const {
    std::vector<std::string> ids;
    ids.reserve(_members.size());
    for (const auto& member : _members) ids.push_back(member.id);
    return ids;
}

int MembersTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_members.size());
}

int MembersTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_columns.size()) + 1;
}

QVariant MembersTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Member& member = _members[static_cast<std::size_t>(index.row())];
    if (role == MemberIdRole) return QString::fromStdString(member.id);
    if (index.column() == 0) {
        if (role != Qt::CheckStateRole || !_selection) return {};
        return _selection->isSelected(member.id) ? Qt::Checked : Qt::Unchecked;
    }
    const auto& column = _columns[static_cast<std::size_t>(index.column() - 1)];
    if (role == ColumnKeyRole) return QString::fromStdString(column.key);
    if (role == CopyValueRole) {
        if (column.key != "email" && column.key != "phone") return {};
        return memberCopyValue(member, column.key);
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const QString text = QString::fromStdString(memberExportValue(_datePattern, member, column));
    // A phone number reads left to right in every language ("+880 1711..." stays in order).
    if (column.key == "phone" && !text.isEmpty()) return QChar(0x2066) + text + QChar(0x2069);
    return text;
}

QVariant MembersTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section <= 0) return {};
    if (section > static_cast<int>(_columns.size())) return {};
    return QString::fromStdString(_columns[static_cast<std::size_t>(section - 1)].label);
}

Qt::ItemFlags MembersTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == 0) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

}  // namespace shelvora

#include "moc_members_table_model.cpp"
