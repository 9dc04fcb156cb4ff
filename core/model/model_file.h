// The model file: one JSON object holding a Model, shared with the Python
// package (docs/model-file.md describes every member).
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/replace_file.h"
#include "model/model.h"

namespace lumora {

inline constexpr std::string_view kModelFormat = "lumora-model";
inline constexpr int kModelFormatVersion = 1;
// A file that holds an ensemble: a reader of version 1 refuses it rather
// than decide by its first networks alone.  Every other file stays version 1.
inline constexpr int kEnsembleFormatVersion = 2;

// The file's text: UTF-8 JSON, one line per neuron so that a person can
// read it, every weight the shortest number that reads back as its float.
std::string modelFileText(const Model& model);

struct ModelRead {
    std::optional<Model> model;
    std::string problem;  // why there is none: no JSON, another format or version, an unsound member
};

// A model file is held to what its values can take: at most this many bytes
// and so many more per value (a number, a text, a member's name).  One
// network of the largest shape the format allows (32767 neurons a layer,
// 32767 features) is some 25 GB of text, and a model holds a network per
// pair of classes, so no fixed size would stop a file of padding; a size in
// proportion to the values read does.  64 bytes take the longest number
// text with its separator and the indentation of a writer that puts each
// number on a line of its own.
inline constexpr std::size_t kModelFileFixedBytes = std::size_t{1} << 20;
inline constexpr std::size_t kModelFileBytesPerValue = 64;

// Reads a model from its text.  Members it does not know are ignored; a
// NUL byte, or more text than its values can take, is refused.
ModelRead parseModelText(std::string_view text);

// The one way every program opens a model file: a regular file only (a
// directory, a FIFO or a device is refused at once), read by the rules of
// parseModelText.  The problem names the file and gives the reason.
ModelRead readModelFile(const std::filesystem::path& path);

// The same from a file already open (standard input, a pipe), named `name`
// in the problem.
ModelRead readModelFrom(std::FILE* file, std::string_view name);

// Whether the file looks like a model file (a JSON object's first brace),
// so that commands taking a network tell it from hvs and sgm files.  Only a
// regular file is looked into; a name ending in .json is a model file.
bool looksLikeModelFile(const std::filesystem::path& path);

// The same for a stream, by its first character other than a blank, which
// is left to be read.
bool startsLikeModelText(std::FILE* file);

// Writes the file, replaced whole.
WriteOutcome writeModelFile(const std::filesystem::path& path, const Model& model);

}  // namespace lumora
