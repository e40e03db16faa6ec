#include "features/collection_manager/presentation/copies/copy_information_model.h"

namespace shelvora {

namespace {

constexpr int kCopiedFeedbackMs = 2500;

}  // namespace

void CopyInformationModel::setEntries(Entries entries) {
    beginResetModel();
    _entries = std::move(entries);
    _copiedFeedback.cancel();
    _copiedLine = -1;
    _copiedColumn = -1;
    endResetModel();
}

bool CopyInformationModel::hasCopyAction(const QModelIndex& index) const {
    if (!index.isValid() || index.column() == 0 || index.row() >= rowCount()) return false;
    const auto column = static_cast<std::size_t>(index.column() - 1);
    if (column >= _entries.copyTooltips.size() || _entries.copyTooltips[column].isEmpty()) return false;
    const QString& text = _entries.lines[static_cast<std::size_t>(index.row())].texts.at(column);
    return !text.isEmpty() && text != _entries.notSet;
}

void CopyInformationModel::markCopied(const QModelIndex& index) {
    if (!hasCopyAction(index)) return;
    clearCopied();
    _copiedLine = index.row();
    _copiedColumn = index.column();
    emit dataChanged(index, index, {kCopiedRole, Qt::AccessibleDescriptionRole});
    _copiedFeedback.start(kCopiedFeedbackMs, [this] { clearCopied(); });
}

void CopyInformationModel::clearCopied() {
    if (_copiedLine < 0) return;
    const QModelIndex was = index(_copiedLine, _copiedColumn);
    _copiedLine = -1;
    _copiedColumn = -1;
    emit dataChanged(was, was, {kCopiedRole, Qt::AccessibleDescriptionRole});
}

int CopyInformationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_entries.lines.size());
}

int CopyInformationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_entries.copyTooltips.size()) + 1;
}

QVariant CopyInformationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Line& line = _entries.lines[static_cast<std::size_t>(index.row())];
    if (index.column() == 0) {
        switch (role) {
            case Qt::DisplayRole: return QStringLiteral("#%1").arg(index.row() + 1);
            case Qt::CheckStateRole:
                if (!_entries.selectionEnabled) return {};
                return line.ticked ? Qt::Checked : Qt::Unchecked;
            // The tick box is read out as the copy it selects; its state comes with the check role.
            case Qt::AccessibleTextRole:
                if (!_entries.selectionEnabled) return {};
                return _entries.tickName + QString::number(index.row() + 1);
            case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeading | Qt::AlignVCenter);
            default: return {};
        }
    }
    const auto column = static_cast<std::size_t>(index.column() - 1);
    if (column >= line.texts.size()) return {};
    const bool copyable = hasCopyAction(index);
    const bool copied = copyable && index.row() == _copiedLine && index.column() == _copiedColumn;
    switch (role) {
        case Qt::DisplayRole: return line.texts[column];
        case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignCenter);
        case kCopyTooltipRole: return copyable ? _entries.copyTooltips[column] : QString();
        case kCopiedRole: return copied;
        // Read out with the value: what Enter or Space does on the cell, then that it was done.
        case Qt::AccessibleDescriptionRole:
            if (!copyable) return {};
            return copied ? _entries.copiedText : _entries.copyTooltips[column];
        default: return {};
    }
}

bool CopyInformationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !_entries.selectionEnabled ||
        index.row() >= rowCount()) {
        return false;
    }
    Line& line = _entries.lines[static_cast<std::size_t>(index.row())];
    line.ticked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    if (onTicked) onTicked(line.rowIndex, line.ticked);
    return true;
}

QVariant CopyInformationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= _entries.headings.size()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    return _entries.headings.at(section);
}

Qt::ItemFlags CopyInformationModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (index.column() == 0 && _entries.selectionEnabled) return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

}  // namespace shelvora

#include "moc_copy_information_model.cpp"
