#include "core/utils/deflated_text_rows.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace shelvora {
namespace {

// Text of a block before it is deflated: large enough for deflate to find what rows repeat,
// small enough that inflating one to read a row stays well under a millisecond.
constexpr std::size_t kDeflatedRowsBlockBytes = 64 * 1024;

void appendCellLength(std::string& lengths, std::uint64_t length) {
    while (length >= 0x80) {
        lengths += static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    lengths += static_cast<char>(length);
}

// The lengths at the front of a block's bytes as the cells' end offsets; where the texts start.
std::size_t readCellEnds(std::string_view bytes, std::size_t cells, std::vector<std::size_t>& ends) {
    ends.resize(cells);
    std::size_t at = 0;
    for (std::size_t c = 0; c < cells; ++c) {
        std::uint64_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (at >= bytes.size() || shift > 63) throw std::logic_error("A deflated row block is damaged.");
            const auto byte = static_cast<unsigned char>(bytes[at++]);
            length |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if (!(byte & 0x80)) break;
        }
        ends[c] = static_cast<std::size_t>(length);
    }
    std::size_t end = at;
    for (std::size_t& cellEnd : ends) {
        end += cellEnd;
        cellEnd = end;
    }
    if (end != bytes.size()) throw std::logic_error("A deflated row block is damaged.");
    return at;
}

}  // namespace

DeflatedTextRows::Owner::Owner() {
    static std::atomic<std::uint64_t> next{1};
    id = next.fetch_add(1, std::memory_order_relaxed);
}

void DeflatedTextRows::appendCell(std::string_view text) {
    if (_openCells >= _width) return;
    appendCellLength(_openLengths, text.size());
    _openText.append(text);
    _textBytes += text.size();
    ++_openCells;
}

void DeflatedTextRows::endRow() {
    while (_openCells < _width) appendCell({});
    _openCells = 0;
    ++_openRows;
    ++_rowCount;
    if (_openLengths.size() + _openText.size() >= kDeflatedRowsBlockBytes) sealBlock();
}

void DeflatedTextRows::sealBlock() {
    if (_openRows == 0) return;
    std::string bytes = std::move(_openLengths);
    bytes += _openText;
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string deflated(static_cast<std::size_t>(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_SPEED) != Z_OK) {
        throw std::bad_alloc();
    }
    deflated.resize(static_cast<std::size_t>(size));
    deflated.shrink_to_fit();
    Block block;
    block.firstRow = _rowCount - _openRows;
    block.rows = _openRows;
    block.inflatedSize = bytes.size();
    block.deflated = std::move(deflated);
    _blocks.push_back(std::move(block));
    _openLengths.clear();
    _openText.clear();
    _openRows = 0;
}

const DeflatedTextRows::Inflated& DeflatedTextRows::inflated(std::size_t row) const {
    if (row >= _rowCount) throw std::out_of_range("No such row.");
    thread_local Inflated kept;
    const std::size_t sealedRows = _rowCount - _openRows;
    std::size_t index = _blocks.size();
    if (row < sealedRows) {
        const auto after = std::upper_bound(_blocks.begin(), _blocks.end(), row,
                                            [](std::size_t r, const Block& block) { return r < block.firstRow; });
        index = static_cast<std::size_t>(after - _blocks.begin()) - 1;
    }
    const std::size_t rows = index < _blocks.size() ? _blocks[index].rows : _openRows;
    if (kept.owner == _owner.id && kept.block == index && kept.rows == rows) return kept;

    kept.owner = 0;
    const std::size_t needed = index < _blocks.size() ? _blocks[index].inflatedSize : _openLengths.size() + _openText.size();
    // A block of one very long row is not kept in memory once ordinary blocks are read again.
    if (kept.bytes.capacity() > 4 * kDeflatedRowsBlockBytes && needed <= kDeflatedRowsBlockBytes * 2) {
        std::string().swap(kept.bytes);
    }
    if (index < _blocks.size()) {
        const Block& block = _blocks[index];
        kept.bytes.resize(block.inflatedSize);
        uLongf size = static_cast<uLongf>(block.inflatedSize);
        if (uncompress(reinterpret_cast<Bytef*>(kept.bytes.data()), &size,
                       reinterpret_cast<const Bytef*>(block.deflated.data()), static_cast<uLong>(block.deflated.size())) != Z_OK ||
            size != block.inflatedSize) {
            throw std::logic_error("A deflated row block is damaged.");
        }
        kept.firstRow = block.firstRow;
    } else {
        kept.bytes = _openLengths;
        kept.bytes += _openText;
        kept.firstRow = sealedRows;
    }
    kept.textStart = readCellEnds(kept.bytes, rows * _width, kept.ends);
    kept.block = index;
    kept.rows = rows;
    kept.owner = _owner.id;
    return kept;
}

std::string DeflatedTextRows::cell(std::size_t row, std::size_t column) const {
    if (column >= _width) throw std::out_of_range("No such column.");
    const Inflated& block = inflated(row);
    return std::string(block.cell((row - block.firstRow) * _width + column));
}

}  // namespace shelvora
