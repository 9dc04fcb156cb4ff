// Opening and reading a model file: only a regular file is read, a refusal
// gives its reason, and a file is held to what its values can take, so that
// no file of padding, NUL bytes or endless input costs more than its content.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/file_handle.h"
#include "core/model/model_fixtures.h"
#include "model/model_file.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

using Json = nlohmann::json;

Model smallModel() {
    Model m;
    m.featureCount = 2;
    m.classes = {{"rock", false}, {"mine", false}};
    m.strip1 = 0.311;
    m.strip0 = 0.301;
    m.networks = {testing::modelNetwork(1, 0, testing::constantNetwork(2, 0.5f))};
    return m;
}

// A model of about 60,000 weights: a first layer of 20,000 neurons.
Model wideModel() {
    Model m = smallModel();
    NetworkWeights& w = m.networks[0].weights;
    w.layers[0] = {20000, 3, std::vector<float>(60000, 0.25f)};
    w.layers[1] = {1, 20001, std::vector<float>(20001, 1.0f)};
    return m;
}

struct UnopenedCase {
    const char* name;
    const char* why;  // a part of the reason given
    void (*make)(const std::filesystem::path& at);
};

void PrintTo(const UnopenedCase& c, std::ostream* out) { *out << c.name; }

class UnopenedModelFile : public ::testing::TestWithParam<UnopenedCase> {};

// Each kind of file that is not a model gives the system's reason at once:
// a FIFO without a writer is not waited for, a directory is not "not JSON".
TEST_P(UnopenedModelFile, SaysWhyAtOnce) {
    const testing::TempFolder folder;
    const auto path = folder.path() / "m.json";
    GetParam().make(path);
    const ModelRead read = readModelFile(path);
    EXPECT_FALSE(read.model);
    EXPECT_EQ(read.problem.find("Could not open the model file " + path.string() + ": "), 0u) << read.problem;
    EXPECT_NE(read.problem.find(GetParam().why), std::string::npos) << read.problem;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnopenedModelFile,
    ::testing::Values(
        UnopenedCase{"Missing", "No such file or directory", [](const std::filesystem::path&) {}},
        UnopenedCase{"SymbolicLinkLoop", "Too many levels of symbolic links",
                     [](const std::filesystem::path& at) { std::filesystem::create_symlink(at, at); }},
        UnopenedCase{"Directory", "Is a directory",
                     [](const std::filesystem::path& at) { std::filesystem::create_directory(at); }},
        UnopenedCase{"Fifo", "a pipe", [](const std::filesystem::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        UnopenedCase{"Device", "a device",
                     [](const std::filesystem::path& at) { std::filesystem::create_symlink("/dev/zero", at); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFileOpening, AnUnreadableFileSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads every file";
    const testing::TempFolder folder;
    const auto path = folder.write("m.json", modelFileText(smallModel()));
    ::chmod(path.c_str(), 0);
    EXPECT_NE(readModelFile(path).problem.find("Permission denied"), std::string::npos);
}

// The parser would take a NUL for the end of the text and accept the model
// before it; the file is refused instead, wherever the NUL is.
TEST(ModelFileOpening, ANulByteIsRefusedWithItsPlace) {
    const std::string text = modelFileText(smallModel());
    const testing::TempFolder folder;
    std::string inside = text;
    inside[10] = '\0';
    for (const std::string& content : {text + std::string(1, '\0') + "{\"x\": 1}", inside}) {
        const ModelRead read = readModelFile(folder.write("m.json", content));
        EXPECT_FALSE(read.model);
        EXPECT_NE(read.problem.find("no model file this program can read: it holds a NUL byte"), std::string::npos)
            << read.problem;
        EXPECT_FALSE(parseModelText(content).model);
    }
    // An endless stream of NUL bytes stops at the first.
    const FileHandle zeros(std::fopen("/dev/zero", "rb"));
    ASSERT_TRUE(zeros);
    EXPECT_NE(readModelFrom(zeros.get(), "standard input").problem.find("NUL byte (byte 1)"), std::string::npos);
}

// A file is held to its values: a fixed allowance plus so many bytes per
// value.  A wide model laid out one number to a line reads; the same model
// followed by more padding than its values allow does not.
TEST(ModelFileOpening, AFileLargerThanItsValuesIsRefused) {
    const std::string spread = Json::parse(modelFileText(wideModel())).dump(4);
    ASSERT_GT(spread.size(), kModelFileFixedBytes);
    const ModelRead wide = parseModelText(spread);
    ASSERT_TRUE(wide.model) << wide.problem;
    EXPECT_EQ(wide.model->networks[0].weights.layers[0].rows, 20000);

    const std::string small = modelFileText(smallModel());
    const testing::TempFolder folder;
    const std::string padding(2 * kModelFileFixedBytes, ' ');
    for (const std::string& content : {small + padding, "{" + padding + small.substr(1),
                                       spread + std::string(spread.size() * 2, ' ')}) {
        const ModelRead read = readModelFile(folder.write("m.json", content));
        EXPECT_FALSE(read.model);
        EXPECT_NE(read.problem.find("it is larger than its values can take"), std::string::npos) << read.problem;
    }
}

// A stream (standard input, a pipe) reads as a file does, and is told from
// an hvs or sgm text by its first character, which stays to be read.
TEST(ModelFileOpening, AStreamIsReadAndToldByItsContent) {
    const testing::TempFolder folder;
    const auto path = folder.write("m", "\n  " + modelFileText(smallModel()));
    const FileHandle model(std::fopen(path.c_str(), "rb"));
    ASSERT_TRUE(startsLikeModelText(model.get()));
    const ModelRead read = readModelFrom(model.get(), "standard input");
    ASSERT_TRUE(read.model) << read.problem;
    EXPECT_EQ(read.model->classes[1].text, "mine");

    const FileHandle weights(std::fopen(folder.write("n", "// Start layer 1\r\n").c_str(), "rb"));
    EXPECT_FALSE(startsLikeModelText(weights.get()));
    EXPECT_EQ(std::fgetc(weights.get()), '/');

    const FileHandle broken(std::fopen(folder.write("b", "{\"format\": ").c_str(), "rb"));
    EXPECT_EQ(readModelFrom(broken.get(), "standard input").problem,
              "standard input is no model file this program can read: it is not JSON.");
}

}  // namespace
}  // namespace lumora
