#include "features/migration_remap/application/migration_remap_coordinator.h"

#include <thread>

#include "core/database/sqlite/modules/migration_remap/remap_error.h"
#include "core/services/security_service.h"
#include "core/utils/support_logger.h"
#include "core/utils/text.h"
#include "core/utils/text_shape.h"
#include "features/migration_remap/application/migration_remap_source_service.h"
#include "features/migration_remap/application/remap_report_writer.h"
#include "features/migration_remap/application/remap_source_package.h"
#include "features/migration_remap/data/migration_remap_repository.h"
#include "core/domain/migration_remap/collection_field_recovery.h"
#include "features/migration_remap/domain/remap_result_values.h"

namespace shelvora {

namespace results = remap_results;
using Json = MigrationRemapCoordinator::Json;

namespace {

[[noreturn]] void failOperation(const char* code) { throw MigrationRemapException(code); }

bool isPageSize(long long size) { return size == 10 || size == 25 || size == 50 || size == 100; }

Json idList(const std::set<std::string>& ids) {
    Json list = Json::array();
    for (const auto& id : ids) list.push_back(id);
    return list;
}

std::set<std::string> idSet(const Json& value) {
    std::set<std::string> ids;
    if (!value.is_array()) return ids;
    for (const auto& id : value) ids.insert(results::text(id));
    return ids;
}

// The order fields of a shown finding, the key its neighbouring page is read from.
Json findingKey(const Json& item) {
    Json key = Json::object();
    for (const char* name : {"source_table", "source_key", "target_table", "field", "id"}) {
        key[name] = results::text(results::map(item).value(name, Json()));
    }
    return key;
}

}  // namespace

struct MigrationRemapCoordinator::Impl {
    std::shared_ptr<MigrationRemapRepository> repository;
    std::shared_ptr<MigrationRemapSourceService> sourceService;

    mutable std::mutex mutex;  // guards everything below but the atomics
    MigrationRemapState state;
    Json savedReviews = Json{{"collection", Json::object()}, {"member", Json::object()}};
    std::shared_ptr<PreparedMigrationRemapSource> prepared;
    Listener listener;

    std::atomic<bool> running{false};
    std::atomic<bool> disposed{false};
    std::atomic<bool> cancelRequested{false};
    std::atomic<std::uint64_t> generation{0};

    bool current(std::uint64_t gen) const { return !disposed && generation == gen; }

    void check(std::uint64_t gen) const {
        if (!current(gen) || cancelRequested) failOperation("cancelled");
    }

    void notify() {
        if (disposed) return;
        Listener copy;
        {
            std::lock_guard lock(mutex);
            copy = listener;
        }
        if (copy) copy();
    }

    template <typename F>
    void mutate(F&& change) {
        {
            std::lock_guard lock(mutex);
            change(state);
        }
        notify();
    }

    MigrationRemapState snapshot() const {
        std::lock_guard lock(mutex);
        return state;
    }

    void closePrepared(std::shared_ptr<PreparedMigrationRemapSource> source) {
        if (!source || !sourceService) return;
        try {
            sourceService->close(*source);
        } catch (const std::exception& error) {
            SupportLogger::error(kLogSource, "closeSourceFailed", error.what());
        }
    }

    void closeCurrentPrepared() {
        std::shared_ptr<PreparedMigrationRemapSource> source;
        {
            std::lock_guard lock(mutex);
            source = std::exchange(prepared, nullptr);
            state.legacySourcePrepared = false;
        }
        closePrepared(std::move(source));
    }

    // Runs one operation: none while another runs or after dispose; its failure becomes the code
    // in `error` and goes no further.
    void operation(const std::string& name, const std::function<void(std::uint64_t)>& body) {
        if (disposed) return;
        bool expected = false;
        if (!running.compare_exchange_strong(expected, true)) return;
        const std::uint64_t gen = generation;
        cancelRequested = false;
        mutate([&](MigrationRemapState& s) {
            s.phase = name;
            s.error.reset();
        });
        SupportLogger::action(kLogSource, name + "Start");
        try {
            body(gen);
            if (current(gen)) SupportLogger::action(kLogSource, name + "Success");
        } catch (const std::exception& error) {
            if (current(gen)) {
                const auto* remap = dynamic_cast<const MigrationRemapException*>(&error);
                const std::string code = remap ? results::withoutStorePrefix(remap->code()) : "request_failed";
                {
                    std::lock_guard lock(mutex);
                    state.error = code;
                }
                SupportLogger::error(kLogSource, name + "Failed", MigrationRemapException(code).what());
            }
        }
        if (current(gen)) mutate([](MigrationRemapState& s) { s.phase.clear(); });
        bool closeNow = false;
        {
            std::lock_guard lock(mutex);
            running = false;
            closeNow = disposed.load();
        }
        if (closeNow) closeCurrentPrepared();
    }

    void resetReview(MigrationRemapState& s) {
        savedReviews = Json{{"collection", Json::object()}, {"member", Json::object()}};
        s.entity = "collection";
        s.page = 1;
        s.perPage = 25;
        s.total = 0;
        s.status.reset();
        s.selected.clear();
        s.excluded.clear();
        s.allMatching = false;
        s.selectableTotal = 0;
    }

    void loadFindings(std::uint64_t gen,
                      const std::optional<MigrationRemapRepository::FindingsKeyset>& keyset = std::nullopt) {
        const MigrationRemapState s = snapshot();
        const std::string runId = results::text(results::map(s.run).value("id", Json()));
        Json result = results::map(repository->findings(runId, s.entity, s.page, s.perPage, s.status, keyset));
        // A keyset that finds nothing where the count says rows are (the findings changed under
        // it) gives way to the page number.
        if (keyset && results::maps(result.value("items", Json())).empty() &&
            results::integer(result.value("total", Json())) > (s.page - 1) * s.perPage) {
            result = results::map(repository->findings(runId, s.entity, s.page, s.perPage, s.status));
        }
        check(gen);
        mutate([&](MigrationRemapState& st) {
            st.items = results::maps(result.value("items", Json()));
            st.total = results::integer(result.value("total", Json()));
            st.selectableTotal = results::integer(result.value("selectable_total", Json()));
            const long long page = results::integer(result.value("page", Json()));
            if (page > 0) st.page = page;
            const long long perPage = results::integer(result.value("per_page", Json()));
            if (isPageSize(perPage)) st.perPage = perPage;
        });
    }

    bool hasRun() const {
        std::lock_guard lock(mutex);
        return state.run.is_object() && !state.run.empty();
    }

    void records(std::uint64_t gen, const std::function<bool(Json&&)>& sink);
    void analyze(std::uint64_t gen, bool recover, const std::optional<std::string>& transferJobId);
};

MigrationRemapCoordinator::MigrationRemapCoordinator(std::shared_ptr<MigrationRemapRepository> repository,
                                                     std::shared_ptr<MigrationRemapSourceService> sourceService)
    : _impl(std::make_shared<Impl>()) {
    _impl->repository = std::move(repository);
    _impl->sourceService = std::move(sourceService);
}

MigrationRemapCoordinator::~MigrationRemapCoordinator() { dispose(); }

void MigrationRemapCoordinator::setListener(Listener listener) {
    std::lock_guard lock(_impl->mutex);
    _impl->listener = std::move(listener);
}

MigrationRemapState MigrationRemapCoordinator::state() const { return _impl->snapshot(); }

bool MigrationRemapCoordinator::busy() const { return state().busy(); }

void MigrationRemapCoordinator::load() {
    auto impl = _impl;
    impl->operation("loading", [impl](std::uint64_t gen) {
        const Json eligibility = results::map(impl->repository->eligibility());
        impl->check(gen);
        impl->mutate([&](MigrationRemapState& s) {
            s.eligibility = eligibility;
            const auto runs = results::maps(eligibility.value("runs", Json()));
            if ((!s.run.is_object() || s.run.empty()) && !runs.empty()) s.run = runs.front();
        });
        if (impl->hasRun()) impl->loadFindings(gen);
    });
}

void MigrationRemapCoordinator::refresh() {
    auto impl = _impl;
    impl->operation("refreshing", [impl](std::uint64_t gen) {
        if (impl->hasRun()) impl->loadFindings(gen);
    });
}

void MigrationRemapCoordinator::findings(std::optional<std::string> status, std::optional<long long> nextPage,
                                         std::optional<long long> nextPerPage) {
    auto impl = _impl;
    impl->operation("loading", [impl, status, nextPage, nextPerPage](std::uint64_t gen) {
        if (!impl->hasRun()) return;
        std::optional<MigrationRemapRepository::FindingsKeyset> keyset;
        impl->mutate([&](MigrationRemapState& s) {
            const long long shownPage = s.page;
            if (nextPerPage && isPageSize(*nextPerPage) && *nextPerPage != s.perPage) {
                s.perPage = *nextPerPage;
                s.page = 1;
            } else if (nextPage) {
                s.page = std::clamp(*nextPage, 1LL, s.findingsPageCount());
            }
            if (status != s.status) {
                s.allMatching = false;
                s.excluded.clear();
                s.status = status;
                s.page = 1;
            }
            // The next or previous page is read on from the shown one, so a page deep in a large
            // run costs what the first does.
            const bool neighbour = s.page == shownPage + 1 || s.page == shownPage - 1;
            if (neighbour && !s.items.empty() && s.page > 1) {
                const bool after = s.page > shownPage;
                keyset = MigrationRemapRepository::FindingsKeyset{after, findingKey(after ? s.items.back() : s.items.front())};
            }
        });
        impl->loadFindings(gen, keyset);
    });
}

void MigrationRemapCoordinator::selectRun(const Json& run) {
    auto impl = _impl;
    impl->operation("loading", [impl, run](std::uint64_t gen) {
        impl->mutate([&](MigrationRemapState& s) {
            s.run = results::map(run);
            impl->resetReview(s);
            s.preview = nullptr;
            s.applyCompleted = false;
        });
        impl->loadFindings(gen);
    });
}

void MigrationRemapCoordinator::selectEntity(const std::string& entity) {
    auto impl = _impl;
    impl->operation("loading", [impl, entity](std::uint64_t gen) {
        if (!impl->hasRun() || (entity != "collection" && entity != "member")) return;
        if (impl->snapshot().entity == entity) return;
        impl->mutate([&](MigrationRemapState& s) {
            impl->savedReviews[s.entity] = Json{{"page", s.page},
                                                {"perPage", s.perPage},
                                                {"total", s.total},
                                                {"status", s.status ? Json(*s.status) : Json(nullptr)},
                                                {"selected", idList(s.selected)},
                                                {"excluded", idList(s.excluded)},
                                                {"allMatching", s.allMatching},
                                                {"selectableTotal", s.selectableTotal}};
            const Json saved = results::map(impl->savedReviews.value(entity, Json()));
            s.entity = entity;
            const long long page = results::integer(saved.value("page", Json()));
            s.page = page < 1 ? 1 : std::min(page, 1000000LL);
            const long long perPage = results::integer(saved.value("perPage", Json()));
            s.perPage = isPageSize(perPage) ? perPage : 25;
            s.total = results::integer(saved.value("total", Json()));
            const Json status = saved.value("status", Json());
            s.status = status.is_string() ? std::optional<std::string>(status.get<std::string>()) : std::nullopt;
            s.allMatching = saved.value("allMatching", Json()) == true;
            s.selectableTotal = results::integer(saved.value("selectableTotal", Json()));
            s.selected = idSet(saved.value("selected", Json()));
            s.excluded = idSet(saved.value("excluded", Json()));
            s.preview = nullptr;
            s.applyCompleted = false;
        });
        impl->loadFindings(gen);
    });
}

void MigrationRemapCoordinator::selectAllMatching() {
    auto impl = _impl;
    impl->operation("selecting", [impl](std::uint64_t gen) {
        if (!impl->hasRun()) return;
        impl->check(gen);
        impl->mutate([](MigrationRemapState& s) {
            s.allMatching = true;
            s.selected.clear();
            s.excluded.clear();
            s.preview = nullptr;
            s.applyCompleted = false;
        });
    });
}

void MigrationRemapCoordinator::choosePackage(const std::string& path) {
    auto impl = _impl;
    impl->operation("preparing", [impl, path](std::uint64_t gen) {
        Json header = RemapSourcePackage::readHeader(path);
        RemapSourcePackage::validateHeader(header);
        impl->check(gen);
        impl->closeCurrentPrepared();
        impl->mutate([&](MigrationRemapState& s) {
            s.sourcePath = path;
            s.mappingChoices = Json::object();
            s.recordCount = results::integer(header.value("record_count", Json()));
            s.sourceHeader = std::move(header);
            s.run = nullptr;
            s.items.clear();
            s.selected.clear();
            s.preview = nullptr;
            s.processed = 0;
        });
    });
}

void MigrationRemapCoordinator::prepareLegacy(const std::string& path) {
    auto impl = _impl;
    impl->operation("preparing", [impl, path](std::uint64_t gen) {
        if (!impl->sourceService) failOperation("source_invalid");
        auto prepared = impl->sourceService->prepare(path, impl->repository);
        if (!impl->current(gen) || impl->cancelRequested) {
            impl->closePrepared(prepared);
            failOperation("cancelled");
        }
        impl->closeCurrentPrepared();
        {
            std::lock_guard lock(impl->mutex);
            impl->prepared = prepared;
        }
        impl->mutate([&](MigrationRemapState& s) {
            s.legacySourcePrepared = true;
            s.sourcePath.reset();
            s.mappingChoices = Json::object();
            s.sourceHeader = prepared->header;
            s.recordCount = results::integer(prepared->header.value("record_count", Json()));
            s.run = nullptr;
            s.items.clear();
            s.selected.clear();
            s.preview = nullptr;
            s.processed = 0;
        });
    });
}

void MigrationRemapCoordinator::Impl::records(std::uint64_t gen, const std::function<bool(Json&&)>& sink) {
    const MigrationRemapState s = snapshot();
    const Json choices = s.mappingChoices;
    if (s.sourcePath) {
        const std::string headerText = s.sourceHeader.dump();
        bool first = true;
        RemapSourcePackage::read(*s.sourcePath, [&](Json&& object) {
            if (first) {
                first = false;
                RemapSourcePackage::validateHeader(object);
                if (object.dump() != headerText) failOperation("source_manifest_changed");
                return true;
            }
            return sink(RemapSourcePackage::mapSourceRecord(object, choices));
        });
        if (first) failOperation("invalid_source_package");
        return;
    }
    std::shared_ptr<PreparedMigrationRemapSource> source;
    {
        std::lock_guard lock(mutex);
        source = prepared;
    }
    if (!source || !sourceService) failOperation("source_invalid");
    sourceService->records(*source, [&](Json&& record) {
        check(gen);
        return sink(RemapSourcePackage::mapSourceRecord(record, choices));
    });
}

void MigrationRemapCoordinator::Impl::analyze(std::uint64_t gen, bool recover,
                                              const std::optional<std::string>& transferJobId) {
    const MigrationRemapState before = snapshot();
    const Json header = before.sourceHeader;
    if (!header.is_object() || header.empty()) failOperation("source_invalid");
    if (recover && results::map(before.eligibility).value("collection_field_recovery", Json()) != true) {
        failOperation("invalid_request");
    }
    const Json run = results::map(header.value("legacy_run", Json()));
    const long long count = results::integer(header.value("record_count", Json()));
    Json start = Json::object();
    start["source_fingerprint"] = header.value("source_fingerprint", Json());
    start["source_file_name"] = header.value("source_file_name", Json());
    start["legacy_run"] = run;
    start["legacy_run_id"] = run.value("id", Json());
    start["record_count"] = count;
    if (transferJobId && !transferJobId->empty()) start["transfer_job_id"] = *transferJobId;
    start["idempotency_key"] = SecurityService::generateCorrelationId();
    const Json started = results::map(repository->start(start));
    const std::string runId = results::text(results::map(started.value("run", Json())).value("id", Json()));
    if (runId.empty()) failOperation("invalid_request");
    try {
        check(gen);
        mutate([&](MigrationRemapState& s) {
            s.run = results::map(started.value("run", Json()));
            s.items.clear();
            s.selected.clear();
            s.preview = nullptr;
            s.processed = 0;
            s.recordCount = count;
        });

        Json batch = Json::array();
        std::size_t batchBytes = 2;
        long long sequence = 0;
        long long staged = 0;
        const auto stageBatch = [&] {
            check(gen);
            repository->stage(Json{{"run_id", runId}, {"records", batch}, {"sequence", sequence}, {"final_batch", false}});
            check(gen);
            ++sequence;
            staged += static_cast<long long>(batch.size());
            const long long done = staged;
            batch = Json::array();
            batchBytes = 2;
            mutate([done](MigrationRemapState& s) { s.processed = done; });
        };
        records(gen, [&](Json&& record) {
            check(gen);
            Json next = recover ? CollectionFieldRecovery::project(record) : std::move(record);
            const std::size_t size = next.dump(-1, ' ', false, Json::error_handler_t::replace).size() + 1;
            if (size > kMaxRecordBytes) failOperation("invalid_source_package");
            if (!batch.empty() && (batch.size() >= kBatchRecords || batchBytes + size > kBatchBytes)) stageBatch();
            batch.push_back(std::move(next));
            batchBytes += size;
            if (staged + static_cast<long long>(batch.size()) > count) failOperation("invalid_source_package");
            return true;
        });
        if (!batch.empty()) stageBatch();
        if (staged != count) failOperation("invalid_source_package");
        check(gen);
        repository->stage(
            Json{{"run_id", runId}, {"records", Json::array()}, {"sequence", sequence}, {"final_batch", true}});
        check(gen);

        mutate([](MigrationRemapState& s) {
            s.phase = "analyzing";
            s.processed = 0;
        });
        long long previous = 0;
        // Once every record is analysed the store may need a few more rounds to finish the run
        // (it cuts the findings a slice a round); far fewer than there are records.
        long long finishingRounds = 0;
        for (;;) {
            const Json result = results::map(repository->execute("analyze", Json{{"run_id", runId}, {"limit", kAnalyzeLimit}}));
            if (!current(gen) || cancelRequested) failOperation("cancelled");
            const Json analysed = results::map(result.value("run", Json()));
            const long long processed = results::integer(analysed.value("processed", Json()));
            mutate([&](MigrationRemapState& s) {
                s.run = analysed;
                s.processed = processed;
                s.recordCount = results::integer(analysed.value("total", Json()));
            });
            const std::string status = results::text(analysed.value("status", Json()));
            if (status == "ready" || status == "completed") break;
            if (status != "staged" && status != "analyzing" && status != "running") failOperation("analysis_incomplete");
            const long long total = results::integer(analysed.value("total", Json()));
            const bool finishing = processed >= total && processed == previous && ++finishingRounds <= std::max(total, 8LL);
            if (processed <= previous && !finishing) failOperation("analysis_incomplete");
            previous = processed;
            std::this_thread::yield();
        }
        mutate([&](MigrationRemapState& s) {
            s.page = 1;
            s.status.reset();
            resetReview(s);
        });
        loadFindings(gen);
    } catch (...) {
        try {
            repository->cancel(runId);
        } catch (const std::exception&) {
            // The run's own failure is what the staff member needs to see.
        }
        throw;
    }
}

void MigrationRemapCoordinator::analyze(bool recoverCollectionFields, const std::optional<std::string>& transferJobId) {
    auto impl = _impl;
    impl->operation("staging", [impl, recoverCollectionFields, transferJobId](std::uint64_t gen) {
        impl->analyze(gen, recoverCollectionFields, transferJobId);
    });
}

void MigrationRemapCoordinator::previewSelected() {
    auto impl = _impl;
    impl->operation("preparing", [impl](std::uint64_t gen) {
        const MigrationRemapState s = impl->snapshot();
        if (!s.run.is_object() || s.run.empty() || s.selectedCount() <= 0) return;
        const std::string runId = results::text(s.run.value("id", Json()));
        Json result;
        if (s.allMatching) {
            result = impl->repository->previewMatching(runId, s.entity,
                                                       std::vector<std::string>(s.excluded.begin(), s.excluded.end()),
                                                       s.status);
        } else {
            result = impl->repository->preview(runId, std::vector<std::string>(s.selected.begin(), s.selected.end()));
        }
        impl->check(gen);
        impl->mutate([&](MigrationRemapState& st) { st.preview = results::map(result); });
    });
}

void MigrationRemapCoordinator::apply(const std::string& confirmation) {
    auto impl = _impl;
    impl->operation("applying", [impl, confirmation](std::uint64_t gen) {
        impl->mutate([](MigrationRemapState& s) { s.applyCompleted = false; });
        const MigrationRemapState s = impl->snapshot();
        const std::string code = trim(confirmation);
        if (!s.run.is_object() || s.run.empty() || !s.preview.is_object() ||
            code != results::text(s.preview.value("confirmation_code", Json()))) {
            failOperation("confirmation_required");
        }
        try {
            const Json result = results::map(impl->repository->apply(
                results::text(s.run.value("id", Json())), results::text(s.preview.value("preview_id", Json())), code,
                SecurityService::generateCorrelationId()));
            impl->check(gen);
            impl->mutate([&](MigrationRemapState& st) {
                st.run = results::map(result.value("run", Json()));
                if (result.value("already_applied", Json()) == true) {
                    st.appliedCount = 0;
                    st.alreadyAppliedCount = results::integer(result.value("applied", Json()));
                } else {
                    st.appliedCount = results::integer(result.value("applied", Json()));
                    st.alreadyAppliedCount = results::integer(result.value("already_applied", Json()));
                }
                st.applyCompleted = true;
                st.selected.clear();
                st.excluded.clear();
                st.allMatching = false;
                st.preview = nullptr;
            });
            impl->loadFindings(gen);
        } catch (...) {
            if (impl->current(gen)) {
                impl->mutate([](MigrationRemapState& st) {
                    st.selected.clear();
                    st.excluded.clear();
                    st.allMatching = false;
                    st.preview = nullptr;
                });
            }
            throw;
        }
    });
}

void MigrationRemapCoordinator::exportReport(const std::string& path, const std::string& format,
                                             const std::vector<std::string>& headers, const RowBuilder& rowBuilder,
                                             const std::string& title) {
    auto impl = _impl;
    impl->operation("exporting", [impl, path, format, headers, rowBuilder, title](std::uint64_t gen) {
        const MigrationRemapState s = impl->snapshot();
        const std::string runId = results::text(results::map(s.run).value("id", Json()));
        RemapReportWriter writer(path, format, headers, title);
        writer.requireWritable(!runId.empty());
        impl->mutate([](MigrationRemapState& st) { st.processed = 0; });
        long long processed = 0;
        Json after = nullptr;
        for (long long page = 1;; ++page) {
            impl->check(gen);
            const Json result = results::map(impl->repository->report(runId, page, after));
            impl->check(gen);
            const long long total = results::integer(result.value("total", Json()));
            impl->mutate([total](MigrationRemapState& st) { st.recordCount = total; });
            const auto items = results::maps(result.value("items", Json()));
            if (items.empty() && processed < total) failOperation("analysis_incomplete");
            for (const auto& item : items) writer.addRow(rowBuilder ? rowBuilder(item) : std::vector<std::string>());
            writer.flush();
            processed += static_cast<long long>(items.size());
            impl->mutate([processed](MigrationRemapState& st) { st.processed = processed; });
            if (processed >= total) break;
            after = result.value("next_after", Json());
        }
        impl->check(gen);
        writer.finish();
    });
}

void MigrationRemapCoordinator::select(const Json& item, bool selected) {
    if (!isSelectable(item)) return;
    const std::string id = results::text(item.value("id", Json()));
    {
        std::lock_guard lock(_impl->mutex);
        auto& s = _impl->state;
        if (s.busy() || _impl->running) return;
        if (s.allMatching) {
            if (selected) s.excluded.erase(id);
            else s.excluded.insert(id);
        } else {
            if (selected) s.selected.insert(id);
            else s.selected.erase(id);
        }
        s.preview = nullptr;
        s.applyCompleted = false;
    }
    _impl->notify();
}

void MigrationRemapCoordinator::selectVisible(const std::vector<Json>& items, bool selected) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        if (isSelectable(item)) ids.push_back(results::text(item.value("id", Json())));
    }
    if (ids.empty()) return;
    {
        std::lock_guard lock(_impl->mutex);
        auto& s = _impl->state;
        if (s.busy() || _impl->running) return;
        for (const auto& id : ids) {
            if (s.allMatching) {
                if (selected) s.excluded.erase(id);
                else s.excluded.insert(id);
            } else {
                if (selected) s.selected.insert(id);
                else s.selected.erase(id);
            }
        }
        s.preview = nullptr;
        s.applyCompleted = false;
    }
    _impl->notify();
}

void MigrationRemapCoordinator::chooseMapping(const Json& mapping, const std::string& column) {
    if (!isConfigurableMapping(mapping)) return;
    if (!column.empty()) {
        const auto safe = safeColumns(mapping);
        if (std::find(safe.begin(), safe.end(), column) == safe.end()) return;
    }
    const std::string group = mappingGroup(mapping);
    const std::string field = results::text(mapping.value("target_field", Json()));
    {
        std::lock_guard lock(_impl->mutex);
        auto& s = _impl->state;
        if (s.busy() || _impl->running || (s.run.is_object() && !s.run.empty())) return;
        bool known = false;
        for (const auto& m : results::maps(results::map(s.sourceHeader).value("field_mappings", Json()))) {
            if (mappingGroup(m) == group && results::text(m.value("target_field", Json())) == field) known = true;
        }
        if (!known) return;
        if (column.empty()) {
            if (s.mappingChoices.contains(group)) {
                s.mappingChoices[group].erase(field);
                if (s.mappingChoices[group].empty()) s.mappingChoices.erase(group);
            }
        } else {
            s.mappingChoices[group][field] = column;
        }
        s.preview = nullptr;
        s.selected.clear();
    }
    _impl->notify();
}

void MigrationRemapCoordinator::cancel() {
    {
        std::lock_guard lock(_impl->mutex);
        if (_impl->state.phase != "staging" && _impl->state.phase != "analyzing") return;
    }
    _impl->cancelRequested = true;
    if (_impl->repository) _impl->repository->cancelPending();
    _impl->notify();
}

void MigrationRemapCoordinator::dispose() {
    if (_impl->disposed.exchange(true)) return;
    if (_impl->repository) _impl->repository->cancelPending();
    ++_impl->generation;
    bool closeNow = false;
    {
        std::lock_guard lock(_impl->mutex);
        closeNow = !_impl->running;
        _impl->listener = nullptr;
    }
    // Otherwise the running operation closes the source when it ends.
    if (closeNow) _impl->closeCurrentPrepared();
}

std::vector<Json> MigrationRemapCoordinator::sourceMappings() const {
    std::lock_guard lock(_impl->mutex);
    return results::maps(results::map(_impl->state.sourceHeader).value("field_mappings", Json()));
}

std::vector<Json> MigrationRemapCoordinator::mappingsFor(const std::string& section) const {
    std::vector<Json> chosen;
    for (auto& mapping : sourceMappings()) {
        if (mappingSection(mapping) == section) chosen.push_back(std::move(mapping));
    }
    return chosen;
}

std::string MigrationRemapCoordinator::mappingSection(const Json& mapping) {
    const std::string table = results::text(results::map(mapping).value("target_table", Json()));
    return table == "catalogs" || table == "library_catalogs" || table == "copies" || table == "collection_material_types"
               ? "collection"
               : "member";
}

std::string MigrationRemapCoordinator::mappingGroup(const Json& mapping) {
    const Json m = results::map(mapping);
    return results::text(m.value("source_table", Json())) + ":" + results::text(m.value("target_table", Json()));
}

bool MigrationRemapCoordinator::isTextMapping(const Json& mapping) {
    const Json m = results::map(mapping);
    if (results::text(m.value("value_type", Json())) != "text") return false;
    const std::string table = results::text(m.value("target_table", Json()));
    const std::string field = results::text(m.value("target_field", Json()));
    if (table == "library_catalogs") {
        static const std::set<std::string> fields = {
            "local_metadata_json.dataFields.basic.title",
            "local_metadata_json.dataFields.basic.author",
            "local_metadata_json.dataFields.basic.publisher",
            "local_metadata_json.dataFields.basic.subject",
            "local_metadata_json.dataFields.basic.language",
            "local_metadata_json.dataFields.publication.edition",
            "local_metadata_json.dataFields.publication.placeOfPublication",
            "local_metadata_json.dataFields.classification.classification"};
        return fields.count(field) > 0;
    }
    if (table == "copies") return field == "shelf_location";
    if (table == "members") return field == "full_name";
    if (table == "member_types" || table == "membership_plans" || table == "collection_material_types") {
        return field == "name";
    }
    return false;
}

bool MigrationRemapCoordinator::isConfigurableMapping(const Json& mapping) {
    if (isTextMapping(mapping)) return true;
    const Json m = results::map(mapping);
    const std::string table = results::text(m.value("target_table", Json()));
    const std::string field = results::text(m.value("target_field", Json()));
    const std::string type = results::text(m.value("value_type", Json()));
    if (table == "library_catalogs" && type == "normalized_collection" &&
        (field == "material_type_key" || field == "local_metadata_json.dataFields.category.category")) {
        return !safeColumns(m).empty();
    }
    // Picture mappings are listed but never chosen: no record read from a legacy database carries
    // picture columns among its raw values, so a chosen column could only fail or change nothing.
    return table == "members" && ((field == "email" && type == "email") || (field == "phone" && type == "phone"));
}

namespace {

// A column whose name speaks of a secret, a licence or a picture (any letter case): "apikey",
// "api_key" and "api-key" alike.
bool namesSecretOrPicture(std::string_view column) {
    for (std::string_view word : {"pass", "token", "secret", "license", "image", "photo", "private", "apikey"}) {
        if (text_shape::containsAsciiNoCase(column, word)) return true;
    }
    for (std::size_t at = 0; at + 7 <= column.size(); ++at) {
        if (text_shape::containsAsciiNoCase(column.substr(at, 3), "api") &&
            text_shape::containsAsciiNoCase(column.substr(at + 4, 3), "key")) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> MigrationRemapCoordinator::safeColumns(const Json& mapping) {
    const Json m = results::map(mapping);
    const std::string table = results::text(m.value("target_table", Json()));
    const std::string field = results::text(m.value("target_field", Json()));
    std::vector<std::string> columns;
    const Json sources = m.value("source_fields", Json());
    if (!sources.is_array()) return columns;
    for (const auto& value : sources) {
        const std::string column = results::text(value);
        if (std::find(columns.begin(), columns.end(), column) != columns.end()) continue;
        if (!text_shape::isAsciiName(column, 64)) continue;
        const bool picture = (table == "catalogs" && field == "cover_url" && (column == "itemImage" || column == "imagePath")) ||
                             (table == "members" && field == "profile_image" && column == "brrImage");
        if (!picture && namesSecretOrPicture(column)) continue;
        columns.push_back(column);
    }
    return columns;
}

std::string MigrationRemapCoordinator::sourceColumnLabel(const Json& mapping, const std::string& column) {
    const Json labels = results::map(results::map(mapping).value("source_field_labels", Json()));
    const std::string label = trim(results::text(labels.value(column, Json())));
    return label.empty() ? column : label;
}

bool MigrationRemapCoordinator::isSelectable(const Json& item) {
    const Json m = results::map(item);
    const std::string status = results::text(m.value("status", Json()));
    return m.value("selectable", Json()) == true && (status == "baseline_unknown" || status == "safe_change");
}

Json MigrationRemapCoordinator::map(const Json& value) { return results::map(value); }

std::vector<Json> MigrationRemapCoordinator::maps(const Json& value) { return results::maps(value); }

long long MigrationRemapCoordinator::integer(const Json& value) { return results::integer(value); }

void MigrationRemapCoordinator::readPackage(const std::filesystem::path& path, const std::function<bool(Json&&)>& sink) {
    RemapSourcePackage::read(path, sink);
}

void MigrationRemapCoordinator::validateHeader(const Json& header) { RemapSourcePackage::validateHeader(header); }

Json MigrationRemapCoordinator::mapSourceRecord(const Json& record, const Json& choices) {
    return RemapSourcePackage::mapSourceRecord(record, choices);
}

std::string MigrationRemapCoordinator::csvRow(const std::vector<std::string>& cells) {
    return RemapReportWriter::csvRow(cells);
}

}  // namespace shelvora
