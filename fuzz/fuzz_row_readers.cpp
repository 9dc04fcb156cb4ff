// The readers of lumora-cli's rows on arbitrary bytes: the foreign tables
// (CSV, sparse, table) and vpo rows, with options taken from the first byte.
#include "data/foreign_table.h"
#include "data/vpo_rows.h"
#include "fuzz_input.h"

namespace {

// Each option comes from bits of `mode`, so one input byte reaches many combinations. A table the
// reader refuses ends the check quietly; one it accepts must be consistent in itself.
void checkForeign(const uint8_t* data, size_t size, uint8_t mode) {
    lumora::TableReadOptions options;
    constexpr lumora::TableFormat kFormats[] = {lumora::TableFormat::Csv, lumora::TableFormat::Libsvm,
                                                lumora::TableFormat::Table, lumora::TableFormat::Csv};
    // Two bits give 0 to 3, one for each entry, so the index needs no range check. A mode of 2
    // gives index 1, Libsvm.
    options.format = kFormats[(mode >> 1) & 3];
    if (mode & 8) options.labelColumn = 1 + ((mode >> 4) & 3);
    // Bits 4 and 5 also feed labelColumn, so when both options are set they hold the same number,
    // 1 to 4. With mode 88 (64 + 16 + 8) both are 2.
    if (mode & 64) options.unlabelledDimension = 1 + ((mode >> 4) & 3);
    if (mode & 128) options.header = (mode & 16) != 0;
    const auto file = lumora::fuzz::openBytes(data, size);
    if (!file) return;
    const lumora::ForeignTable table = lumora::readForeignTable(file.get(), options);
    if (!table.ok()) return;
    if (table.dimension < 0 || table.dimension > lumora::kMostForeignComponents) __builtin_trap();
    int previous = 0;
    for (const auto& row : table.rows) {
        // As `previous` starts at 0, line numbers must be at least 1 and strictly rising.
        if (row.values.size() != static_cast<size_t>(table.dimension) || row.line <= previous) __builtin_trap();
        previous = row.line;
    }
    if (!table.featureNames.empty() && table.featureNames.size() != static_cast<size_t>(table.dimension))
        __builtin_trap();
    // Labels to 1/0 never index beyond the rows.
    const auto binary = lumora::binaryLabels(table, std::nullopt);
    if (binary.error.empty() && binary.rows.size() != binary.ones.size()) __builtin_trap();
}

void checkVpo(const uint8_t* data, size_t size, uint8_t mode) {
    const auto [decimal, grouping] = lumora::fuzz::symbolsFrom(mode);
    lumora::VpoRowsRequest request;
    if (mode & 2) request.dimension = 1 + ((mode >> 2) & 3);
    // The output may be left out only when the request fixes a dimension.
    request.outputOptional = request.dimension && (mode & 16);
    const auto file = lumora::fuzz::openBytes(data, size);
    if (!file) return;
    const lumora::VpoRows rows = lumora::readVpoRows(file.get(), "fuzz", decimal, grouping, request);
    if (!rows.ok()) return;
    if (rows.values.size() != rows.lines.size() * static_cast<size_t>(rows.dimension) ||
        rows.outputs.size() != rows.lines.size())
        __builtin_trap();
    // With no rows read, the dimension is not compared with the requested one.
    if (request.dimension && !rows.lines.empty() && rows.dimension != *request.dimension) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lumora::fuzz::Reader in(data, size);
    const uint8_t which = in.byte();
    const uint8_t mode = in.byte();
    // The low bit of the first byte picks the reader. An empty input gives 0 for both bytes and so
    // runs the foreign reader on an empty file.
    if (which & 1) checkVpo(in.rest(), in.restSize(), mode);
    else checkForeign(in.rest(), in.restSize(), mode);
    return 0;
}
