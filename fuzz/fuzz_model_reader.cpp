// The model-file reader on arbitrary bytes.  A model it accepts must be
// sound, write out to a text that reads back to the same text, and decide
// a row with numbers: no NaN, one label among its classes.
#include <cmath>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "model/model_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const lumora::ModelRead read = lumora::parseModelText(text);
    if (!read.model) {
        if (read.problem.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    const lumora::Model& model = *read.model;
    if (!lumora::modelProblem(model).empty()) __builtin_trap();
    const std::string written = lumora::modelFileText(model);
    const lumora::ModelRead again = lumora::parseModelText(written);
    if (!again.model || lumora::modelFileText(*again.model) != written) __builtin_trap();
    // Rows of 0 and of 1: decisions of a sound model are numbers.
    if (model.featureCount > 4096) return 0;
    const lumora::ModelEvaluator evaluator(model);
    for (const float value : {0.0f, 1.0f}) {
        const std::vector<float> row(static_cast<std::size_t>(model.featureCount), value);
        const lumora::ModelDecision decision = evaluator.decide(row);
        if (decision.label < 0 || decision.label >= static_cast<int>(model.classes.size())) __builtin_trap();
        for (const double p : decision.probabilities)
            if (!std::isfinite(p)) __builtin_trap();
    }
    return 0;
}
