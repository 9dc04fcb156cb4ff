// The hvs/sgm reader on arbitrary bytes, under either number format.  A
// network it accepts must have layers that fit together.
#include "fuzz_input.h"
#include "weights/weight_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumora::fuzz::Reader in(data, size);
    const auto [decimal, grouping] = lumora::fuzz::symbolsFrom(in.byte());
    const auto file = lumora::fuzz::openBytes(in.rest(), in.restSize());
    if (!file) return 0;
    const lumora::WeightFileLoad load = lumora::ReadWeightFile(file.get(), "fuzz.hvs", decimal, grouping);
    if (!load.loaded()) return 0;
    const auto& layers = load.network->layers;
    for (const auto& layer : layers)
        if (layer.rows < 1 || layer.cols < 2 || layer.values.size() != static_cast<size_t>(layer.rows) * layer.cols)
            __builtin_trap();
    if (layers[1].cols != layers[0].rows + 1 || layers[2].cols != layers[1].rows + 1 || layers[2].rows != 1 ||
        load.inputDimension != layers[0].cols - 1)
        __builtin_trap();
    return 0;
}
