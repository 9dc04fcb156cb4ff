// What a network file's name tells: its kind, and the name without its
// extension.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

struct NetworkFileKindResult {
    std::string extension;  // ".hvs", ".sgm" or empty
    std::string kind;       // "PNN", "SNN" or empty
};

// The name trimmed of spaces; its text from the last "." on is ".sgm" (SNN)
// or ".hvs" (PNN), compared exactly and case-sensitively, or neither.
NetworkFileKindResult NetworkFileKind(std::string_view name);

// The name without its extension: without the last "." of its file name
// and what follows.  A file name without "." is kept whole; a "." in a
// folder name is no extension.
std::string StripExtension(std::string_view name);

}  // namespace lumora
