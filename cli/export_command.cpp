// lumora-cli export: a network of a model file as the hvs and sgm files the
// window opens.  Those files hold one network and nothing of the data, so a
// model of several networks must say which, and its scaling can go to a
// parameter file of scale.
#include "cli/export_command.h"
#include "cli/command_parser.h"
#include "cli/model_commands.h"
#include "common/number_text.h"
#include "data/min_max_scaling.h"
#include "weights/weight_writer.h"

namespace lumora::cli {
namespace {

// The text that runExport appends to its usage errors, one line for each network, numbered from 1
// so that the number can be given back as --network. A network without a negative class stands
// against "the rest". With positive class a, negative class b and reversed set, the line reads "b
// (1-vecs) against a (0-vecs)".
std::string networkList(const Model& model) {
    std::string text;
    for (std::size_t k = 0; k < model.networks.size(); ++k) {
        const auto& n = model.networks[k];
        const std::string positive = model.classes[static_cast<std::size_t>(n.positive)].text;
        const std::string negative =
            n.negative ? model.classes[static_cast<std::size_t>(*n.negative)].text : std::string("the rest");
        // A network of an ensemble built the other way round has the other side's 1-vecs.
        text += "\n  " + std::to_string(k + 1) + ": " + (n.reversed ? negative : positive) + " (1-vecs) against " +
                (n.reversed ? positive : negative) + " (0-vecs)";
    }
    return text;
}

// A path of "-" goes to the caller's stream and any other path to a file; both ways end in a
// WriteOutcome, so runExport handles failures in one manner.
WriteOutcome save(const std::filesystem::path& path, const std::string& text, std::ostream& out) {
    return isStandardStream(path) ? writeOutput(path, text, out) : replaceFileContents(path, text);
}

}  // namespace

// Errors that the options alone can show come first, then the model is read, then the options are
// held against what it contains. Writing starts only after the last of these refusals.
int runExport(const ExportOptions& options, const CommandRun& run) {
    if (!options.hvs && !options.sgm && !options.scaling)
        return run.usageError("give -o NET.hvs, --sgm NET.sgm or --scaling PARAMS: what to write");
    // Gathered once, for both the clash check with the model file and the count of outputs that go
    // to standard output.
    std::vector<std::filesystem::path> outputs;
    for (const auto& output : {options.hvs, options.sgm, options.scaling})
        if (output) outputs.push_back(*output);
    if (const auto problem = sameFileProblem({options.model}, outputs); !problem.empty())
        return run.usageError(problem);
    // Two files sent to one stream would run together with no mark between them.
    if (std::count_if(outputs.begin(), outputs.end(), isStandardStream) > 1)
        return run.usageError("only one of -o, --sgm and --scaling can be - (standard output)");
    const auto model = loadModel(options.model, run);
    if (!model) return kFailure;
    const int count = static_cast<int>(model->networks.size());
    // The scaling belongs to the model as a whole, so --scaling alone needs no choice of network,
    // however many the model holds.
    if (!options.network && count > 1 && (options.hvs || options.sgm))
        return run.usageError(pathText(options.model) + " holds " + std::to_string(count) +
                                       " networks, and an hvs or sgm file holds one: choose it with --network N" +
                                       networkList(*model));
    // The parser can hold the number only to a fixed range; the real upper limit is known once the
    // model is loaded. With three networks, 3 passes and 4 is refused.
    if (options.network && *options.network > count)
        return run.usageError("--network " + std::to_string(*options.network) + ": " + pathText(options.model) +
                                       " holds " + std::to_string(count) + (count == 1 ? " network" : " networks") +
                                       networkList(*model));
    // Refused before anything is written: no half export.
    if (options.scaling && !model->scaling)
        return failure(run.err, pathText(options.model) + " has no scaling to write: leave --scaling out.");
    // From the 1-based option to an index: --network 3 gives 2, and no option gives 0. A model of
    // several networks gets here without the option only when --scaling stands alone, and then
    // this reference is not used.
    const ModelNetwork& network = model->networks[static_cast<std::size_t>(options.network.value_or(1) - 1)];
    const auto d = run.symbols.decimal;
    // The order is hvs, sgm, scaling, and the first failed save ends the run. An hvs file already
    // saved therefore stays in place when the sgm file fails.
    if (options.hvs) {
        const auto saved = save(*options.hvs, hvsFileText(network.weights, d), run.out);
        if (!saved) return failure(run.err, saveFailure(*options.hvs, saved));
        run.note("wrote the PNN weights to " + pathText(*options.hvs));
    }
    if (options.sgm) {
        const auto saved = save(*options.sgm, sgmFileText(network.weights, network.gains, d), run.out);
        if (!saved) return failure(run.err, saveFailure(*options.sgm, saved));
        run.note("wrote the SNN weights to " + pathText(*options.sgm));
    }
    // The optional can be read here because a model without scaling was refused above.
    if (options.scaling) {
        const auto saved = save(*options.scaling, scalingFileText(*model->scaling), run.out);
        if (!saved) return failure(run.err, saveFailure(*options.scaling, saved));
        run.note("wrote the scaling parameters to " + pathText(*options.scaling));
    }
    // The window and evaluate read rows as they are: without the model's
    // scaling the network answers wrongly, so even -q says so.
    if (model->scaling && (options.hvs || options.sgm))
        printMessage(run.err, "Warning: the network takes rows scaled as the model scales them; scale them first: "
                              "lumora-cli scale ROWS --restore " +
                                  (options.scaling ? pathText(*options.scaling) + " -o SCALED"
                                                   : std::string("PARAMS -o SCALED, with PARAMS written by export "
                                                                 "--scaling PARAMS")));
    return kSuccess;
}

// Binds the fields of ExportOptions to the command line and names runExport as the function to
// run. An option that is not given leaves its field empty, which is how runExport tells what to
// write.
void setup_export(CommandParser& parser) {
    auto declared = parser.add<ExportOptions>("export", "write a network of a model file as hvs and sgm files for the window", runExport);
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "MODEL", o.model, "the model file");
    valued(*c, problems, "-o", "the hvs file (PNN weights)", optionalPathInto(o.hvs));
    valued(*c, problems, "--sgm", "the sgm file (each layer scaled by its gain)", optionalPathInto(o.sgm));
    // The lower bound of 1 matters to runExport, which subtracts 1 to get an index and itself
    // checks only the upper end.
    valued(*c, problems, "--network", "which network of a model of several (1 to N, as export lists them)",
           intInto("--network", 1, 32767, o.network));
    valued(*c, problems, "--scaling", "write the model's scaling as a parameter file of scale (for --restore)",
           optionalPathInto(o.scaling));
}

}  // namespace lumora::cli
