#pragma once

#include <QFrame>

#include <functional>
#include <string>
#include <string_view>

#include "core/models/member.h"

class QCheckBox;

namespace shelvora {

class CopyIconButton;
class MemberStatusPill;

// A card of the members page's compact list (narrow windows): the tick, the avatar, the name
// over the Member ID with its copy icon, the status pill, then the member's lines (e-mail and
// phone with copy icons, type, plan, libraries, expiry). The applied search is marked.
class MemberListCard : public QFrame {
    Q_OBJECT
public:
    MemberListCard(const Member& member, const QString& search, std::string_view datePattern, QWidget* parent = nullptr);

    const std::string& memberId() const { return _memberId; }
    void setSelected(bool selected);
    void setBusy(bool busy);

    QCheckBox* tick() const { return _tick; }
    MemberStatusPill* statusPill() const { return _pill; }
    // The copy icon of "library_card_number", "email" or "phone"; none where the value is blank.
    CopyIconButton* copyButton(std::string_view key) const;

signals:
    void toggled(const std::string& memberId);

private:
    std::string _memberId;
    QCheckBox* _tick = nullptr;
    MemberStatusPill* _pill = nullptr;
};

// A tile of the members grid: the tick, the large avatar, the name, the Member ID, and the
// member type beside the status pill at the foot. A selected tile has an accent border.
class MemberGridTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 245;

    explicit MemberGridTile(const Member& member, QWidget* parent = nullptr);

    const std::string& memberId() const { return _memberId; }
    void setSelected(bool selected);

    QCheckBox* tick() const { return _tick; }
    MemberStatusPill* statusPill() const { return _pill; }

signals:
    void toggled(const std::string& memberId);

private:
    std::string _memberId;
    QCheckBox* _tick = nullptr;
    MemberStatusPill* _pill = nullptr;
};

// Columns of the members grid for the width it is given.
int memberGridColumns(int width);

}  // namespace shelvora
