// The training-set reader on arbitrary bytes, under either number format.
#include "data/vpo_reader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumora::fuzz::Reader in(data, size);
    const auto [decimal, grouping] = lumora::fuzz::symbolsFrom(in.byte());
    const auto file = lumora::fuzz::openBytes(in.rest(), in.restSize());
    if (!file) return 0;
    const lumora::VectorSetLoad load = lumora::readTrainingSet(file.get(), "fuzz.vpo", decimal, grouping);
    if (load.loaded()) {
        const lumora::VectorSet& set = *load.set;
        // The counts and the stored vectors agree, and both kinds are there.
        if (set.ex.size() != static_cast<size_t>(set.numEx) * set.dimension ||
            set.xx.size() != static_cast<size_t>(set.numXx) * set.dimension || set.numEx < 1 || set.numXx < 1 ||
            set.exRows.size() != static_cast<size_t>(set.numEx) || set.xxRows.size() != static_cast<size_t>(set.numXx))
            __builtin_trap();
    } else if (load.messages.empty()) {
        __builtin_trap();  // a failure always says why
    }
    return 0;
}
