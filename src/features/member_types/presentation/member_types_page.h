#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/async_task.h"
#include "features/member_types/presentation/member_catalogue_list_page.h"
#include "core/models/member_type.h"


namespace shelvora {

// The organization's member types: search, status filter, status switch, typed-name delete,
// audit history and the editor. Every call runs through runInBackground; the list changes in
// place from the service's answers.
class MemberTypesPage : public MemberCatalogueListPage {
    Q_OBJECT
public:
    MemberTypesPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services = {},
                   QWidget* parent = nullptr);

    const std::vector<MemberType>& memberTypes() const { return _types; }
    std::vector<MemberType> filteredTypes() const;

    void load(bool showLoading = true) override;
    void openEditor(const std::optional<MemberType>& type);
    void toggleStatus(const MemberType& type);
    void deleteType(const MemberType& type);
    void showAudit(const MemberType& type);

protected:
    void rebuildTable() override;

private:
    void replaceType(const MemberType& type);
    // The row's (or card's) menu: audit, status, edit and delete, each also needing its key.
    TableActionItems actionsFor(const MemberType& type, bool enabled);
    std::string editorTenantId() const;

    std::vector<MemberType> _types;
    std::vector<MemberTypeTemplate> _templates;
    std::optional<std::string> _tenantId;
    std::optional<std::string> _organizationType;
    RequestSequence _loads;
};

}  // namespace shelvora
