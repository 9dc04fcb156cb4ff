// Where a program finds what it ships and where it writes.  Run from the
// build's bin/ (or any copy of it), everything lies in the program's own
// folder.  Installed, the help documents lie in ../share/lumora, and DATA/
// and the topic files go to the user's data folder, as they do whenever the
// program's folder cannot be written.
#pragma once

#include <filesystem>
#include <functional>

namespace lumora {

// The settings store's application name (kSettingsApplication), also the
// name of the user's data folder.
inline constexpr char kUserFolderName[] = "LumoraZorv21";

struct ProgramFolders {
    std::filesystem::path application;  // the program file's folder; the engine is looked for from here
    std::filesystem::path documents;    // the help documents (read only)
    std::filesystem::path work;         // DATA/ and the topic files
};

// All three the same folder, as in the build's bin/.
inline ProgramFolders singleFolder(const std::filesystem::path& folder) { return {folder, folder, folder}; }

// The decision, from the program's folder.  The installed layout is told by
// its documents folder; a folder that holds the documents itself is used for
// writing unless `writable` says it cannot be.
ProgramFolders chooseProgramFolders(const std::filesystem::path& applicationFolder,
                                    const std::filesystem::path& userDataFolder,
                                    const std::function<bool(const std::filesystem::path&)>& writable);

// The folders of the running program: the one place that decides them.
ProgramFolders programFolders();

// The user's data folder for this system, e.g. ~/.local/share/LumoraZorv21.
std::filesystem::path userDataFolder();

// Whether this process may create files in `folder`.
bool folderWritable(const std::filesystem::path& folder);

}  // namespace lumora
