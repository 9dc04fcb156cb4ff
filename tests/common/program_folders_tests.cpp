// Where the programs read their documents and write DATA/ and topic files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/program_folders.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

// Only compared as a path; the tests never create it or write to it.
const fs::path kUser = "/home/someone/.local/share/LumoraZorv21";

// These replace the real permission check, so the outcome does not depend on the account running
// the tests, such as root.
bool alwaysWritable(const fs::path&) { return true; }
bool neverWritable(const fs::path&) { return false; }

TEST(ProgramFolders, ACopyOfTheApplicationFolderIsUsedWhileItCanBeWritten) {
    const testing::TempFolder app;
    const auto writable = chooseProgramFolders(app.path(), kUser, alwaysWritable);
    EXPECT_EQ(writable.application, app.path());
    EXPECT_EQ(writable.documents, app.path());
    EXPECT_EQ(writable.work, app.path());

    // Losing write access moves only the work folder; documents are still read from beside the
    // application.
    const auto readOnly = chooseProgramFolders(app.path(), kUser, neverWritable);
    EXPECT_EQ(readOnly.documents, app.path());
    EXPECT_EQ(readOnly.work, kUser);
}

// The share/lumora folder next to bin/ is what sets this layout apart from the plain copy above,
// and it outweighs the write check.
TEST(ProgramFolders, InstalledLayoutReadsShareLumoraAndWritesToTheUserFolder) {
    const testing::TempFolder prefix;
    fs::create_directories(prefix.path() / "bin");
    fs::create_directories(prefix.path() / "share" / "lumora");
    // Even a user who may write into the installed bin/ (root) leaves it alone.
    const auto folders = chooseProgramFolders(prefix.path() / "bin", kUser, alwaysWritable);
    EXPECT_EQ(folders.application, prefix.path() / "bin");
    EXPECT_EQ(folders.documents, prefix.path() / "share" / "lumora");
    EXPECT_EQ(folders.work, kUser);
}

// The variable holds for the whole process, so it is removed at the end and later tests do not see
// a deleted temporary folder.
TEST(ProgramFolders, UserFolderFollowsXdgDataHomeAndTheSettingsName) {
    const testing::TempFolder home;
    ASSERT_EQ(setenv("XDG_DATA_HOME", home.path().c_str(), 1), 0);
    EXPECT_EQ(userDataFolder(), home.path() / "LumoraZorv21");
    unsetenv("XDG_DATA_HOME");
}

// Uses the real check on a folder that exists and on one that does not, which counts as not
// writable.
TEST(ProgramFolders, WritableIsAskedOfTheSystem) {
    const testing::TempFolder folder;
    EXPECT_TRUE(folderWritable(folder.path()));
    EXPECT_FALSE(folderWritable(folder.path() / "missing"));
}

}  // namespace
}  // namespace lumora
