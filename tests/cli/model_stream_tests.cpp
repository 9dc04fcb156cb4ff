// A model file on standard input ("-") is told by its content, as every
// other input, and a picture may go to standard output; plot says nothing
// on standard error when the system gives no runtime folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>

#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::filesystem::path kProgram = LUMORA_CLI_PATH;

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

class ModelStreams : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        UniformSource random(2);
        folder_->write("xor.vpo", xorFileText(XorTable(2), 1, DecimalSymbol::Point, random));
        ASSERT_EQ(run("-q build " + path("xor.vpo") + " --model " + path("m.json")).status, 0);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static std::string path(const std::string& name) {
        std::string quoted(1, '\'');
        quoted += (folder_->path() / name).string();
        return quoted + '\'';
    }

    // The program with `arguments` (quoted) and the shell's `input` redirection.
    static Ran run(const std::string& arguments, const std::string& input = "</dev/null",
                   const std::string& environment = "LANG=C.UTF-8") {
        const auto out = folder_->path() / "out";
        const auto err = folder_->path() / "err";
        const std::string command = "env " + environment + " '" + kProgram.string() + "' " + arguments + " " + input +
                                    " >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::readFile(out), testing::readFile(err)};
    }

    static testing::TempFolder* folder_;
};

testing::TempFolder* ModelStreams::folder_ = nullptr;

// Each command reads the model from standard input as from its file, and
// says the same.
TEST_F(ModelStreams, EveryCommandReadsAModelFromStandardInput) {
    const struct {
        std::string byName;
        std::string byInput;
    } cases[] = {
        {"predict " + path("m.json") + " " + path("xor.vpo") + " --proba", "predict - " + path("xor.vpo") + " --proba"},
        {"evaluate " + path("m.json") + " " + path("xor.vpo") + " --json", "evaluate - " + path("xor.vpo") + " --json"},
        {"export " + path("m.json") + " -o - -q", "export - -o - -q"},
    };
    for (const auto& c : cases) {
        const Ran byName = run(c.byName);
        const Ran byInput = run(c.byInput, "<" + path("m.json"));
        EXPECT_EQ(byInput.status, 0) << c.byInput << ": " << byInput.err;
        EXPECT_FALSE(byName.out.empty());
        if (c.byName.starts_with("evaluate")) {
            // The JSON names the model as it was given.
            EXPECT_THAT(byInput.out, HasSubstr("\"model\":\"-\""));
            EXPECT_EQ(byInput.out.substr(byInput.out.find("\"test\"")), byName.out.substr(byName.out.find("\"test\"")));
        } else {
            EXPECT_EQ(byInput.out, byName.out) << c.byInput;
        }
    }
    folder_->write("broken", "{\"format\": ");
    const Ran broken = run("predict - " + path("xor.vpo"), "<" + path("broken"));
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.err, "standard input is no model file this program can read: it is not JSON.\n");
    const Ran both = run("predict - -", "<" + path("m.json"));
    EXPECT_EQ(both.status, 2);
    EXPECT_THAT(both.err, HasSubstr("only one input can be standard input (-)"));
}

#if defined(LUMORA_CLI_PLOTS)
// plot takes the model from standard input and writes a PNG to standard
// output (a pipe takes PNG and SVG alike; "-" has no extension to choose,
// so it is PNG), with nothing else on it.
TEST_F(ModelStreams, PlotReadsAModelFromStandardInputAndDrawsToStandardOutput) {
    const Ran toFile = run("plot - " + path("xor.vpo") + " -o " + path("p.png"), "<" + path("m.json"));
    EXPECT_EQ(toFile.status, 0) << toFile.err;
    EXPECT_THAT(testing::readFile(folder_->path() / "p.png"), StartsWith("\x89PNG\r\n"));
    const std::string byName = "plot " + path("m.json") + " " + path("xor.vpo") + " -o ";
    ASSERT_EQ(run(byName + path("named.png")).status, 0);
    const Ran toOutput = run(byName + "-");
    EXPECT_EQ(toOutput.status, 0) << toOutput.err;
    EXPECT_EQ(toOutput.out, testing::readFile(folder_->path() / "named.png"));
    EXPECT_THAT(run("plot - " + path("xor.vpo") + " -o x.gif", "<" + path("m.json")).err,
                HasSubstr("must end in .png or .svg (or be - for a PNG on standard output)"));
}

// Without XDG_RUNTIME_DIR, Qt would warn on standard error; plot -q says
// nothing, and leaves no folder of its own behind.
TEST_F(ModelStreams, PlotQuietWithoutARuntimeFolderSaysNothing) {
    const testing::TempFolder temporary;
    const Ran plotted = run("-q plot " + path("m.json") + " " + path("xor.vpo") + " -o " + path("q.svg"), "</dev/null",
                            "-u XDG_RUNTIME_DIR TMPDIR='" + temporary.path().string() + "' LANG=C.UTF-8");
    EXPECT_EQ(plotted.status, 0);
    EXPECT_EQ(plotted.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
    EXPECT_THAT(testing::readFile(folder_->path() / "q.svg"), HasSubstr("<svg"));
}
#endif

}  // namespace
}  // namespace lumora
