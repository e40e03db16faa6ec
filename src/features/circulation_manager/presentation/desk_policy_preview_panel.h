#pragma once

#include <QFrame>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class QVBoxLayout;

namespace shelvora {

// The renew-mode policy answer items that need a look: blocked ones, and allowed ones that come
// with warnings. Empty without an answer.
std::vector<nlohmann::ordered_json> policyAttentionItems(const std::optional<nlohmann::ordered_json>& eligibility);
// The name of one policy item: its title, accession number or barcode; empty when it has none.
std::string policyPreviewItemLabel(const nlohmann::ordered_json& previewItem);
// Why the item needs a look: its warnings, else the exception rule that matched; empty when
// neither is given.
std::string policyPreviewReason(const nlohmann::ordered_json& previewItem);

// The tinted panel under the desk queue that lists the policy's attention items, one line each:
// the item's name on the start side and the reason on the end side, orange for an allowed item
// with warnings and red for a blocked one. Hidden while there is nothing to list.
class DeskPolicyPreviewPanel : public QFrame {
    Q_OBJECT
public:
    explicit DeskPolicyPreviewPanel(QWidget* parent = nullptr);

    void showItems(const std::vector<nlohmann::ordered_json>& items);

protected:
    void changeEvent(QEvent* event) override;

private:
    Qt::Alignment reasonAlignment() const;

    QVBoxLayout* _rows = nullptr;
};

}  // namespace shelvora
