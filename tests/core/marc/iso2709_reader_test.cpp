#include "core/marc/iso2709_record.h"
#include "core/marc/marc_reader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

#include "core/errors/errors.h"
#include "core/utils/sha256_stream.h"
#include "core/marc/marc_test_reading.h"
#include "support/marc_record_writer.h"

namespace shelvora {
namespace SHELVORA_UNIT_ID {
namespace {

using testing::marcBookRecord;
using testing::marcDataField;
using testing::marcEntryErrors;
using testing::marcEntryRaw;
using testing::marcIsoRecord;
using testing::readMarcEntries;

using Errors = std::vector<std::string>;

std::string sha256Of(std::string_view bytes) {
    Sha256Stream digest;
    digest.update(bytes);
    return digest.hexDigest();
}

std::string isoCodeOf(std::string_view bytes) {
    try {
        isoRecord(bytes);
        return "parsed";
    } catch (const FormatError& error) {
        return error.what();
    }
}

// The value of the first subfield of the field with `tag`.
std::string subfieldValue(const testing::MarcEntryJson& entry, std::string_view tag) {
    for (const auto& field : entry.at("record").at("fields")) {
        if (field.at("tag") == tag) {
            return field.at("subfields").at(0).at("value").get<std::string>();
        }
    }
    return "<no field>";
}

// A byte source that hands out a record file and counts what was asked of it.
class CountingSource : public MarcByteSource {
public:
    explicit CountingSource(std::string bytes, std::size_t failAfterReads = 0)
        : _bytes(std::move(bytes)), _failAfterReads(failAfterReads) {}
    std::size_t read(char* buffer, std::size_t capacity) override {
        if (_failAfterReads != 0 && reads == _failAfterReads) {
            throw std::runtime_error("disk gone");
        }
        ++reads;
        const std::size_t count = std::min(capacity, _bytes.size() - _offset);
        std::copy_n(_bytes.data() + _offset, count, buffer);
        _offset += count;
        bytesRead += count;
        return count;
    }
    std::size_t reads = 0;
    std::size_t bytesRead = 0;

private:
    std::string _bytes;
    std::size_t _failAfterReads;
    std::size_t _offset = 0;
};

MarcRecordEntry readOneEntry(const std::string& bytes) {
    MarcMemoryByteSource source(bytes, 8192);
    MarcReader reader(source);
    return *reader.next();
}

}  // namespace

TEST(MarcReaderIso, EmptyFileYieldsOneEntryWithTheHashOfNoBytes) {
    const auto entries = readMarcEntries("");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].dump(),
              R"({"recordIndex":1,"record":null,"source":{"format":"iso2709","encoding":"utf-8","rawBase64":"",)"
              R"("sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855","mappingVersion":1},)"
              R"("warnings":[],"errors":["marc_empty_file"]})");
}

TEST(MarcReaderIso, ParsesRecordsIntoEntriesInFileOrder) {
    const std::string first = marcBookRecord("ocm1", "First title");
    const std::string second = marcIsoRecord(
        {{"001", "u2"}, {"245", marcDataField("00", {{'a', "Na\xC3\xAFve"}, {'c', "Someone"}})}, {"650", " 0"}},
        {.encoding = 'a'});
    const auto entries = readMarcEntries(first + second);
    ASSERT_EQ(entries.size(), 2u);

    EXPECT_EQ(entries[0].at("record").dump(),
              R"({"leader":")" + first.substr(0, 24) +
                  R"(","fields":[{"tag":"001","value":"ocm1"},)"
                  R"({"tag":"245","ind1":"1","ind2":"0","subfields":[{"code":"a","value":"First title"}]}]})");
    EXPECT_EQ(entries[0].at("source").at("encoding"), "marc-8");
    EXPECT_EQ(marcEntryRaw(entries[0]), first);
    EXPECT_EQ(entries[0].at("source").at("sha256"), sha256Of(first));
    EXPECT_EQ(entries[0].at("errors"), nlohmann::ordered_json::array());

    EXPECT_EQ(entries[1].at("recordIndex"), 2);
    EXPECT_EQ(entries[1].at("source").at("encoding"), "utf-8");
    EXPECT_EQ(subfieldValue(entries[1], "245"), "Na\xC3\xAFve");
    // A data field of only its indicators has no subfields.
    EXPECT_EQ(entries[1].at("record").at("fields").at(2).at("subfields"), nlohmann::ordered_json::array());
}

TEST(MarcReaderIso, GivesTheSameEntriesWhateverThePieceSize) {
    std::string file;
    for (int i = 0; i < 160; ++i) {
        file += marcBookRecord("n" + std::to_string(i), "Title number " + std::to_string(i) + std::string(60, 'x'));
    }
    ASSERT_GT(file.size(), 2 * MarcReader::kChunkSize);
    const auto whole = readMarcEntries(file);
    ASSERT_EQ(whole.size(), 160u);
    for (std::size_t piece : {1u, 7u, 100u}) {
        EXPECT_EQ(readMarcEntries(file, piece), whole) << piece;
    }
}

TEST(MarcReaderIso, StopsAtTheFirstBadRecordStartOrLength) {
    const std::string first = marcBookRecord("1", "One");
    const std::string second = marcBookRecord("2", "Two");

    // Each record followed by a line break: the break is read as the next record's start.
    auto entries = readMarcEntries(first + "\n" + second + "\n");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{});
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{"marc_invalid_leader"});
    EXPECT_EQ(marcEntryRaw(entries[1]), ("\n" + second).substr(0, 24));
    EXPECT_EQ(entries[1].at("source").at("encoding"), "utf-8");

    // Blanks before a leader are no record start either.
    entries = readMarcEntries("   " + first);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{"marc_invalid_leader"});

    std::string tooShort = first;
    tooShort.replace(0, 5, "00025");
    entries = readMarcEntries(second + tooShort + second);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{"marc_invalid_record_length"});
    EXPECT_EQ(marcEntryRaw(entries[1]), tooShort.substr(0, 24));

    // A stated length one short cuts the record where its terminator should be; reading ends.
    std::string cut = first;
    cut.replace(0, 5, std::string(5 - std::to_string(first.size() - 1).size(), '0') + std::to_string(first.size() - 1));
    entries = readMarcEntries(cut + second);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{"marc_missing_record_terminator"});
    EXPECT_EQ(marcEntryRaw(entries[0]), cut.substr(0, first.size() - 1));
}

TEST(MarcReaderIso, ReportsTheBytesLeftWhenTheLastRecordIsCutShort) {
    const std::string first = marcBookRecord("1", "One");
    const std::string second = marcBookRecord("2", "Two");
    struct Case {
        std::size_t kept;
        const char* error;
        const char* encoding;
    };
    for (const Case& c : {Case{30, "marc_record_cut_off", "marc-8"}, Case{24, "marc_record_cut_off", "marc-8"},
                          Case{20, "marc_record_cut_off", "marc-8"}, Case{5, "marc_record_cut_off", "utf-8"},
                          Case{4, "marc_invalid_leader", "utf-8"}}) {
        const auto entries = readMarcEntries(first + second.substr(0, c.kept));
        ASSERT_EQ(entries.size(), 2u) << c.kept;
        EXPECT_EQ(marcEntryErrors(entries[1]), Errors{c.error}) << c.kept;
        EXPECT_EQ(marcEntryRaw(entries[1]), second.substr(0, c.kept));
        EXPECT_EQ(entries[1].at("source").at("encoding"), c.encoding) << c.kept;
        EXPECT_TRUE(entries[1].at("record").is_null());
        // Each entry says where its record starts in the file.
        EXPECT_EQ(entries[0].at("source").at("offset"), 0);
        EXPECT_EQ(entries[1].at("source").at("offset"), static_cast<long long>(first.size()));
    }
}

TEST(MarcReaderIso, AFileCutShortFailsOnlyItsLastRecord) {
    std::string file;
    for (int i = 0; i < 5; ++i) {
        file += marcBookRecord(std::to_string(i), "Title " + std::to_string(i) + std::string(400, 'x'));
    }
    const std::size_t lastStart = file.size() - marcBookRecord("4", "Title 4" + std::string(400, 'x')).size();
    const std::string cut = file.substr(0, file.size() - 300);
    for (std::size_t piece : {1u, 100u, 8192u}) {
        const auto entries = readMarcEntries(cut, piece);
        ASSERT_EQ(entries.size(), 5u) << piece;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(marcEntryErrors(entries[i]), Errors{}) << i;
        }
        EXPECT_EQ(marcEntryErrors(entries[4]), Errors{"marc_record_cut_off"});
        EXPECT_EQ(entries[4].at("source").at("offset"), static_cast<long long>(lastStart));
        EXPECT_EQ(marcEntryRaw(entries[4]), cut.substr(lastStart));
    }
}

TEST(MarcReaderIso, LocalFieldsAreKeptAsDataFieldsWithOneWarning) {
    const std::string local = marcIsoRecord({{"001", "l1"},
                                             {"245", marcDataField("00", {{'a', "Local"}})},
                                             {"CAT", marcDataField("  ", {{'a', "cataloguer"}})},
                                             {"LOW", marcDataField("  ", {{'a', "BRANCH"}})},
                                             {"SID", marcDataField("  ", {{'a', "source"}})},
                                             {"9z1", marcDataField("  ", {{'a', "mixed"}})}},
                                            {.encoding = 'a'});
    // A local field without indicators is dropped alone; the record stays.
    const std::string malformed = marcIsoRecord({{"245", marcDataField("00", {{'a', "Kept"}})}, {"CAT", "x"}});
    const auto entries = readMarcEntries(local + malformed);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{});
    EXPECT_EQ(entries[0].at("warnings"), nlohmann::ordered_json::array({"marc_local_fields_kept"}));
    EXPECT_EQ(subfieldValue(entries[0], "CAT"), "cataloguer");
    EXPECT_EQ(subfieldValue(entries[0], "SID"), "source");
    EXPECT_EQ(entries[0].at("record").at("fields").at(5).at("ind1"), " ");
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{});
    EXPECT_EQ(subfieldValue(entries[1], "245"), "Kept");
    EXPECT_EQ(entries[1].at("record").at("fields").size(), 1u);
    EXPECT_EQ(entries[1].at("warnings"), nlohmann::ordered_json::array({"marc_local_field_dropped"}));

    // Other characters in a tag, or letters in a field's length or start, still refuse the record.
    const std::string good = marcBookRecord("1", "Title");
    for (const auto& [at, with] : {std::pair<std::size_t, std::string>{24, "0A!"}, {24 + 3, "00A3"}, {24 + 7, "0000A"}}) {
        std::string bytes = good;
        bytes.replace(at, with.size(), with);
        EXPECT_EQ(isoCodeOf(bytes), "marc_invalid_directory") << with;
    }
}

TEST(MarcReaderIso, LineBreaksBlanksAndCtrlZAfterTheLastRecordEndTheFile) {
    const std::string records = marcBookRecord("1", "One") + marcBookRecord("2", "Two");
    for (const std::string& tail : std::vector<std::string>{"\n", "\r\n", "   ", "\x1A", "\r\n\x1A", std::string(5000, ' ') + "\n"}) {
        const auto entries = readMarcEntries(records + tail, 1000);
        ASSERT_EQ(entries.size(), 2u) << tail.size();
        EXPECT_EQ(marcEntryErrors(entries[1]), Errors{});
    }
    // Filler followed by anything else is still a bad record start.
    auto entries = readMarcEntries(records + std::string(30, '\n') + "x");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(marcEntryErrors(entries[2]), Errors{"marc_invalid_leader"});
    EXPECT_EQ(marcEntryRaw(entries[2]), std::string(24, '\n'));
    // A file of nothing but a line break holds no record.
    entries = readMarcEntries("\r\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(marcEntryErrors(entries[0]), Errors{"marc_empty_file"});
}

TEST(MarcReaderIso, ChecksEachRecordAndGoesOnAfterABadOne) {
    const std::string good = marcBookRecord("1", "One");
    std::string badDirectory = marcBookRecord("2", "Two");
    badDirectory[24 + 3] = 'x';  // inside the first directory entry's length
    const std::string noTitle = marcIsoRecord({{"001", "3"}, {"500", marcDataField("  ", {{'a', "Note"}})}});
    const std::string deleted = marcIsoRecord({{"245", marcDataField("00", {{'a', "Gone"}})}}, {.status = 'd'});
    const std::string authority = marcIsoRecord({{"245", marcDataField("00", {{'a', "Name"}})}}, {.type = 'z'});

    const auto entries = readMarcEntries(good + badDirectory + noTitle + deleted + authority + good);
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{"marc_invalid_directory"});
    EXPECT_TRUE(entries[1].at("record").is_null());
    EXPECT_EQ(entries[1].at("warnings"), nlohmann::ordered_json::array());  // no record, no title check
    EXPECT_EQ(entries[2].at("warnings"), nlohmann::ordered_json::array({"marc_title_missing"}));
    EXPECT_EQ(marcEntryErrors(entries[2]), Errors{});
    EXPECT_EQ(marcEntryErrors(entries[3]), Errors{"marc_deleted_record_unsupported"});
    EXPECT_EQ(subfieldValue(entries[3], "245"), "Gone");
    EXPECT_EQ(marcEntryErrors(entries[4]), Errors{"marc_unsupported_record_type"});
    EXPECT_EQ(entries[5].at("recordIndex"), 6);
}

TEST(MarcReaderIso, SubfieldsMayBeWrittenWithDollarSigns) {
    const auto entries = readMarcEntries(marcIsoRecord({{"245", "10$aTitle :$bthe rest"}}) +
                                         marcIsoRecord({{"245", "10$ATitle"}}));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].at("record").at("fields").at(0).at("subfields").dump(),
              R"([{"code":"a","value":"Title :"},{"code":"b","value":"the rest"}])");
    EXPECT_EQ(marcEntryErrors(entries[1]), Errors{"marc_invalid_subfield"});
}

TEST(MarcReaderIso, Marc8EscapesLastToTheEndOfTheRecordAndField066SetsTheDefaults) {
    const std::string cyrillicEscape = marcIsoRecord({{"245", marcDataField("00", {{'a', "x\x1B(Nab"}})},
                                                      {"500", marcDataField("  ", {{'a', "ab"}})}});
    const std::string plain = marcIsoRecord({{"245", marcDataField("00", {{'a', "ab"}})}});
    const std::string withDefaults = marcIsoRecord({{"066", marcDataField("  ", {{'a', "(N"}, {'c', "$1"}})},
                                                    {"245", marcDataField("00", {{'a', "ab"}})}});
    const std::string badDefault = marcIsoRecord({{"066", marcDataField("  ", {{'a', "(2"}})},
                                                  {"245", marcDataField("00", {{'a', "ab"}})}});
    const auto entries = readMarcEntries(cyrillicEscape + plain + withDefaults + badDefault);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(subfieldValue(entries[0], "245"), "x\xD0\x90\xD0\x91");
    EXPECT_EQ(subfieldValue(entries[0], "500"), "\xD0\x90\xD0\x91");
    EXPECT_EQ(subfieldValue(entries[1], "245"), "ab");
    EXPECT_EQ(subfieldValue(entries[2], "245"), "\xD0\x90\xD0\x91");
    EXPECT_EQ(subfieldValue(entries[2], "066"), "(N");  // kept as written
    EXPECT_EQ(marcEntryErrors(entries[3]), Errors{"marc8_invalid_character_set"});
}

TEST(MarcReaderIso, IsoRecordRaisesTheFirstFailedCheck) {
    const std::string good = marcBookRecord("1", "Title");
    ASSERT_EQ(isoCodeOf(good), "parsed");
    auto changed = [&](std::size_t at, std::string_view with) {
        std::string bytes = good;
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    const std::size_t base = std::stoul(good.substr(12, 5));
    const std::size_t titleStart = base + 2;  // after "1" and its terminator: the indicators of 245
    struct Case {
        const char* what;
        std::string bytes;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"shorter than a leader", good.substr(0, 20), "marc_invalid_record_length"},
        {"control character in the leader", changed(7, "\x01"), "marc_invalid_leader"},
        {"length digits differ from the size", good + "x", "marc_invalid_record_length"},
        {"no record terminator", changed(good.size() - 1, "\x1E"), "marc_missing_record_terminator"},
        {"base address not a number", changed(13, "x"), "marc_invalid_base_address"},
        {"base address past the directory", changed(12, "00038"), "marc_invalid_directory"},
        {"other indicator count", changed(10, "3"), "marc_unsupported_entry_map"},
        {"other entry map", changed(20, "5500"), "marc_unsupported_entry_map"},
        {"unknown character coding", changed(9, "b"), "marc_unsupported_encoding"},
        {"field running past the data", changed(24 + 3, "0099"), "marc_invalid_field_length"},
        {"field not ending in a terminator", changed(24 + 3, "0001"), "marc_invalid_field_length"},
        {"tag 000", changed(24, "000"), "marc_invalid_field_tag"},
        {"control character as indicator", changed(titleStart, "\x01"), "marc_invalid_indicators"},
        {"bad subfield code", changed(titleStart + 3, "A"), "marc_invalid_subfield"},
        {"field terminator inside a value", changed(titleStart + 5, "\x1E"), "marc_invalid_field_content"},
        {"unmapped MARC-8 byte", changed(titleStart + 5, "\xFF"), "marc8_unmapped_character"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isoCodeOf(c.bytes), c.code) << c.what;
    }

    // Fields must fill the data area without gap or overlap.
    const std::string twoFields = marcIsoRecord({{"001", "abc"}, {"005", "def"}});
    std::string overlapping = twoFields;
    overlapping.replace(24 + 12 + 7, 5, "00000");
    EXPECT_EQ(isoCodeOf(overlapping), "marc_invalid_field_offsets");

    // UTF-8 records: strict UTF-8, no escapes, no character set field.
    EXPECT_EQ(isoCodeOf(marcBookRecord("1", "caf\xC3\xA9", 'a')), "parsed");
    EXPECT_EQ(isoCodeOf(marcBookRecord("1", "caf\xC3", 'a')), "marc_invalid_utf8");
    EXPECT_EQ(isoCodeOf(marcBookRecord("1", "\xED\xA0\x80", 'a')), "marc_invalid_utf8");
    EXPECT_EQ(isoCodeOf(marcBookRecord("1", "\x1B(N", 'a')), "marc_invalid_utf8_escape");
    EXPECT_EQ(isoCodeOf(marcIsoRecord({{"066", marcDataField("  ", {{'a', "(N"}})}}, {.encoding = 'a'})),
              "marc_invalid_utf8_character_set");
}

TEST(MarcReaderIso, ReadsOnlyAsFarAsTheCallerAsks) {
    std::string file;
    for (int i = 0; i < 200; ++i) {
        file += marcBookRecord(std::to_string(i), "A title long enough to fill the file" + std::string(50, '.'));
    }
    CountingSource source(file);
    {
        MarcReader reader(source);
        ASSERT_TRUE(reader.next());
        ASSERT_TRUE(reader.next());
    }
    EXPECT_EQ(source.reads, 1u);
    EXPECT_LE(source.bytesRead, MarcReader::kChunkSize);
}

TEST(MarcReaderIso, ErrorsOfTheInputReachTheCaller) {
    std::string file;
    for (int i = 0; i < 100; ++i) {
        file += marcBookRecord(std::to_string(i), std::string(100, 't'));
    }
    CountingSource source(file, 1);
    MarcReader reader(source);
    EXPECT_THROW(
        {
            while (reader.next()) {
            }
        },
        std::runtime_error);
}

// The record an entry holds, read without JSON: tag, indicators and subfields of each field.
std::string plainFieldsOf(const MarcRecordEntry& entry) {
    std::string text;
    for (const MarcField& field : entry.fields()) {
        text += std::string(entry.tag(field));
        if (field.control) {
            text += "=" + std::string(entry.text(field.value));
        } else {
            text += std::string{' ', field.ind1, field.ind2};
            for (const MarcSubfield& subfield : entry.subfields(field)) {
                text += std::string{'$', subfield.code} + std::string(entry.text(subfield.value));
            }
        }
        text += "|";
    }
    return text;
}

bool liesIn(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

TEST(MarcReaderIso, EntriesHoldTheirFieldsAsSpansOfTheirBytesAndADroppedFieldLeavesNothing) {
    // UTF-8 values are the record's own bytes; MARC-8 values are decoded; a local field that fails
    // after its first subfield is taken back whole, and the fields after it keep their subfields.
    const std::string utf8 = marcIsoRecord({{"001", "u1"},
                                            {"245", marcDataField("10", {{'a', "\xD0\x90" "b"}, {'c', "x"}})},
                                            {"CAT", "  \x1F" "aok\x1F!bad"},
                                            {"500", marcDataField(" 1", {{'a', "note"}})}},
                                           {.encoding = 'a'});
    const std::string marc8 = marcIsoRecord({{"245", marcDataField("00", {{'a', "Caf\xE2" "e"}})}});
    for (const auto& [bytes, fields, fromBytes] :
         {std::tuple<std::string, std::string, bool>{utf8, "001=u1|245 10$a\xD0\x90" "b$cx|500  1$anote|", true},
          {marc8, "245 00$aCafe\xCC\x81|", false}}) {
        MarcMemoryByteSource source(bytes, 8192);
        MarcReader reader(source);
        const auto entry = reader.next();
        ASSERT_TRUE(entry && entry->hasRecord());
        EXPECT_EQ(entry->raw(), bytes);
        EXPECT_EQ(entry->leader(), bytes.substr(0, 24));
        EXPECT_EQ(plainFieldsOf(*entry), fields);
        const MarcField& title = entry->fields().at(fromBytes ? 1 : 0);
        EXPECT_EQ(liesIn(entry->text(entry->subfields(title)[0].value), entry->raw()), fromBytes);
    }
    EXPECT_EQ(marcEntryJson(readOneEntry(utf8)).at("warnings"),
              nlohmann::ordered_json::array({"marc_local_field_dropped"}));
}

}  // namespace SHELVORA_UNIT_ID
}  // namespace shelvora
