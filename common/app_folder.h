// The application folder: the folder of the running program file.  Help
// documents lie in it, data files in its sub-folder DATA.
#pragma once

#include <filesystem>

namespace lumora {

// Folder of the running executable; the current folder if it cannot be told.
std::filesystem::path applicationFolder();

}  // namespace lumora
