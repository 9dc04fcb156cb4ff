// The test-set reader on arbitrary bytes, for a few network input dimensions.
#include "data/vpo_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumora::fuzz::Reader in(data, size);
    const uint8_t mode = in.byte();
    const auto [decimal, grouping] = lumora::fuzz::symbolsFrom(mode);
    // Usual sizes beside the edges of the type. Bit 0 of the byte already picks the number format,
    // so bits 1 to 3 choose here: mode 11 gives index 5, dimension 0.
    constexpr int16_t kDimensions[] = {1, 2, 3, 5, 60, 0, -1, 32767};
    const int16_t inputDimension = kDimensions[(mode >> 1) % 8];
    const auto file = lumora::fuzz::openBytes(in.rest(), in.restSize());
    if (!file) return 0;
    const lumora::VectorSetLoad load = lumora::readTestSet(file.get(), decimal, grouping, inputDimension);
    if (load.loaded()) {
        const lumora::VectorSet& set = *load.set;
        // One vector of either kind is enough for a test set, so the sum of the counts is tested,
        // not each count.
        if (set.dimension != inputDimension || set.numEx + set.numXx < 1 ||
            set.ex.size() != static_cast<size_t>(set.numEx) * set.dimension ||
            set.xx.size() != static_cast<size_t>(set.numXx) * set.dimension)
            __builtin_trap();
    } else if (load.messages.empty()) {
        // A refused file must come with at least one message.
        __builtin_trap();
    }
    return 0;
}
