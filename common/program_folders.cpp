#include "common/program_folders.h"

#include <QStandardPaths>
#include <QString>

#include "common/app_folder.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace lumora {

ProgramFolders chooseProgramFolders(const std::filesystem::path& applicationFolder,
                                    const std::filesystem::path& userDataFolder,
                                    const std::function<bool(const std::filesystem::path&)>& writable) {
    std::error_code ec;
    const auto installedDocuments = (applicationFolder / LUMORA_DOCDIR_FROM_BINDIR).lexically_normal();
    // An installed bin/ is shared by every user and owned by the package
    // manager, so nothing is written there even by a user who may.
    if (std::filesystem::is_directory(installedDocuments, ec))
        return {applicationFolder, installedDocuments, userDataFolder};
    return {applicationFolder, applicationFolder, writable(applicationFolder) ? applicationFolder : userDataFolder};
}

std::filesystem::path userDataFolder() {
    // GenericDataLocation plus the settings' name: the AppDataLocation of
    // the settings' application, the same for all three programs (Qt's own
    // AppDataLocation would add each program's name).
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return std::filesystem::path(base.toStdU16String()) / kUserFolderName;
}

bool folderWritable(const std::filesystem::path& folder) {
#if defined(_WIN32)
    return _waccess(folder.c_str(), 2) == 0;
#else
    return access(folder.c_str(), W_OK) == 0;
#endif
}

ProgramFolders programFolders() { return chooseProgramFolders(applicationFolder(), userDataFolder(), folderWritable); }

}  // namespace lumora
