// The model file: one JSON object holding a Model, shared with the Python
// package (docs/model-file.md describes every member).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/replace_file.h"
#include "model/model.h"

namespace lumora {

inline constexpr std::string_view kModelFormat = "lumora-model";
inline constexpr int kModelFormatVersion = 1;

// The file's text: UTF-8 JSON, one line per neuron so that a person can
// read it, every weight the shortest number that reads back as its float.
std::string modelFileText(const Model& model);

struct ModelRead {
    std::optional<Model> model;
    std::string problem;  // why there is none: no JSON, another format or version, an unsound member
};

// Reads a model from its text.  Members it does not know are ignored.
ModelRead parseModelText(std::string_view text);

// Reads the file; the problem names the file.
ModelRead readModelFile(const std::filesystem::path& path);

// Whether the file looks like a model file (a JSON object's first brace),
// so that commands taking a network tell it from hvs and sgm files.
bool looksLikeModelFile(const std::filesystem::path& path);

// Writes the file, replaced whole.
WriteOutcome writeModelFile(const std::filesystem::path& path, const Model& model);

}  // namespace lumora
