#include <QPointer>

#include "core/localization/library_card_setup_texts.h"
#include "core/widgets/localization_scope.h"
#include "core/services/interfaces/library_card_service.h"
#include "core/utils/atomic_file.h"
#include "core/utils/support_logger.h"
#include "core/errors/errors.h"
#include "features/library_cards/domain/card_template_package.h"
#include "features/library_cards/domain/library_cards_page_rules.h"
#include "features/library_cards/presentation/designer/card_template_designer_dialog.h"
#include "features/library_cards/presentation/library_cards_page.h"

namespace shelvora {

using library_cards::CardTemplate;
using library_cards::Json;

namespace {


// What an import brings back from its worker.
struct ReadCardPackage {
    Json package;
    std::string name;
};

}  // namespace

const Clock& LibraryCardsPage::clock() const { return _services.clock ? *_services.clock : systemClockInstance(); }

std::string LibraryCardsPage::uniqueTemplateDraftName(std::string_view base) const {
    return library_cards::uniqueTemplateDraftName(_templates, base);
}

std::optional<CardTemplate> LibraryCardsPage::openDesigner(const CardTemplate& cardTemplate) {
    if (_services.dialogs.designTemplate) return _services.dialogs.designTemplate(this, cardTemplate, _memberTypes);
    CardTemplateDesignerServices designer;
    designer.encoder = _services.encoder;
    return openCardTemplateDesigner(this, cardTemplate, language(), _memberTypes, std::move(designer));
}

void LibraryCardsPage::saveDesignedTemplate(const CardTemplate& cardTemplate) {
    QPointer<LibraryCardsPage> self(this);
    const std::optional<CardTemplate> designed = openDesigner(cardTemplate);
    // A designer closed without saving leaves no trace.
    if (!self || !designed) return;
    upsertTemplate(*designed);
}

void LibraryCardsPage::addBlankTemplate() {
    const std::string id = library_cards::newTemplateDraftId(clock().now());
    const std::string name = uniqueTemplateDraftName(libraryCardSetupTexts(language()).blankTemplate);
    saveDesignedTemplate(CardTemplate::userDefined(id, name));
}

void LibraryCardsPage::copyAndModify(const CardTemplate& cardTemplate) {
    const std::string id = library_cards::newTemplateDraftId(clock().now());
    const std::string name = uniqueTemplateDraftName(cardTemplate.name + " Copy");
    saveDesignedTemplate(cardTemplate.copyAsUserDefined(id, name));
}

void LibraryCardsPage::editTemplate(const CardTemplate& cardTemplate) {
    if (cardTemplate.isProtected) return;
    saveDesignedTemplate(cardTemplate);
}

void LibraryCardsPage::upsertTemplate(const CardTemplate& cardTemplate, bool notifySaved, std::function<void(bool)> done) {
    auto service = cardService();
    const std::string tenantId = tenant();
    const std::string passedId = cardTemplate.id;
    const std::optional<std::string> storedId =
        cardTemplate.isPersisted ? std::optional<std::string>(cardTemplate.id) : std::nullopt;
    const CardTemplate sent = cardTemplate;
    runBusy(
        [this, service, sent, storedId, tenantId, passedId, notifySaved, done]() -> std::function<void()> {
            if (!service) throw std::runtime_error("The library card service is not available.");
            const CardTemplate stored = CardTemplate::fromMap(service->saveTemplate(sent.toMap(), storedId, tenantId));
            return [this, stored, passedId, notifySaved, done] {
                _templates = library_cards::templatesWithSaved(_templates, passedId, stored);
                _selectedTemplateId = stored.id;
                render();
                if (notifySaved) notify(libraryCardSetupTexts(language()).templateSaved, true);
                if (done) done(true);
            };
        },
        [this, tenantId, passedId, done](std::exception_ptr failure) {
            SupportLogger::error(kLogSource, "save template", failureDetail(failure),
                                 "tenant=" + tenantId + " template=" + passedId);
            notify(libraryCardSetupTexts(language()).templateSaveFailed, false);
            if (done) done(false);
        });
}

void LibraryCardsPage::setDefaultTemplate(const CardTemplate& cardTemplate) {
    if (cardTemplate.isSelectedDefault) return;
    auto service = cardService();
    const std::string tenantId = tenant();
    const CardTemplate chosen = cardTemplate;
    runBusy(
        [this, service, chosen, tenantId]() -> std::function<void()> {
            if (!service) throw std::runtime_error("The library card service is not available.");
            const Json stored = service->setDefaultTemplate(chosen.id, tenantId);
            // A starter or a template only on the page stays as it is; a stored one as the store has it.
            const CardTemplate base = chosen.isProtected || !chosen.isPersisted ? chosen : CardTemplate::fromMap(stored);
            const CardTemplate made = base.copyWith({.isSelectedDefault = true});
            return [this, made] {
                _templates = library_cards::templatesWithDefault(_templates, made);
                _selectedTemplateId = made.id;
                render();
                notify(libraryCardSetupTexts(language()).templateSaved, true);
            };
        },
        [this](std::exception_ptr) { notify(libraryCardSetupTexts(language()).templateSaveFailed, false); });
}

void LibraryCardsPage::deleteTemplate(const CardTemplate& cardTemplate) {
    if (cardTemplate.isProtected) return;
    auto service = cardService();
    const std::string id = cardTemplate.id;
    const bool stored = cardTemplate.isPersisted;
    runBusy(
        [this, service, id, stored]() -> std::function<void()> {
            // A template that exists only on the page is not sent to the store.
            if (stored) {
                if (!service) throw std::runtime_error("The library card service is not available.");
                service->archiveTemplate(id);
            }
            return [this, id] {
                _templates = library_cards::templatesWithout(_templates, id);
                _selectedTemplateId = _templates.empty() ? std::nullopt : std::optional<std::string>(_templates.front().id);
                render();
                notify(libraryCardSetupTexts(language()).templateDeleted, true);
            };
        },
        [this](std::exception_ptr) { notify(libraryCardSetupTexts(language()).templateDeleteFailed, false); });
}

void LibraryCardsPage::exportTemplate(const CardTemplate& cardTemplate) {
    if (cardTemplate.isProtected) return;
    const auto& t = libraryCardSetupTexts(language());
    const std::string detail = "template=" + cardTemplate.id;
    auto download = _services.downloadTemplateImage ? _services.downloadTemplateImage
                                                    : library_cards::ShvcardImageDownloader(library_cards::downloadShvcardImageResource);
    const SystemTime now = clock().now();
    const CardTemplate exported = cardTemplate;
    const auto failed = [this, detail](std::exception_ptr failure) {
        SupportLogger::error(kLogSource, "export template", failureDetail(failure), detail);
        notify(libraryCardSetupTexts(language()).templateExportFailed, false);
    };
    // The package is built before any dialog opens: images may be downloaded, and one that cannot
    // be carried ends the export there.
    runInBackground(
        this,
        [exported, now, download] {
            return library_cards::encodeTemplatePackage(library_cards::portableTemplatePackage(exported, now, download));
        },
        [this, failed, exported, title = LocalizationScope::text(t.exportTemplate)](std::string bytes) {
            const auto target = chooseSavePath(this, _services.dialogs.savePath, title,
                                               QString::fromStdString(library_cards::templateExportFileName(exported.name)),
                                               QStringLiteral(".shvcard"));
            if (!target) return;
            const std::filesystem::path path = *target;
            runInBackground(
                this, [path, bytes] { writeFileAtomically(path, bytes); },
                [this] { notify(libraryCardSetupTexts(language()).templateExported, true); }, failed);
        },
        failed);
}

void LibraryCardsPage::importTemplate() {
    const auto& t = libraryCardSetupTexts(language());
    const auto chosen = chooseOpenPath(this, _services.dialogs.openPath, LocalizationScope::text(t.importTemplate), QStringLiteral(".shvcard"));
    if (!chosen) return;
    const std::filesystem::path file = *chosen;
    const auto failed = [this](std::exception_ptr failure) {
        SupportLogger::error(kLogSource, "import template", failureDetail(failure));
        bool format = false;
        try {
            std::rethrow_exception(failure);
        } catch (const FormatError&) {
            format = true;
        } catch (...) {
        }
        const auto& texts = libraryCardSetupTexts(language());
        notify(format ? texts.templateImportInvalid : texts.templateImportFailed, false);
    };
    runInBackground(
        this,
        [file] {
            Json package = library_cards::readShvcardPackageFile(file);
            library_cards::validateShvcardPackage(package);
            return ReadCardPackage{std::move(package), library_cards::importedTemplateName(file.filename().string())};
        },
        [this, failed](ReadCardPackage read) {
            CardTemplate imported;
            try {
                imported = library_cards::templateFromPortablePackage(
                    read.package, library_cards::newTemplateDraftId(clock().now()), uniqueTemplateDraftName(read.name));
            } catch (...) {
                failed(std::current_exception());
                return;
            }
            QPointer<LibraryCardsPage> self(this);
            // The save's own notice tells of a failure.
            upsertTemplate(imported, false, [self](bool stored) {
                if (self && stored) self->notify(libraryCardSetupTexts(self->language()).templateImported, true);
            });
        },
        failed);
}

}  // namespace shelvora
