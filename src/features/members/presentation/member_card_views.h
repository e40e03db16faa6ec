#pragma once

#include <QFrame>

#include <functional>
#include <string>
#include <string_view>

#include "core/models/member.h"
#include "core/widgets/table_action_menu.h"

class QCheckBox;

namespace shelvora {

class CopyIconButton;
class MemberNameLabel;
class MemberRowMenuButton;
class MemberStatusPill;

// A card of the members page's compact list (narrow windows): the tick, the avatar, the name
// over the Member ID with its copy icon, the status pill, then the member's lines (e-mail and
// phone with copy icons, type, plan, libraries, expiry), and the row's actions button at the foot.
// The applied search is marked. `actions` gives the same actions as the member's table row.
class MemberListCard : public QFrame {
    Q_OBJECT
public:
    MemberListCard(const Member& member, const QString& search, std::string_view datePattern,
                   std::function<TableActionItems()> actions, QWidget* parent = nullptr);

    const std::string& memberId() const { return _memberId; }
    void setSelected(bool selected);
    void setBusy(bool busy);

    QCheckBox* tick() const { return _tick; }
    MemberStatusPill* statusPill() const { return _pill; }
    MemberNameLabel* nameLabel() const { return _name; }
    MemberRowMenuButton* menuButton() const { return _menu; }
    // The copy icon of "library_card_number", "email" or "phone"; none where the value is blank.
    CopyIconButton* copyButton(std::string_view key) const;

signals:
    void toggled(const std::string& memberId);

private:
    std::string _memberId;
    QCheckBox* _tick = nullptr;
    MemberStatusPill* _pill = nullptr;
    MemberNameLabel* _name = nullptr;
    MemberRowMenuButton* _menu = nullptr;
};

// A tile of the members grid: the tick with the row's actions button at the far end, the large
// avatar, the name, the Member ID, and the member type beside the status pill at the foot. A
// selected tile has an accent border.
class MemberGridTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 245;

    MemberGridTile(const Member& member, std::function<TableActionItems()> actions, QWidget* parent = nullptr);

    const std::string& memberId() const { return _memberId; }
    void setSelected(bool selected);
    // Only the actions button shows the work; the tile's pill keeps the status.
    void setBusy(bool busy);

    QCheckBox* tick() const { return _tick; }
    MemberStatusPill* statusPill() const { return _pill; }
    MemberNameLabel* nameLabel() const { return _name; }
    MemberRowMenuButton* menuButton() const { return _menu; }

signals:
    void toggled(const std::string& memberId);

private:
    std::string _memberId;
    QCheckBox* _tick = nullptr;
    MemberStatusPill* _pill = nullptr;
    MemberNameLabel* _name = nullptr;
    MemberRowMenuButton* _menu = nullptr;
};

// Columns of the members grid for the width it is given.
int memberGridColumns(int width);

}  // namespace shelvora
