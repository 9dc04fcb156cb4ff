// Small helpers shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/file_handle.h"
#include "common/number_format.h"

namespace lumora::fuzz {

// The bytes as a read-only file (an empty one when there are none).
inline FileHandle openBytes(const uint8_t* data, size_t size) {
    if (size == 0) return FileHandle(std::tmpfile());
    return FileHandle(fmemopen(const_cast<uint8_t*>(data), size, "rb"));
}

// One of the two number formats, from the low bit of a byte.
struct Symbols {
    DecimalSymbol decimal;
    GroupingSymbol grouping;
};

inline Symbols symbolsFrom(uint8_t mode) {
    if ((mode & 1) != 0) return {DecimalSymbol::Comma, GroupingSymbol::Point};
    return {DecimalSymbol::Point, GroupingSymbol::Comma};
}

// Takes bytes off the front of the input.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t byte() { return size_ > 0 ? (--size_, *data_++) : 0; }
    const uint8_t* rest() const { return data_; }
    size_t restSize() const { return size_; }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace lumora::fuzz
