#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shelvora {

// Rows of a fixed number of text cells, kept deflated (zlib) in blocks of about 64 KB of text:
// sheets repeat themselves from row to row, so a catalogue of a hundred thousand rows takes a
// small part of its text's memory. Rows are appended in order and then read in any order.
//
// Reading a row inflates its block; each thread keeps the last block it inflated, so rows read in
// order cost one inflate per block. Reads may run on several threads at once; an append may not
// run alongside a read.
class DeflatedTextRows {
public:
    explicit DeflatedTextRows(std::size_t width = 0) : _width(width) {}

    std::size_t width() const { return _width; }
    std::size_t size() const { return _rowCount; }
    // The bytes of every cell appended so far.
    std::uint64_t textBytes() const { return _textBytes; }

    // Adds the next cell of the row being appended (cells beyond `width` are dropped).
    void appendCell(std::string_view text);
    // Ends the row being appended, its missing cells empty.
    void endRow();

    // Calls read(column, text) for each cell of the row in column order. The texts are valid only
    // during the call, and `read` must not read rows itself (it would replace the block they are in).
    template <typename Read>
    void readRow(std::size_t row, Read&& read) const {
        const Inflated& block = inflated(row);
        const std::size_t first = (row - block.firstRow) * _width;
        for (std::size_t c = 0; c < _width; ++c) read(c, block.cell(first + c));
    }
    std::string cell(std::size_t row, std::size_t column) const;

    // A block as it reads: its cells' texts one after the other.
    struct Inflated {
        std::uint64_t owner = 0;
        std::size_t block = 0;
        std::size_t rows = 0;
        std::size_t firstRow = 0;
        std::string bytes;              // the cells' lengths, then their texts
        std::size_t textStart = 0;
        std::vector<std::size_t> ends;  // of each cell in `bytes`

        std::string_view cell(std::size_t index) const {
            const std::size_t start = index == 0 ? textStart : ends[index - 1];
            return std::string_view(bytes).substr(start, ends[index] - start);
        }
    };

private:
    // An id no other object holds, taken afresh by a copy, so that a thread's kept block is never
    // taken for another object's.
    struct Owner {
        std::uint64_t id;
        Owner();
        Owner(const Owner&) : Owner() {}
        Owner& operator=(const Owner&) {
            id = Owner().id;
            return *this;
        }
    };

    struct Block {
        std::size_t firstRow = 0;
        std::size_t rows = 0;
        std::size_t inflatedSize = 0;
        std::string deflated;
    };

    const Inflated& inflated(std::size_t row) const;
    void sealBlock();

    std::size_t _width = 0;
    std::size_t _rowCount = 0;
    std::uint64_t _textBytes = 0;
    std::vector<Block> _blocks;
    // The open block: the lengths of its cells (LEB128) and their texts, not yet deflated.
    std::string _openLengths;
    std::string _openText;
    std::size_t _openRows = 0;
    std::size_t _openCells = 0;  // of the row being appended
    Owner _owner;
};

}  // namespace shelvora
