/*
 * Gives the commands one way to word messages, to return exit statuses and to write a result. Text
 * for the error stream goes through printMessage, which turns CR LF into LF; failure adds its exit
 * status to that, while usageError writes directly and points to the help. sameFileProblem has to
 * run before writeOutput, which does not itself compare its target with the inputs. The functions
 * that describe a failed save or load only build text, which the caller then hands to failure.
 */
#include "cli/command_support.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "weights/weight_reader.h"

namespace lumora::cli {

void CommandRun::note(std::string_view text) const {
    if (!quiet) printMessage(err, text);
}

void printMessage(std::ostream& err, std::string_view text) {
    std::string plain;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR, or one that ends the text, is
        // kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        plain += text[i];
    }
    err << plain << '\n';
}

// The cli:: is needed: inside the member the plain name finds the member itself, not the free
// function.
int CommandRun::usageError(std::string_view message) const { return cli::usageError(err, message, command); }

// For the command convert the second line reads Try 'lumora-cli convert --help'. Without a command
// the blank before it goes too.
int usageError(std::ostream& err, std::string_view message, std::string_view command) {
    err << kProgram << ": " << message << "\nTry '" << kProgram << (command.empty() ? "" : " ") << command
        << " --help'.\n";
    return kUsageError;
}

int failure(std::ostream& err, std::string_view message) {
    printMessage(err, message);
    return kFailure;
}

bool isStandardStream(const std::filesystem::path& path) { return path == "-"; }

namespace {

// Both numbers are needed, as an inode number is unique only within its device.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of an existing file, through links; empty for "-" and for a
// file that does not exist yet (which no input can be).
std::optional<FileIdentity> identity(const std::filesystem::path& path) {
    if (isStandardStream(path)) return std::nullopt;
    struct stat status {};
    // stat failing for another reason than a missing file also gives empty, so callers treat such
    // a path as not there.
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

bool isCharacterDevice(const std::filesystem::path& path) {
    struct stat status {};
    return !isStandardStream(path) && ::stat(path.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

}  // namespace

std::string sameFileProblem(const std::vector<std::filesystem::path>& inputs,
                            const std::vector<std::filesystem::path>& outputs) {
    // Each output is compared only with the ones before it, which covers every pair once.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
            if (isStandardStream(outputs[i]) && isStandardStream(outputs[j]))
                return "only one output can go to standard output (-)";
        if (isCharacterDevice(outputs[i])) continue;
        const auto output = identity(outputs[i]);
        // Standard output comes here too, as it has no identity; the test inside the loop keeps it
        // out of the path comparison.
        if (!output) {
            // Two outputs of one name that does not exist yet are still one file.
            for (std::size_t j = 0; j < i; ++j)
                if (!isStandardStream(outputs[i]) && std::filesystem::weakly_canonical(outputs[i]) ==
                                                         std::filesystem::weakly_canonical(outputs[j]))
                    return "the outputs " + pathText(outputs[j]) + " and " + pathText(outputs[i]) + " are one file";
            continue;
        }
        // output holds a value from here on, so an input without an identity, such as -, cannot
        // match it.
        for (const auto& input : inputs)
            if (identity(input) == output)
                return "the output " + pathText(outputs[i]) + " is the input " + pathText(input) +
                       "; it would be overwritten";
        for (std::size_t j = 0; j < i; ++j)
            if (identity(outputs[j]) == output)
                return "the outputs " + pathText(outputs[j]) + " and " + pathText(outputs[i]) + " are one file";
    }
    return {};
}

WriteOutcome writeOutput(const std::filesystem::path& path, std::string_view content, std::ostream& out) {
    if (!isStandardStream(path)) return replaceFileContents(path, content, StreamTargets::WriteDirectly);
    // Flushed here, so that a failure is reported with the system's reason.
    errno = 0;
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (out) return {true, {}};
    // errno was cleared before the write, so zero here means the stream failed without a system
    // error, and the text falls back to "write error".
    const int error = errno;
    return {false, error != 0 ? std::generic_category().message(error) : std::string("write error")};
}

std::string saveFailure(const std::filesystem::path& path, const WriteOutcome& outcome) {
    return "Could not write " + (isStandardStream(path) ? std::string("standard output") : pathText(path)) + ": " + outcome.reason;
}

std::string networkLoadFailure(const std::filesystem::path& path, const WeightFileLoad& load) {
    return !load.message.empty() ? load.message : "Could not open " + pathText(path) + ": " + load.silentReason;
}

std::string networkNotEvaluable(const std::filesystem::path& path) {
    return "The network of " + pathText(path) + " cannot be evaluated.";
}

}  // namespace lumora::cli
