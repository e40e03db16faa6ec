#include "features/visitor_manager/presentation/visitor_page_support.h"

#include "core/localization/visitor_desk_texts.h"
#include "core/services/caller_failure_text.h"
#include "core/services/interfaces/visitor_service.h"
#include "core/widgets/localization_scope.h"
#include "features/visitor_manager/presentation/visitor_manager_page.h"

namespace shelvora {

const VisitorDeskTexts& visitorPageTexts() { return visitorDeskTexts(LocalizationScope::current().language()); }
QString visitorPageText(std::string_view text) { return LocalizationScope::text(text); }
QString visitorPageQs(const std::string& text) { return QString::fromStdString(text); }

std::string visitorFailureWhat(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return failure.what();
    } catch (...) {
    }
    return "unknown error";
}

QString visitorActionError(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const VisitorExitBlockedException&) {
        return visitorPageText(visitorPageTexts().exitBlocked);
    } catch (...) {
    }
    return visitorPageText(visitorPageTexts().recordFailed);
}

std::string visitorSaveRefusal(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const VisitorExitBlockedException&) {
        return visitorPageText(visitorPageTexts().exitBlocked).toStdString();
    } catch (...) {
    }
    return callerFailureText(error, VisitorManagerPage::kLogSource, visitorPageTexts().recordFailed);
}

}  // namespace shelvora
