#include "core/database/legacy_migration/legacy_conversion_context.h"

#include "core/database/legacy_migration/legacy_source_readers.h"

namespace shelvora::legacy_migration {

namespace {
constexpr std::size_t kCodeLength = 40;
}

std::string LegacyConversionContext::id(const std::string& ns, const std::string& key) const {
    return legacyId(session.sourceFingerprint, ns, key);
}

LegacyPagedReader LegacyConversionContext::pages(const std::string& table, int pageSize) {
    return LegacyPagedReader(database, session, table, pageSize, LegacyPagedReader::kDefaultMaxCellBytes,
                             &replacedTextCells);
}

void LegacyConversionContext::addMapping(const std::string& sourceTable, const std::string& sourceKey,
                                         const std::string& targetTable, const std::string& targetId,
                                         const Json& metadata, const std::string& status) {
    bundle.addMapping(legacyMappingRow(session, sourceTable, sourceKey, targetTable, targetId, metadata, status));
}

Json legacyReusedTargetMetadata(bool reused) {
    return reused ? Json{{"reused_target", true}} : Json::object();
}

bool legacyMappingReusedTarget(const Json& metadata) {
    return metadata.is_object() && metadata.value("reused_target", Json()) == Json(true);
}

const std::string* LegacyKeyedIds::find(const std::string& key) const {
    const auto found = _index.find(key);
    return found == _index.end() ? nullptr : &_entries[found->second].second;
}

void LegacyKeyedIds::set(const std::string& key, const std::string& id) {
    const auto found = _index.find(key);
    if (found != _index.end()) {
        _entries[found->second].second = id;
        return;
    }
    _index.emplace(key, _entries.size());
    _entries.emplace_back(key, id);
}

const std::string* legacyFirstPresentColumn(const Json& row, const std::vector<std::string>& columns) {
    for (const auto& column : columns) {
        const auto found = row.find(column);
        if (found != row.end() && !found->is_null()) return &column;
    }
    return nullptr;
}

Json legacyFirstPresent(const Json& row, const std::vector<std::string>& columns) {
    const std::string* column = legacyFirstPresentColumn(row, columns);
    return column ? row.at(*column) : Json(nullptr);
}

bool LegacyCodeAllocator::taken(const std::string& code) const {
    return _used.count(code) > 0 || (_takenInTarget && _takenInTarget(code));
}

std::string LegacyCodeAllocator::allocate(const std::string& code) {
    std::string chosen = code;
    for (int suffix = 2; taken(chosen); ++suffix) {
        const std::string tail = "_" + std::to_string(suffix);
        chosen = legacyCutUtf8(code, kCodeLength - tail.size()) + tail;
    }
    _used.insert(chosen);
    return chosen;
}

}  // namespace shelvora::legacy_migration
