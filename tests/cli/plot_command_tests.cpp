// lumora-cli plot, in-process, on generated XOR and sonar files and networks
// built by the real engine.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include <QImage>

#include "cli/cli.h"
#include "pictures/network_picture.h"
#include "pictures/picture_style.h"
#include "support/temp_folder.h"
#include "generator/vpo_forge.h"
#include "data/vpo_reader.h"

namespace lumora::cli {
namespace {

using ::testing::HasSubstr;

// What one run leaves behind. The two streams stay apart so that a test can require silence on one
// and a message on the other.
struct PlotRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program inside the test process, with `args` as they would follow the program's name:
// the command, or an option such as -q before it. Both streams are strings, so what a run says can
// be compared without files or a shell.
PlotRun runCommand(std::vector<std::string> args) {
    // Only `accepted` is set; the other fields keep their defaults. The suite's files are written
    // with a decimal point, and runs that give no --decimal must be able to read them with these
    // defaults.
    NumberFormatProbeResult format;
    format.accepted = true;
    std::ostringstream out, err;
    PlotRun run;
    run.status = runCli(args, out, err, {format, LUMORA_APP_DIR, false, {}});
    run.out = out.str();
    run.err = err.str();
    return run;
}

// The data and networks are made once per suite and shared by its tests, which also write their
// pictures and models into the same folder. A new test must therefore not overwrite xor.* or
// sonar* inputs that others read, nor create never.png, the name that stands for a picture that
// must not appear.
class PlotCommand : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        UniformSource random(1);
        folder_->write("xor.vpo", xorFileText(XorTable(2), 1, DecimalSymbol::Point, random));
        folder_->write("sonar_train.vpo", sonarFileText(SonarSet::Train, 1, DecimalSymbol::Point, random));
        // One build gives both network files: xor.hvs serves the network pictures and xor.sgm the
        // outputs pictures, which refuse an .hvs file.
        ASSERT_EQ(runCommand({"build", path("xor.vpo"), "-o", path("xor.hvs"), "--sgm", path("xor.sgm")}).status, 0);
        ASSERT_EQ(runCommand({"build", path("sonar_train.vpo"), "-o", path("sonar.hvs")}).status, 0);
    }
    // PlotErrors inherits these hooks and this pointer, so googletest runs the pair again for that
    // suite: each suite gets a fresh folder, and the pointer must be free to take the next one.
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    // Needs the folder, so it works only between the suite's set-up and tear-down. Parameter lists
    // are evaluated before that and have to name files in another way, with "@name".
    static std::string path(const std::string& name) { return (folder_->path() / name).string(); }

    // A pointer, so that the folder is created and removed by the suite's hooks and not with the
    // program's static objects.
    static testing::TempFolder* folder_;
};

testing::TempFolder* PlotCommand::folder_ = nullptr;

TEST_F(PlotCommand, NetworkPictureShowsTheBuiltXorRegions) {
    const auto picture = path("xor.png");
    const auto result = runCommand({"plot", path("xor.hvs"), path("xor.vpo"), "-o", picture, "--strip1", "0.311"});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    EXPECT_THAT(result.out, HasSubstr("Saved network picture to " + picture));

    const QImage image(QString::fromStdString(picture));
    // No --size was given, so this is the default size.
    ASSERT_EQ(image.size(), QSize(900, 640));
    // The frame has to come from the same vectors and the same image size as the picture;
    // otherwise the points probed below would map to other pixels than the ones plot drew.
    const auto set = *readTrainingSet(path("xor.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma).set;
    const PlaneFrame frame = networkPlaneFrame(image.size(), set);
    const auto at = [&](double x, double y) {
        const QPointF p = frame.toPixel(x, y);
        return image.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()));
    };
    // The probes lie 0.1 outside two corners of the unit square: by (0, 1), whose XOR is 1, and by
    // (0, 0), whose XOR is 0. Colours are compared exactly.
    EXPECT_EQ(at(-0.1, 1.1), kOneRegionTint);
    EXPECT_EQ(at(-0.1, -0.1), kZeroRegionTint);
}

TEST_F(PlotCommand, OutputsPictureAndSizeAndSvg) {
    const auto png = path("outputs.png");
    // Both inputs are the same as for a network picture except for the network file: --outputs
    // needs the .sgm.
    const auto result = runCommand({"plot", path("xor.sgm"), path("xor.vpo"), "--outputs", "-o", png, "--size", "640x360"});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(640, 360));

    // The extension alone turns the picture into an SVG; no option names the format.
    const auto svg = path("xor.svg");
    ASSERT_EQ(runCommand({"plot", path("xor.hvs"), path("xor.vpo"), "-o", svg}).status, kSuccess);
    EXPECT_THAT(testing::readFile(svg), HasSubstr("<svg"));
}

TEST_F(PlotCommand, TakesTheOptionsOfEveryCommand) {
    // Here -q stands before the command; other tests put it last. It silences the text but must
    // not stop the picture from being written, hence the check that the file exists.
    const auto quiet = runCommand({"-q", "plot", path("xor.hvs"), path("xor.vpo"), "-o", path("quiet.png")});
    ASSERT_EQ(quiet.status, kSuccess) << quiet.err;
    EXPECT_EQ(quiet.out, "");
    EXPECT_TRUE(std::filesystem::exists(path("quiet.png")));
    EXPECT_THAT(runCommand({"plot", "--help"}).out, HasSubstr("--outputs"));
    EXPECT_THAT(runCommand({"--help"}).out, HasSubstr("plot "));
    EXPECT_THAT(runCommand({"plot", "--version"}).out, ::testing::StartsWith("lumora-cli "));
    const auto comma = runCommand({"plot", path("xor.hvs"), path("xor.vpo"), "-o", path("c.png"), "--decimal", ","});
    EXPECT_EQ(comma.status, kFailure);  // the file's points are no decimal symbol now
}

TEST_F(PlotCommand, AModelFileDrawsItsNetworkAndKnowsItsBuild) {
    ASSERT_EQ(runCommand({"build", path("xor.vpo"), "--model", path("xor.json"), "-q"}).status, kSuccess);
    const auto picture = path("model.png");
    const auto result = runCommand({"plot", path("xor.json"), path("xor.vpo"), "-o", picture});
    ASSERT_EQ(result.status, kSuccess) << result.err;
    const QImage image(QString::fromStdString(picture));
    const auto set = *readTrainingSet(path("xor.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma).set;
    const PlaneFrame frame = networkPlaneFrame(image.size(), set);
    const QPointF p = frame.toPixel(-0.1, 1.1);
    EXPECT_EQ(image.pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y())), kOneRegionTint);
    // The strip width belongs to the build, which the model file already records, so giving it
    // again is a usage error. With the bare xor.hvs the same option is accepted, as the first test
    // shows.
    EXPECT_EQ(runCommand({"plot", path("xor.json"), path("xor.vpo"), "-o", picture, "--strip1", "0.2"}).status,
              kUsageError);
    // One model file serves both kinds of picture, where the bare networks need an .hvs for one
    // and an .sgm for the other.
    ASSERT_EQ(runCommand({"plot", path("xor.json"), path("xor.vpo"), "--outputs", "-o", path("mo.png")}).status,
              kSuccess);
}

// A calibrated model's picture shows its probabilities in full: the area
// of its curve is the AUC that evaluate reports for the same rows.
TEST_F(PlotCommand, TheOutputsOfACalibratedModelAreItsProbabilities) {
    ASSERT_EQ(runCommand({"build", path("sonar_train.vpo"), "--model", path("cal.json"), "--probability", "-q"}).status,
              kSuccess);
    const auto scored = runCommand({"evaluate", path("cal.json"), path("sonar_train.vpo"), "--json"});
    ASSERT_EQ(scored.status, kSuccess) << scored.err;
    // The key with its quotes and colon is 6 characters long, so the number starts at `aucAt + 6`;
    // stod stops by itself at the first character after it.
    const auto aucAt = scored.out.find("\"auc\":");
    ASSERT_NE(aucAt, std::string::npos);
    const double auc = std::stod(scored.out.substr(aucAt + 6));
    ASSERT_EQ(runCommand({"plot", path("cal.json"), path("sonar_train.vpo"), "--outputs", "-o", path("cal.svg")}).status,
              kSuccess);
    const auto svg = testing::readFile(path("cal.svg"));
    char area[32];
    // The picture prints four decimals, so the AUC is rounded the same way before the search:
    // 0.98764 is looked for as "area 0.9876". The text takes 22 characters and its final zero,
    // which fits the 32 bytes.
    std::snprintf(area, sizeof area, "ROC curve, area %.4f", auc);
    EXPECT_THAT(svg, HasSubstr(area));
    // With the angle brackets the match is a whole text element of the SVG, not a part of a longer
    // label such as the title.
    EXPECT_THAT(svg, HasSubstr(">probability<"));
    EXPECT_THAT(svg, HasSubstr("Probability of class 1 by cal.json"));
}

// An ensemble's picture shows the ensemble's own probability, the one
// evaluate scores, and not one of its networks'; with more than two classes
// it shows the pair --pair names.
TEST_F(PlotCommand, TheOutputsOfAnEnsembleAreItsProbabilities) {
    ASSERT_EQ(runCommand({"build", path("sonar_train.vpo"), "--model", path("ens.json"), "--directions", "both",
                          "--bags", "2", "-q"})
                  .status,
              kSuccess);
    // evaluate gives the reference value: if plot drew a single member's outputs instead, its area
    // would in general differ from this one.
    const auto scored = runCommand({"evaluate", path("ens.json"), path("sonar_train.vpo"), "--json"});
    ASSERT_EQ(scored.status, kSuccess) << scored.err;
    const auto aucAt = scored.out.find("\"auc\":");
    ASSERT_NE(aucAt, std::string::npos);
    const double auc = std::stod(scored.out.substr(aucAt + 6));
    const auto drawn = runCommand({"plot", path("ens.json"), path("sonar_train.vpo"), "--outputs", "-o", path("ens.svg")});
    ASSERT_EQ(drawn.status, kSuccess) << drawn.err;
    const auto svg = testing::readFile(path("ens.svg"));
    char area[32];
    std::snprintf(area, sizeof area, "ROC curve, area %.4f", auc);
    EXPECT_THAT(svg, HasSubstr(area));
    EXPECT_THAT(svg, HasSubstr(">probability<"));
    EXPECT_THAT(svg, HasSubstr("Probability of class 1 by ens.json"));
    // One member's outputs stay available by its number.
    EXPECT_EQ(runCommand({"plot", path("ens.json"), path("sonar_train.vpo"), "--outputs", "--network", "3", "-o",
                          path("member.svg"), "-q"})
                  .status,
              kSuccess);

    // Three classes of eight rows. `i % 3` adds 0 to 2 to the length, so cubes have 0 to 2, rods 5
    // to 7 and slabs 10 to 12: length alone separates every pair. The weight `i / 3` runs from 0
    // to 2 and keeps the rows of a class distinct; i = 7 gives "1,2,cube".
    std::string csv = "length,weight,kind\n";
    for (int i = 0; i < 8; ++i)
        for (const auto& [x, kind] : {std::pair{0, "cube"}, std::pair{5, "rod"}, std::pair{10, "slab"}})
            csv += std::to_string(x + i % 3) + "," + std::to_string(i / 3) + "," + kind + "\n";
    const auto data = folder_->write("blocks3.csv", csv).string();
    ASSERT_EQ(runCommand({"build", data, "--model", path("ens3.json"), "--directions", "both", "-q"}).status, kSuccess);
    // Three classes make three pairs and a curve needs one of them, so plot refuses to pick one
    // and says the range.
    const auto unchosen = runCommand({"plot", path("ens3.json"), data, "--outputs", "-o", path("e3.svg")});
    EXPECT_EQ(unchosen.status, kUsageError);
    EXPECT_THAT(unchosen.err, HasSubstr("choose it with --pair N (1 to 3)"));
    const auto pair = runCommand({"plot", path("ens3.json"), data, "--outputs", "--pair", "3", "-o", path("e3.svg"), "-q"});
    ASSERT_EQ(pair.status, kSuccess) << pair.err;
    // The third pair is slab against rod, whose rows it separates.
    const auto pairSvg = testing::readFile(path("e3.svg"));
    EXPECT_THAT(pairSvg, HasSubstr("Probability of class slab against rod by ens3.json"));
    // Rods end at length 7 and slabs start at 10, so a right ranking gives the full area.
    EXPECT_THAT(pairSvg, HasSubstr("ROC curve, area 1.0000"));
    // In turn: a pair past the last one, --pair without the outputs picture, and --pair together
    // with --network. The first element spells out its type so that the list's element type can be
    // deduced; the others may then be bare braces.
    for (const std::vector<std::string> refused :
         {std::vector<std::string>{"--outputs", "--pair", "4"}, {"--pair", "1"}, {"--outputs", "--network", "1", "--pair", "1"}}) {
        std::vector<std::string> args{"plot", path("ens3.json"), data, "-o", path("never.png")};
        args.insert(args.end(), refused.begin(), refused.end());
        EXPECT_EQ(runCommand(args).status, kUsageError) << refused.back();
    }
    // A bare network file has no pairs to choose from, so --pair is refused there even with the
    // number 1.
    EXPECT_EQ(runCommand({"plot", path("xor.sgm"), path("xor.vpo"), "--outputs", "--pair", "1", "-o", path("never.png")})
                  .status,
              kUsageError);
}

// A model of several networks draws the one --network names, over the rows
// of its two classes, its axes named by the header.
TEST_F(PlotCommand, AModelOfSeveralNetworksDrawsTheOneChosenWithTheHeadersNames) {
    // The same well separated rows as in the ensemble test, built this time without --directions,
    // so the choice is by --network and not by --pair.
    std::string csv = "length,weight,kind\n";
    for (int i = 0; i < 8; ++i)
        for (const auto& [x, kind] : {std::pair{0, "cube"}, std::pair{5, "rod"}, std::pair{10, "slab"}})
            csv += std::to_string(x + i % 3) + "," + std::to_string(i / 3) + "," + kind + "\n";
    const auto data = folder_->write("blocks2.csv", csv).string();
    ASSERT_EQ(runCommand({"build", data, "--model", path("blocks2.json"), "-q"}).status, kSuccess);
    const auto unchosen = runCommand({"plot", path("blocks2.json"), data, "-o", path("b.svg")});
    EXPECT_EQ(unchosen.status, kUsageError);
    EXPECT_THAT(unchosen.err, HasSubstr("choose it with --network N (1 to 3"));
    // The first and the last valid number; 4, just past the end, is refused below.
    for (const std::string number : {"1", "3"}) {
        const auto drawn = runCommand({"plot", path("blocks2.json"), data, "--network", number, "-o", path("b.svg"), "-q"});
        ASSERT_EQ(drawn.status, kSuccess) << drawn.err;
        const auto svg = testing::readFile(path("b.svg"));
        EXPECT_THAT(svg, HasSubstr(">length<"));
        EXPECT_THAT(svg, HasSubstr(">weight<"));
    }
    EXPECT_EQ(runCommand({"plot", path("blocks2.json"), data, "--network", "4", "-o", path("b.svg")}).status,
              kUsageError);
    // A file that holds a single bare network takes no --network, not even 1.
    EXPECT_EQ(runCommand({"plot", path("xor.hvs"), path("xor.vpo"), "--network", "1", "-o", path("b.svg")}).status,
              kUsageError);
    ASSERT_EQ(runCommand({"plot", path("blocks2.json"), data, "--network", "2", "--outputs", "-o", path("o.svg"), "-q"})
                  .status,
              kSuccess);
}

// One command line that plot must refuse, with the exit status and a part of the message expected
// on standard error.
struct PlotErrorCase {
    // Becomes part of the test's name, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;  // "@name" is a file of the suite's folder
    int status;
    const char* message;
};

// Derives from the fixture for its files, but as a suite of its own it builds them anew in its own
// folder. A never.png found there can only come from one of these cases.
class PlotErrors : public PlotCommand, public ::testing::WithParamInterface<PlotErrorCase> {};

TEST_P(PlotErrors, SayWhyAndWriteNothing) {
    std::vector<std::string> args{"plot"};
    // `rfind('@', 0)` looks at position 0 only, so it tests for a leading "@": "@xor.hvs" becomes
    // the full path of xor.hvs, while "-o" or "10x10" pass unchanged.
    for (const auto& arg : GetParam().args) args.push_back(arg.rfind('@', 0) == 0 ? path(arg.substr(1)) : arg);
    const auto result = runCommand(args);
    EXPECT_EQ(result.status, GetParam().status);
    EXPECT_THAT(result.err, HasSubstr(GetParam().message));
    EXPECT_FALSE(std::filesystem::exists(path("never.png")));
}

// A case shows as its name in test listings, not as a dump of its bytes.
void PrintTo(const PlotErrorCase& c, std::ostream* os) { *os << c.name; }

// kFailure goes with files that are missing or do not fit, kUsageError with command lines that are
// wrong in themselves. A new case should expect the status of its kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlotErrors,
    ::testing::Values(
        PlotErrorCase{"NetworkOfDimension60", {"@sonar.hvs", "@sonar_train.vpo", "-o", "@never.png"}, kFailure,
                      "needs a network of input dimension 2"},
        PlotErrorCase{"DataOfAnotherDimension", {"@xor.hvs", "@sonar_train.vpo", "-o", "@never.png"}, kFailure,
                      "needs vectors of dimension 2"},
        PlotErrorCase{"MissingNetwork", {"@none.hvs", "@xor.vpo", "-o", "@never.png"}, kFailure, "none.hvs"},
        PlotErrorCase{"UnknownExtension", {"@xor.hvs", "@xor.vpo", "-o", "@never.jpg"}, kUsageError, ".png or .svg"},
        PlotErrorCase{"NoPicture", {"@xor.hvs", "@xor.vpo"}, kUsageError, "-o PICTURE"},
        PlotErrorCase{"OutputsOfAPnn", {"@xor.hvs", "@xor.vpo", "--outputs", "-o", "@never.png"}, kUsageError,
                      "must be an .sgm file"},
        PlotErrorCase{"SizeTooSmall", {"@xor.hvs", "@xor.vpo", "-o", "@never.png", "--size", "10x10"}, kUsageError,
                      "--size"},
        PlotErrorCase{"CutoffOnTheNetworkPicture", {"@xor.hvs", "@xor.vpo", "-o", "@never.png", "--cutoff1", "0.8"},
                      kUsageError, "outputs picture only"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlotCommand, ReadsItsDataInEveryFormat) {
    // The XOR rows as CSV with text labels: the same picture as from the vpo
    // file (whose axes have no names, as this header names them).
    const auto set = *readTrainingSet(path("xor.vpo"), DecimalSymbol::Point, GroupingSymbol::Comma).set;
    std::string csv = "component 1,component 2,class\n";
    // exRows and xxRows give each vector's row in the file, so writing through them puts the two
    // classes back in their original order. The components lie flat, two per vector: k = 3 takes
    // ex[6] and ex[7].
    std::vector<std::string> rows(set.exRows.size() + set.xxRows.size());
    for (std::size_t k = 0; k < set.exRows.size(); ++k)
        rows[static_cast<std::size_t>(set.exRows[k])] =
            std::to_string(set.ex[2 * k]) + "," + std::to_string(set.ex[2 * k + 1]) + ",odd\n";
    for (std::size_t k = 0; k < set.xxRows.size(); ++k)
        rows[static_cast<std::size_t>(set.xxRows[k])] =
            std::to_string(set.xx[2 * k]) + "," + std::to_string(set.xx[2 * k + 1]) + ",even\n";
    for (const auto& row : rows) csv += row;
    // One name in two folders: the picture's title names the file.
    folder_->write("xor.csv", csv);
    std::filesystem::create_directories(folder_->path() / "csv");
    std::filesystem::create_directories(folder_->path() / "vpo");
    folder_->write("csv/xor.txt", csv);
    // The vpo file is converted from the CSV and not taken from xor.vpo: to_string keeps only six
    // decimals, and this way both pictures start from the same rounded values. Naming odd as
    // positive in both commands puts the same rows in the same class.
    ASSERT_EQ(runCommand({"convert", path("xor.csv"), "--positive", "odd", "-o", path("vpo/xor.txt")}).status, 0);
    const auto fromCsv = runCommand({"plot", path("xor.hvs"), path("csv/xor.txt"), "--format", "csv", "--positive",
                                     "odd", "-o", path("c.png")});
    ASSERT_EQ(fromCsv.status, 0) << fromCsv.err;
    const auto fromVpo = runCommand({"plot", path("xor.hvs"), path("vpo/xor.txt"), "--format", "vpo", "-o", path("v.png")});
    ASSERT_EQ(fromVpo.status, 0) << fromVpo.err;
    // Compares the images' contents, so a shifted axis, another label or another title would fail
    // it.
    EXPECT_EQ(QImage(QString::fromStdString(path("c.png"))), QImage(QString::fromStdString(path("v.png"))));
    // Text labels do not say which class is the positive one, so without --positive the run stops
    // and names the option. It comes after the comparison because it is pointed at c.png too.
    const auto ambiguous = runCommand({"plot", path("xor.hvs"), path("xor.csv"), "-o", path("c.png")});
    EXPECT_EQ(ambiguous.status, 2);
    EXPECT_THAT(ambiguous.err, HasSubstr("--positive"));
}

}  // namespace
}  // namespace lumora::cli
