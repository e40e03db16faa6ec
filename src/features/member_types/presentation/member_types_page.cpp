#include "features/member_types/presentation/member_types_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

#include "core/config/app_config.h"
#include "core/theme/app_theme.h"
#include "core/localization/preset_names.h"
#include "core/services/backend/backend_manager.h"
#include "core/services/interfaces/library_service.h"
#include "core/services/interfaces/member_type_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/widgets/async_task.h"
#include "core/widgets/typed_confirmation_dialog.h"
#include "features/audit/presentation/audit_history_dialog.h"
#include "features/member_types/domain/member_type_field_rules.h"
#include "features/member_types/presentation/member_catalogue_ui.h"
#include "features/member_types/presentation/member_type_dialog.h"

namespace shelvora {

namespace {

using T = MemberCatalogueTexts;


std::string memberTypesLower(std::string_view text) { return toLowerUnicode(text); }

void sortMemberTypes(std::vector<MemberType>& types) {
    std::stable_sort(types.begin(), types.end(), [](const MemberType& a, const MemberType& b) {
        if (a.displayOrder != b.displayOrder) return a.displayOrder < b.displayOrder;
        return memberTypesLower(a.name) < memberTypesLower(b.name);
    });
}

struct MemberTypesLoad {
    std::string tenantId;
    std::optional<std::string> organizationType;
    std::vector<MemberTypeTemplate> templates;
    std::vector<MemberType> types;
};

}  // namespace

MemberTypesPage::MemberTypesPage(AppConfig& config, std::function<void()> onClose, MemberCatalogueServices services,
                                 QWidget* parent)
    : MemberCatalogueListPage(config, std::move(onClose), std::move(services),
                              Frame{.objectName = QStringLiteral("member-types"),
                                    .title = catalogueText(&T::typesTitle),
                                    .addLabel = catalogueText(&T::addType),
                                    .searchHint = catalogueText(&T::typesSearchHint),
                                    .table = {.columns = {{catalogueText(&T::typeColumn), 280},
                                                          {catalogueText(&T::templateColumn), 200},
                                                          {catalogueText(&T::fieldsColumn), 140},
                                                          {catalogueText(&T::requiredColumn), 160},
                                                          {catalogueText(&T::status), 130},
                                                          {catalogueText(&T::actions), 96, Qt::AlignCenter}},
                                              .minTableWidth = 1148,
                                              .rowHeight = 92,
                                              .compactBreakpoint = 640},
                                    .iconKey = QStringLiteral("category"),
                                    .filterNarrowBelow = 720,
                                    .statusSelectWidth = 240},
                              parent) {
    setObjectName(QStringLiteral("member-types-page"));
    connect(addButton(), &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });
    load();
}

std::vector<MemberType> MemberTypesPage::filteredTypes() const {
    const std::string status = statusChoice();
    const std::string search = searchNeedle();
    std::vector<MemberType> out;
    for (const auto& type : _types) {
        if (status != "all" && type.status != status) continue;
        const std::string haystack = foldForSearch(type.name + " " + type.code + " " + type.templateKey);
        if (!search.empty() && haystack.find(search) == std::string::npos) continue;
        out.push_back(type);
    }
    return out;
}

void MemberTypesPage::load(bool showLoading) {
    beginLoad(showLoading);
    SupportLogger::action("MemberTypesPage", "load", std::string("showLoading=") + (showLoading ? "true" : "false"));
    auto library = _services.library();
    auto service = _services.memberTypes();
    AppConfig* config = &_config;
    runInBackground(
        this,
        [library, service, config] {
            if (!library || !service) throw std::runtime_error("Unable to load member types.");
            MemberTypesLoad result;
            std::vector<std::string> ids;
            for (const auto& tenant : library->getTenants()) ids.push_back(tenant.id);
            result.tenantId = config->tenantIdForCurrentMode(ids);
            try {
                if (const auto settings = library->getOrganizationSettings(result.tenantId)) {
                    result.organizationType = settings->organizationTypeId ? settings->organizationTypeId
                                                                           : settings->organizationType;
                }
            } catch (const std::exception& error) {
                SupportLogger::error("MemberTypesPage", "loadOrganizationType", error.what());
            }
            result.templates = service->getTemplates(result.tenantId).templates;
            result.types = service->getMemberTypes(result.tenantId).memberTypes;
            return result;
        },
        [this](MemberTypesLoad result) {
            _tenantId = result.tenantId;
            _organizationType = result.organizationType;
            _templates = std::move(result.templates);
            _types = std::move(result.types);
            sortMemberTypes(_types);
            SupportLogger::log("MemberTypesPage: load SUCCESS tenant=" + result.tenantId +
                               " types=" + std::to_string(_types.size()));
            endLoad();
            rebuildTable();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("MemberTypesPage", "load", failureLogText(failure));
            setMessages({}, catalogueText(&T::typeLoadFailed));
            endLoad();
        },
        BackgroundOptions{&_loads});
}

TableActionItems MemberTypesPage::actionsFor(const MemberType& type, bool enabled) {
    TableActionItems items;
    const auto item = [&](std::string_view T::*label, const char* permission, std::function<void()> run,
                          bool destructive = false) {
        TableActionItem action;
        action.label = catalogueText(label);
        action.enabled = enabled && _config.hasPermission(permission);
        action.destructive = destructive;
        action.onSelected = std::move(run);
        items.push_back(std::move(action));
    };
    item(&T::auditHistory, "audit_logs.view", [this, type] { showAudit(type); });
    item(type.isActive() ? &T::deactivate : &T::activate, "member_types.update", [this, type] { toggleStatus(type); });
    item(&T::edit, "member_types.update", [this, type] { openEditor(type); });
    item(&T::del, "member_types.delete", [this, type] { deleteType(type); }, true);
    return items;
}

void MemberTypesPage::rebuildTable() {
    const AppLanguage language = LocalizationScope::current().language();
    setCount(_types.size());
    std::vector<CatalogueTableRow> rows;
    for (const MemberType& type : filteredTypes()) {
        const QString name = QString::fromStdString(localizedMemberTypeName(type.name, type.templateKey, language));
        const QString code = isPresetMemberTypeCode(type.code, type.templateKey) ? QString()
                                                                                  : QString::fromStdString(type.code);
        int enabled = 0;
        QStringList required;
        for (const auto& field : type.fields) {
            if (!field.enabled) continue;
            ++enabled;
            if (field.required) required << QString::fromStdString(field.label);
        }
        CatalogueTableRow row;
        row.cells = {makeCatalogueIdentity(name, code),
                     makeCatalogueText(QString::fromStdString(MemberTypeFieldRules::templateLabel(type.templateKey, language))),
                     makeCatalogueText(QString::number(enabled)),
                     makeCatalogueText(required.join(QStringLiteral(", ")), 3),
                     makeCatalogueStatusPill(type.isActive()),
                     // The table's menus wait while a change runs; the cards' stay open.
                     makeCatalogueActionMenu(actionsFor(type, !isBusy()), name)};
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("member-type-card"));
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(16, 10, 10, 10);
        line->addWidget(makeCatalogueIdentity(name, code), 1);
        line->addWidget(makeCatalogueStatusPill(type.isActive()));
        line->addWidget(makeCatalogueActionMenu(actionsFor(type, true), name));
        row.card = card;
        rows.push_back(std::move(row));
    }
    showRows(std::move(rows), catalogueText(&T::typesEmpty));
}

std::string MemberTypesPage::editorTenantId() const {
    if (_tenantId && !_tenantId->empty()) return *_tenantId;
    if (const auto configured = _config.tenantId(); configured && !configured->empty()) return *configured;
    return "local-organization";
}

void MemberTypesPage::replaceType(const MemberType& type) {
    auto found = std::find_if(_types.begin(), _types.end(), [&](const MemberType& t) { return t.id == type.id; });
    if (found == _types.end()) {
        _types.push_back(type);
    } else {
        *found = type;
    }
    sortMemberTypes(_types);
}

void MemberTypesPage::openEditor(const std::optional<MemberType>& type) {
    const bool isNew = !type;
    const std::string tenant = editorTenantId();
    auto service = _services.memberTypes();
    auto* dialog = new MemberTypeDialog(MemberTypeEditorState(type, tenant, _organizationType, _templates), {}, this);
    QPointer<MemberTypeDialog> guard(dialog);
    const std::string action = isNew ? "createType" : "updateType";
    MemberTypeDialog::SaveAction save = [guard, service, isNew, tenant, action](const MemberType& draft) {
        SupportLogger::action("MemberTypesPage", action, "tenant=" + tenant + "; type=" + (isNew ? "new" : draft.id));
        runInBackground(
            guard.data(),
            [service, draft, isNew] {
                if (!service) throw std::runtime_error("");
                return isNew ? service->createMemberType(draft) : service->updateMemberType(draft);
            },
            [guard, action](MemberType saved) {
                SupportLogger::log("MemberTypesPage: " + action + " SUCCESS type=" + saved.id);
                if (guard) guard->saveFinished(saved, {});
            },
            [guard, action](std::exception_ptr failure) {
                SupportLogger::error("MemberTypesPage", action, failureLogText(failure));
                if (guard) guard->saveFinished(std::nullopt, cleanCatalogueError(failure, catalogueTexts().typeSaveFailed));
            });
    };
    dialog->setSaveAction(std::move(save));
    const int result = dialog->exec();
    // Closing the page during the dialog deletes the dialog with it.
    if (!guard) return;
    if (result == QDialog::Accepted && dialog->savedType()) {
        replaceType(*dialog->savedType());
        setMessages(catalogueText(isNew ? &T::typeCreated : &T::typeUpdated), {});
        rebuildTable();
    }
    delete dialog;
}

void MemberTypesPage::toggleStatus(const MemberType& type) {
    setBusy(true);
    rebuildTable();
    const std::string status = type.isActive() ? "inactive" : "active";
    SupportLogger::action("MemberTypesPage", "toggleStatus", "type=" + type.id + "; status=" + status);
    auto service = _services.memberTypes();
    const std::string id = type.id;
    runInBackground(
        this,
        [service, status, id] {
            if (!service) throw std::runtime_error("");
            return service->updateMemberTypeStatus(status, id);
        },
        [this](MemberType updated) {
            replaceType(updated);
            setBusy(false);
            setMessages(catalogueText(&T::typeStatusUpdated), {});
            rebuildTable();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("MemberTypesPage", "toggleStatus", failureLogText(failure));
            setBusy(false);
            setMessages({}, cleanCatalogueError(failure, catalogueTexts().typeSaveFailed));
            rebuildTable();
        });
}

void MemberTypesPage::deleteType(const MemberType& type) {
    TypedConfirmationTexts texts;
    texts.title = catalogueText(&T::del);
    // The message reads the same in every language.
    texts.message = QStringLiteral("This can affect members using \"") + QString::fromStdString(type.name) +
                    QStringLiteral("\". Type the member type name to continue.");
    texts.confirmationText = QString::fromStdString(type.name);
    texts.confirmLabel = catalogueText(&T::del);
    texts.cancelLabel = catalogueText(&T::cancel);
    if (!TypedConfirmationDialog::ask(this, texts)) return;
    setBusy(true);
    rebuildTable();
    SupportLogger::action("MemberTypesPage", "deleteType", "type=" + type.id);
    auto service = _services.memberTypes();
    const std::string id = type.id;
    runInBackground(
        this,
        [service, id] {
            if (!service) throw std::runtime_error("");
            service->deleteMemberType(id);
        },
        [this, id] {
            std::erase_if(_types, [&](const MemberType& t) { return t.id == id; });
            setBusy(false);
            setMessages(catalogueText(&T::typeDeleted), {});
            rebuildTable();
        },
        [this](std::exception_ptr failure) {
            SupportLogger::error("MemberTypesPage", "deleteType", failureLogText(failure));
            setBusy(false);
            setMessages({}, cleanCatalogueError(failure, catalogueTexts().typeSaveFailed));
            rebuildTable();
        });
}

void MemberTypesPage::showAudit(const MemberType& type) {
    AuditHistoryRequest request;
    request.tenantId = _tenantId;
    request.entityType = "member_type";
    request.entityId = type.id;
    request.title = QString::fromStdString(type.name);
    request.allowDelete = false;
    AuditHistoryDialog dialog(request, AuditHistoryContext::fromConfig(_config), this);
    dialog.exec();
}

}  // namespace shelvora

#include "moc_member_types_page.cpp"
