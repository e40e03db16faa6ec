#pragma once

#include <QThreadPool>

#include <memory>
#include <set>
#include <string>

#include "core/printing/recording_document_printer.h"
#include "features/collection_manager/presentation/print_labels/print_labels_page.h"
#include "support/fake_print_label_service.h"
#include "support/ui_test_support.h"

namespace shelvora::testing {

// The Print Labels page over the fake label service and a recording printer, for organization
// "org-1" and a signed-in librarian; permissions named in `denied` are refused.
class PrintLabelsPageFixture : public UiStateFixture {
protected:
    void TearDown() override {
        printer->release();  // a print a failed test left held
        page.reset();
        QThreadPool::globalInstance()->waitForDone();
        UiStateFixture::TearDown();
    }

    PrintLabelsPageServices baseServices() {
        PrintLabelsPageServices result;
        result.labels = [this] { return std::static_pointer_cast<PrintLabelService>(labels); };
        result.printer = printer;
        result.tenantId = [] { return std::string("org-1"); };
        result.userKey = [] { return std::string("librarian@example.org"); };
        result.hasPermission = [this](std::string_view key) { return !denied.contains(std::string(key)); };
        return result;
    }

    // Until the page has loaded and no call of it is running.
    void settle() {
        ASSERT_TRUE(processEventsUntil([&] {
            return page->hasLoaded() && !page->isLoading() && !page->isBusy() && !page->isLoadingPrinters() &&
                   QThreadPool::globalInstance()->activeThreadCount() == 0;
        }));
        processEventsFor(10);
    }

    std::shared_ptr<FakePrintLabelService> labels = std::make_shared<FakePrintLabelService>();
    std::shared_ptr<RecordingDocumentPrinter> printer = std::make_shared<RecordingDocumentPrinter>();
    std::set<std::string> denied;
    std::unique_ptr<PrintLabelsPage> page;
};

}  // namespace shelvora::testing
