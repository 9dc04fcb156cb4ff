/*
 * Turns a trained model into JSON text and reads such text back. Writing builds an ordered JSON
 * tree from the model, dumps it indented and then swaps in each neuron's weights as a single line.
 * Reading streams the text through a buffer that can end it early, parses it, and converts the
 * tree member by member. A broken rule throws inside the conversion and is caught before the
 * reader returns, so callers get either a model or a sentence fragment saying why not. Classes
 * must be read before networks, since a network names its classes by label and the model stores
 * their indexes.
 */
#include "model/model_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <istream>
#include <new>
#include <set>
#include <streambuf>
#include <system_error>

#include <nlohmann/json.hpp>

#include "common/path_text.h"
#include "data/line_source.h"

namespace lumora {
namespace {

using Json = nlohmann::ordered_json;

// The double whose shortest text is the float's own shortest text, so that
// the file says 57.2307 and reads back to the same float.
Json floatNumber(float value) {
    // The shortest text of a float takes at most 15 characters or so, as in -1.1754944e-38, so 32
    // leave room and the error code is not looked at. Widening directly would print 0.1f as
    // 0.10000000149011612; going through the text gives 0.1.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    double exact = 0;
    std::from_chars(text, end, exact);
    return exact;
}

// A numeric label goes out as a JSON number and not as a quoted text, so the class 3 and the class
// "3" stay apart in the file. Its text must itself be valid JSON, which holds for labels made by
// labelOf.
Json labelJson(const ClassLabel& label) {
    if (!label.number) return label.text;
    return Json::parse(label.text);
}

const char* multiClassText(MultiClass kind) {
    switch (kind) {
        case MultiClass::Binary: return "binary";
        case MultiClass::OneVsOne: return "ovo";
        // Leaves the switch for the shared return below, so that control also reaches a return for
        // a value outside the enumerators.
        case MultiClass::OneVsRest: break;
    }
    return "ovr";
}

// Gives the nested-list shape of a layer, one inner list per neuron. modelFileText later
// overwrites each inner list with a marker, using the same row indexes.
Json layerRows(const LayerMatrix& layer) {
    Json rows = Json::array();
    for (int i = 0; i < layer.rows; ++i) {
        Json row = Json::array();
        for (const float v : layer.row(i)) row.push_back(floatNumber(v));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Written only when there is one: a file without it reads as before.
Json calibrationJson(const PlattScaling& calibration) {
    return Json{{"method", "platt"}, {"score", "cell_margin"}, {"a", calibration.a}, {"b", calibration.b}};
}

Json networkJsonWithoutCalibration(const Model& model, const ModelNetwork& n);

// The ordered JSON type keeps members in the order of insertion and appends new ones at the end,
// so placing a member before "layers" means rebuilding the object key by key. With neither extra
// member the first object is returned as it is.
Json networkJson(const Model& model, const ModelNetwork& n) {
    Json json = networkJsonWithoutCalibration(model, n);
    if (!n.calibration && !n.reversed) return json;
    // Before the layers, which the writer puts one neuron to a line at the end.
    Json ordered;
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() == "layers" && n.reversed) ordered["reversed"] = true;
        if (it.key() == "layers" && n.calibration) ordered["calibration"] = calibrationJson(*n.calibration);
        ordered[it.key()] = it.value();
    }
    return ordered;
}

// Entries of the calibration list are told apart by position, so a missing one is written as null
// rather than left out.
Json ensembleJson(const ModelEnsemble& e) {
    Json calibration = Json::array();
    for (const auto& c : e.calibration) {
        if (!c) calibration.push_back(nullptr);
        else calibration.push_back(Json{{"method", "platt"}, {"score", "summed_cell_margin"}, {"a", c->a}, {"b", c->b}});
    }
    // An empty calibration list becomes null, which ensembleOf reads back as an empty list.
    return Json{{"rule", "summed_cell_margin"},
                {"directions", e.bothDirections ? "both" : "one"},
                {"bags", e.bags},
                {"bag_rows", e.bagRows},
                {"seed", e.seed},
                {"calibration", e.calibration.empty() ? Json() : std::move(calibration)}};
}

// The class indexes are used unchecked, so they must lie within model.classes. "H" and "C" repeat
// the row counts of the first two layers; networkOf compares them with the layers on reading.
Json networkJsonWithoutCalibration(const Model& model, const ModelNetwork& n) {
    const auto& w = n.weights;
    Json layers = Json::array();
    for (const auto& layer : w.layers) layers.push_back(layerRows(layer));
    return Json{{"positive", labelJson(model.classes[static_cast<std::size_t>(n.positive)])},
                {"negative", n.negative ? labelJson(model.classes[static_cast<std::size_t>(*n.negative)]) : Json()},
                {"ones", n.ones},
                {"zeros", n.zeros},
                {"H", w.layers[0].rows},
                {"C", w.layers[1].rows},
                {"dmin", floatNumber(n.dmin)},
                {"g1", floatNumber(n.gains.g1)},
                {"g2", floatNumber(n.gains.g2)},
                {"g3", floatNumber(n.gains.g3)},
                {"layers", std::move(layers)}};
}

// A default-constructed Json is null, so absent scaling and an absent error appear as null
// members. The reader insists that these members exist, unlike the optional build settings further
// down, which may be left out.
Json modelJson(const Model& model) {
    Json features{{"count", model.featureCount}, {"names", nullptr}};
    if (model.featureNames) features["names"] = *model.featureNames;
    Json scaling;
    if (model.scaling) {
        Json minimum = Json::array();
        Json maximum = Json::array();
        for (const float v : model.scaling->minimum) minimum.push_back(floatNumber(v));
        for (const float v : model.scaling->maximum) maximum.push_back(floatNumber(v));
        scaling = Json{{"method", "minmax"},
                       {"low", floatNumber(model.scaling->low)},
                       {"high", floatNumber(model.scaling->high)},
                       {"minimum", std::move(minimum)},
                       {"maximum", std::move(maximum)}};
    }
    Json classes = Json::array();
    for (const auto& label : model.classes) classes.push_back(labelJson(label));
    Json networks = Json::array();
    for (const auto& n : model.networks) networks.push_back(networkJson(model, n));
    Json build = {{"strip1", model.strip1}, {"strip0", model.strip0},
                  {"error", model.error ? Json(*model.error) : Json()}};
    // Only for a tolerant build, so that an exact build's file reads as before.
    if (model.zerosInside > 0) build["zeros_inside"] = model.zerosInside;
    if (model.onesUncovered > 0) build["ones_uncovered"] = model.onesUncovered;
    if (model.candidates > 0) build["candidates"] = model.candidates;
    // Comes after the plain count, so that "auto" is what the file holds even where the automatic
    // marker would itself pass the test for a positive count.
    if (model.candidates == kAutomaticCandidates) build["candidates"] = "auto";
    const Generalisation& g = model.generalisation;
    if (g.editNeighbours > 0) build["edit_neighbours"] = g.editNeighbours;
    if (g.prototypes > 0) build["prototypes"] = g.prototypes;
    if (g.centreThresholds) build["centre_thresholds"] = true;
    // The version follows from the presence of an ensemble, and modelOf refuses a file in which
    // the two disagree. Change both places together.
    Json json{{"format", kModelFormat},
              {"format_version", model.ensemble ? kEnsembleFormatVersion : kModelFormatVersion},
              {"program", model.program},
              {"features", std::move(features)},
              {"scaling", std::move(scaling)},
              {"classes", std::move(classes)},
              {"multi_class", multiClassText(model.multiClass)},
              {"build", std::move(build)}};
    if (model.ensemble) json["ensemble"] = ensembleJson(*model.ensemble);
    // Added last, so the long lists of weights end the file and the short settings stay readable
    // at its top.
    json["networks"] = std::move(networks);
    return json;
}

// A neuron's weights as the float's own shortest texts, which JSON readers
// take back to the same float (a double's shortest text may be longer).
std::string rowText(std::span<const float> row) {
    std::string text = "[";
    for (const float v : row) {
        char number[32];
        const auto [end, error] = std::to_chars(number, number + sizeof number, v);
        // More than the opening bracket means that a number precedes this one. The weights 0.5 and
        // negative zero come out as [0.5, -0.0].
        if (text.size() > 1) text += ", ";
        text.append(number, end);
        // "-0" reads back as the integer 0: a fraction keeps the sign.
        if (v == 0.0f && std::signbit(v)) text += ".0";
    }
    return text + "]";
}

// An indent of -1 gives one line. Bytes that are not valid UTF-8 are replaced instead of raising
// an exception, which matters because refusal messages are built with this too.
std::string dumped(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Why reading stopped; thrown inside the reader only.
struct Unsound {
    std::string why;
};

// Being noreturn, it lets functions such as labelOf and multiClassOf end in a refusal without a
// return value after it.
[[noreturn]] void refuse(std::string why) { throw Unsound{std::move(why)}; }

// The reference points into the given object and holds as long as that object does. A null member
// counts as present; callers that accept null test for it themselves.
const Json& member(const Json& object, const char* name) {
    if (!object.is_object()) refuse("a member that should be an object is not one");
    const auto at = object.find(name);
    if (at == object.end()) refuse(std::string("\"") + name + "\" is missing");
    return *at;
}

double numberOf(const Json& value, const char* what) {
    if (!value.is_number()) refuse(std::string(what) + " is not a number");
    return value.get<double>();
}

// A tolerance of the build: absent (files of exact builds) is 0.
// The candidate search's partners: a whole number from 1 on, or "auto" when
// each network's size chose its search; absent for the exact search.
int candidatesOf(const Json& build) {
    // The text "auto" is tested before the integer check, which would refuse it. An unsigned
    // number beyond the 64-bit signed range turns negative in the conversion and so fails the test
    // for less than 1.
    const auto at = build.find("candidates");
    if (at == build.end() || at->is_null()) return 0;
    if (at->is_string() && at->get<std::string>() == "auto") return kAutomaticCandidates;
    if (!at->is_number_integer() || at->get<std::int64_t>() < 1 || at->get<std::int64_t>() > kMostCandidates)
        refuse("its \"candidates\" is not a whole number from 1 to " + std::to_string(kMostCandidates) +
               " or \"auto\"");
    return at->get<int>();
}

double shareOf(const Json& build, const char* key) {
    const auto at = build.find(key);
    if (at == build.end() || at->is_null()) return 0;
    const double share = numberOf(*at, key);
    // The range is stated positively and then negated, so that a NaN would be refused as well: it
    // fails both comparisons.
    if (!(share >= 0 && share < 1)) refuse(std::string("its \"") + key + "\" is not a share from 0 to below 1");
    return share;
}

// The build's generalisation settings, each absent for the exact build.
Generalisation generalisationOf(const Json& build) {
    Generalisation g;
    if (const auto at = build.find("edit_neighbours"); at != build.end() && !at->is_null()) {
        // The bounds are compared on the JSON number itself, before get<int> narrows it, so a
        // count too big for an int is refused and not cut down to a plausible one.
        if (!at->is_number_integer() || *at < 0 || *at > kMostEditNeighbours)
            refuse("its \"edit_neighbours\" is not a count from 0 to " + std::to_string(kMostEditNeighbours));
        g.editNeighbours = at->get<int>();
    }
    if (const auto at = build.find("prototypes"); at != build.end() && !at->is_null()) {
        // Unlike the neighbour count this may be a fraction, so it is read as a double and checked
        // afterwards.
        g.prototypes = numberOf(*at, "prototypes");
        if (!(g.prototypes >= 0 && g.prototypes <= kMostPrototypeFactor))
            refuse("its \"prototypes\" is not a factor from 0 to " + std::to_string(static_cast<int>(kMostPrototypeFactor)));
    }
    if (const auto at = build.find("centre_thresholds"); at != build.end() && !at->is_null()) {
        if (!at->is_boolean()) refuse("its \"centre_thresholds\" is not true or false");
        g.centreThresholds = at->get<bool>();
    }
    return g;
}

// The check follows the narrowing, because a value can be finite as a double and infinite as a
// float: 1e39 is refused. One too small for a float, such as 1e-50, becomes 0 and is accepted.
float floatOf(const Json& value, const char* what) {
    const double v = numberOf(value, what);
    const auto f = static_cast<float>(v);
    if (!std::isfinite(f)) refuse(std::string(what) + " is beyond single precision");
    return f;
}

// A number written with a fraction, such as 3.0, is not an integer to the parser and is refused.
// The upper bound of a thousand million keeps the final cast within int.
int wholeOf(const Json& value, const char* what, int least) {
    if (!value.is_number_integer()) refuse(std::string(what) + " is not a whole number");
    const auto v = value.get<long long>();
    if (v < least || v > 1'000'000'000) refuse(std::string(what) + " is out of range");
    return static_cast<int>(v);
}

// A number's text is its dumped form and not the file's spelling: 1.50 becomes "1.5". The flag
// beside it keeps the number 1 distinct from the text "1".
ClassLabel labelOf(const Json& value) {
    if (value.is_string()) return {value.get<std::string>(), false};
    if (value.is_number()) return {dumped(value), true};
    refuse("a class is neither a text nor a number");
}

// Turns a network's class label into an index by two passes over the list. The exact label wins;
// failing that, a numeric label is matched by value, so that 1.0 finds a class whose text is "1".
// A value of another kind falls through to the refusal.
int classIndex(const std::vector<ClassLabel>& classes, const Json& value, const char* role) {
    if (value.is_string() || value.is_number()) {
        const ClassLabel label = labelOf(value);
        for (std::size_t k = 0; k < classes.size(); ++k)
            if (classes[k] == label) return static_cast<int>(k);
        // 1 and 1.0 name one class.
        if (label.number)
            for (std::size_t k = 0; k < classes.size(); ++k)
                if (classes[k].number && Json::parse(classes[k].text) == value) return static_cast<int>(k);
    }
    refuse(std::string("the ") + role + " class of a network is not one of the classes");
}

// The same name serves for the list and its elements in the messages. An empty list is accepted
// here.
std::vector<float> floatsOf(const Json& value, const char* what) {
    if (!value.is_array()) refuse(std::string(what) + " is not a list");
    std::vector<float> values;
    values.reserve(value.size());
    for (const auto& v : value) values.push_back(floatOf(v, what));
    return values;
}

// Appends the neurons one after another to a flat list, so that the weights of one row lie side by
// side.
LayerMatrix layerOf(const Json& rows) {
    if (!rows.is_array() || rows.empty()) refuse("a layer is not a list of neurons");
    LayerMatrix layer;
    for (const auto& row : rows) {
        const auto values = floatsOf(row, "a weight");
        if (layer.cols == 0) {
            // 32767 is the largest int16_t; the test has to come before the cast in the next
            // statement, which would otherwise change the width.
            if (values.size() > 32767) refuse("a layer is too wide");
            layer.cols = static_cast<std::int16_t>(values.size());
        }
        if (values.size() != static_cast<std::size_t>(layer.cols)) refuse("the neurons of a layer differ in length");
        // Tested before the increment, so a layer may have exactly 32767 neurons and the count
        // never steps past that.
        if (layer.rows == 32767) refuse("a layer has too many neurons");
        ++layer.rows;
        layer.values.insert(layer.values.end(), values.begin(), values.end());
    }
    return layer;
}

// A network's calibration: none in files written before it existed, or
// when the member is null; a method or score this reader does not know
// is refused, since its probabilities would silently be others.
std::optional<PlattScaling> calibrationOf(const Json& entry) {
    const auto at = entry.find("calibration");
    if (at == entry.end() || at->is_null()) return std::nullopt;
    const Json& method = member(*at, "method");
    const Json& score = member(*at, "score");
    // This pair of names must match what calibrationJson writes. The ensemble's calibrations carry
    // another score name, "summed_cell_margin", so one kind cannot be taken for the other.
    if (method != "platt" || score != "cell_margin")
        refuse("its calibration " + dumped(method) + " of " + dumped(score) + " is unknown");
    const double a = numberOf(member(*at, "a"), "the calibration's \"a\"");
    const double b = numberOf(member(*at, "b"), "the calibration's \"b\"");
    return PlattScaling{a, b};
}

// Needs model.classes filled, since both class members are resolved against it. A null "negative"
// leaves the index unset.
ModelNetwork networkOf(const Json& entry, const Model& model) {
    ModelNetwork n;
    n.positive = classIndex(model.classes, member(entry, "positive"), "positive");
    const Json& negative = member(entry, "negative");
    if (!negative.is_null()) n.negative = classIndex(model.classes, negative, "negative");
    n.ones = wholeOf(member(entry, "ones"), "\"ones\"", 0);
    n.zeros = wholeOf(member(entry, "zeros"), "\"zeros\"", 0);
    const Json& dmin = member(entry, "dmin");
    // JSON has no infinity or NaN, and the library writes such numbers as null; a null here is
    // read as 0.
    n.dmin = dmin.is_null() ? 0.0f : floatOf(dmin, "\"dmin\"");
    n.gains = {floatOf(member(entry, "g1"), "\"g1\""), floatOf(member(entry, "g2"), "\"g2\""),
               floatOf(member(entry, "g3"), "\"g3\"")};
    n.calibration = calibrationOf(entry);
    if (const auto at = entry.find("reversed"); at != entry.end() && !at->is_null()) {
        if (!at->is_boolean()) refuse("a network's \"reversed\" is neither true nor false");
        n.reversed = at->get<bool>();
    }
    // The count is checked before the loop, because the loop index goes straight into the
    // network's fixed set of layers.
    const Json& layers = member(entry, "layers");
    if (!layers.is_array() || layers.size() != static_cast<std::size_t>(kLayerCount))
        refuse("a network does not have three layers");
    for (std::size_t k = 0; k < layers.size(); ++k) n.weights.layers[k] = layerOf(layers[k]);
    // "H" and "C" hold nothing the layers do not, so they serve as a cross-check: a first layer of
    // 5 neurons needs an "H" of 5.
    if (wholeOf(member(entry, "H"), "\"H\"", 0) != n.weights.layers[0].rows ||
        wholeOf(member(entry, "C"), "\"C\"", 0) != n.weights.layers[1].rows)
        refuse("\"H\" or \"C\" do not match the layers");
    return n;
}

// The ensemble of a version 2 file: its rule, its members' directions and
// bags, and one calibration per pair or none; a rule or calibration this
// reader does not know is refused.
ModelEnsemble ensembleOf(const Json& value) {
    const Json& rule = member(value, "rule");
    // Compared as JSON values, so a rule that is not a text is simply unequal and ends in the same
    // refusal as an unknown name.
    if (rule != "summed_cell_margin") refuse("its ensemble rule " + dumped(rule) + " is unknown");
    ModelEnsemble e;
    const Json& directions = member(value, "directions");
    if (directions != "one" && directions != "both")
        refuse("its ensemble's \"directions\" " + dumped(directions) + " is neither \"one\" nor \"both\"");
    e.bothDirections = directions == "both";
    e.bags = wholeOf(member(value, "bags"), "the ensemble's \"bags\"", 0);
    e.bagRows = numberOf(member(value, "bag_rows"), "the ensemble's \"bag_rows\"");
    const Json& seed = member(value, "seed");
    // The parser keeps non-negative integers as unsigned, so -1 and 1.0 both fail the first test.
    // The limit is the largest 32-bit value, which makes the cast below exact.
    if (!seed.is_number_unsigned() || seed.get<unsigned long long>() > 0xFFFFFFFFull)
        refuse("the ensemble's \"seed\" is not a whole number from 0 to 4294967295");
    e.seed = static_cast<std::uint32_t>(seed.get<unsigned long long>());
    const auto at = value.find("calibration");
    if (at == value.end() || at->is_null()) return e;
    if (!at->is_array()) refuse("the ensemble's \"calibration\" is not a list");
    for (const auto& c : *at) {
        if (c.is_null()) {
            // An empty entry holds the place of a pair without calibration. In a list of null
            // followed by an object, the object must land at index 1.
            e.calibration.emplace_back();
            continue;
        }
        const Json& method = member(c, "method");
        const Json& score = member(c, "score");
        if (method != "platt" || score != "summed_cell_margin")
            refuse("its calibration " + dumped(method) + " of " + dumped(score) + " is unknown");
        e.calibration.push_back(PlattScaling{numberOf(member(c, "a"), "the calibration's \"a\""),
                                             numberOf(member(c, "b"), "the calibration's \"b\"")});
    }
    return e;
}

// Checks the kinds and ranges of single values. What concerns the model as a whole is left to the
// modelProblem call at the end of modelOf.
std::optional<ScalingParameters> scalingOf(const Json& value) {
    if (value.is_null()) return std::nullopt;
    const Json& method = member(value, "method");
    if (method != "minmax") refuse("its scaling method " + dumped(method) + " is unknown");
    ScalingParameters p;
    p.low = floatOf(member(value, "low"), "the scaling's \"low\"");
    p.high = floatOf(member(value, "high"), "the scaling's \"high\"");
    p.minimum = floatsOf(member(value, "minimum"), "the scaling's \"minimum\"");
    p.maximum = floatsOf(member(value, "maximum"), "the scaling's \"maximum\"");
    return p;
}

// The reverse of multiClassText; the two lists of names must stay the same.
MultiClass multiClassOf(const Json& value) {
    if (value == "binary") return MultiClass::Binary;
    if (value == "ovo") return MultiClass::OneVsOne;
    if (value == "ovr") return MultiClass::OneVsRest;
    refuse("\"multi_class\" " + dumped(value) + " is none of \"binary\", \"ovo\", \"ovr\"");
}

Model modelOf(const Json& json) {
    // The order of the tests matters: the subscript on a constant object requires that the key
    // exists, so it is reached only after contains has said so.
    if (!json.is_object() || !json.contains("format") || json["format"] != kModelFormat)
        refuse("its \"format\" is not \"lumora-model\"");
    const Json& version = member(json, "format_version");
    if (!version.is_number_integer() || version.get<long long>() < 1) refuse("it has no whole \"format_version\"");
    // Settled before the other members are read, so that a file of a later format is refused for
    // its version and not for some member this reader fails to find.
    if (version.get<long long>() > kEnsembleFormatVersion)
        refuse("it is of format version " + dumped(version) + ", and this program reads up to version " +
               std::to_string(kEnsembleFormatVersion));
    // Version 2 is the version of an ensemble, and only of one.
    const bool ensemble = version.get<long long>() == kEnsembleFormatVersion;
    // Mere presence counts, even as null. A version 2 file with a null ensemble passes here and is
    // refused in ensembleOf, where an object is needed.
    if (ensemble != json.contains("ensemble"))
        refuse(ensemble ? "it is of format version 2 and holds no \"ensemble\""
                        : "it holds an \"ensemble\" and is not of format version 2");
    Model model;
    // The one top-level member that may be missing or of another kind without a refusal; the field
    // then keeps its initial value.
    if (const auto at = json.find("program"); at != json.end() && at->is_string()) model.program = *at;
    const Json& features = member(json, "features");
    model.featureCount = wholeOf(member(features, "count"), "\"features.count\"", 1);
    if (const Json& names = member(features, "names"); !names.is_null()) {
        if (!names.is_array()) refuse("\"features.names\" is not a list");
        std::vector<std::string> list;
        for (const auto& name : names) {
            if (!name.is_string()) refuse("a feature name is not a text");
            list.push_back(name);
        }
        model.featureNames = std::move(list);
    }
    model.scaling = scalingOf(member(json, "scaling"));
    const Json& classes = member(json, "classes");
    if (!classes.is_array()) refuse("\"classes\" is not a list");
    // The pair holds the number flag and the text, so the number 1 and the text "1" may both be
    // classes, while a second "1" of the same kind is refused.
    std::set<std::pair<bool, std::string>> names;
    for (const auto& label : classes) {
        model.classes.push_back(labelOf(label));
        if (!names.emplace(model.classes.back().number, model.classes.back().text).second)
            refuse("the class " + dumped(label) + " is named twice");
    }
    model.multiClass = multiClassOf(member(json, "multi_class"));
    const Json& build = member(json, "build");
    model.strip1 = numberOf(member(build, "strip1"), "the strip1");
    model.strip0 = numberOf(member(build, "strip0"), "the strip0");
    if (const Json& error = member(build, "error"); !error.is_null()) model.error = numberOf(error, "the error");
    model.zerosInside = shareOf(build, "zeros_inside");
    model.onesUncovered = shareOf(build, "ones_uncovered");
    model.candidates = candidatesOf(build);
    model.generalisation = generalisationOf(build);
    if (ensemble) model.ensemble = ensembleOf(member(json, "ensemble"));
    const Json& networks = member(json, "networks");
    if (!networks.is_array()) refuse("\"networks\" is not a list");
    // Passes the model while it is still being built: the classes must already be complete at this
    // point.
    for (const auto& entry : networks) model.networks.push_back(networkOf(entry, model));
    // Runs on the finished model, when rules that span several members can be checked. A non-empty
    // text is the reason for refusal.
    if (auto problem = modelProblem(model); !problem.empty()) refuse(problem);
    return model;
}

// Hands the JSON parser a model's text window by window, and ends it early
// where the text breaks the reader's rules: at a NUL byte (which the parser
// would take for the end of the text and accept what came before), or past
// what the values parsed so far can take.
class ModelTextBuffer : public std::streambuf {
public:
    // Holds a view, not a copy, so the text must outlive the buffer.
    explicit ModelTextBuffer(std::string_view text) : text_(text) {}
    // The file is borrowed: it is read from its current position and not closed here. The window
    // is allocated once and refilled.
    explicit ModelTextBuffer(std::FILE* file) : file_(file), window_(kWindow) {}

    // One more value or member name parsed: more text may follow.
    void counted() { ++values_; }

    // The allowance grows as the parser reports values, so a large model earns its size, while a
    // long run of blanks or one huge text soon exceeds it.
    std::size_t allowance() const { return kModelFileFixedBytes + values_ * kModelFileBytesPerValue; }
    std::optional<std::size_t> nulAt() const { return nulAt_; }
    bool tooLarge() const { return handedOut_ > allowance(); }
    int readError() const { return readError_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        // Each stop is permanent: once one holds, further calls report the end again. The size is
        // tested before a new window is handed out, so the text can pass the allowance by at most
        // one window.
        if (nulAt_ || tooLarge() || readError_ != 0) return traits_type::eof();
        char* first = nullptr;
        std::size_t count = 0;
        if (file_) {
            count = std::fread(window_.data(), 1, window_.size(), file_);
            // An error counts once a read brings nothing; bytes that did arrive are handed on
            // first. Where errno was left at 0, EIO stands in, because 0 means that there was no
            // error.
            if (count == 0 && std::ferror(file_)) readError_ = errno != 0 ? errno : EIO;
            first = window_.data();
        } else {
            count = std::min(text_.size(), kWindow);
            // The parser only reads: the text is handed out in place.
            first = const_cast<char*>(text_.data());
            text_.remove_prefix(count);
        }
        if (const void* nul = std::memchr(first, '\0', count)) {
            // An offset from the start of the whole text, counted from 0: with 65536 bytes handed
            // out before, a NUL at position 10 of this window gives 65546. The whole window is
            // withheld, including the bytes before the NUL.
            nulAt_ = handedOut_ + static_cast<std::size_t>(static_cast<const char*>(nul) - first);
            return traits_type::eof();
        }
        if (count == 0) return traits_type::eof();
        // Raised before the parser sees the window, so the window's own values are not yet
        // counted; readThrough asks about the size again after parsing.
        handedOut_ += count;
        setg(first, first, first + count);
        return traits_type::to_int_type(*first);
    }

private:
    static constexpr std::size_t kWindow = std::size_t{1} << 16;
    std::string_view text_;
    std::FILE* file_ = nullptr;
    std::vector<char> window_;
    // Bytes of the windows given out so far, which is also the offset at which the next window
    // begins.
    std::size_t handedOut_ = 0;
    std::size_t values_ = 0;
    std::optional<std::size_t> nulAt_;
    int readError_ = 0;
};

// The model of the buffer's text, or why there is none.  The rules of the
// text come first: a parser stopped by them saw only a part of it.
ModelRead readThrough(ModelTextBuffer& buffer) {
    std::istream stream(&buffer);
    // A model file nests five levels deep (networks, layers, neurons); a
    // value nested far deeper is skipped as it is read, so that no deep tree
    // is built (freeing one recurses level by level and can overflow the
    // stack of whoever reads it), and the file is refused.
    constexpr int kDeepest = 16;
    bool tooDeep = false;
    // The parser calls this for each event, and a false return drops the value that is opening.
    // Objects and arrays are counted as they close, so {"a": [1, 2]} counts five: the name, two
    // numbers, the array and the object.
    const Json::parser_callback_t count = [&buffer, &tooDeep](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth > kDeepest) {
            tooDeep = true;
            return false;
        }
        if (!opens) buffer.counted();
        return true;
    };
    // The last argument turns off exceptions for bad syntax; the result is then a discarded value,
    // which is tested below, after the causes that can make the text end too soon.
    const Json json = Json::parse(stream, count, false);
    if (tooDeep) return {std::nullopt, "it nests values more than " + std::to_string(kDeepest) + " levels deep"};
    if (const auto nul = buffer.nulAt()) return {std::nullopt, "it holds a NUL byte (byte " + std::to_string(*nul + 1) + ")"};
    if (buffer.tooLarge())
        return {std::nullopt, "it is larger than its values can take (" + std::to_string(kModelFileFixedBytes >> 20) +
                                  " MiB and " + std::to_string(kModelFileBytesPerValue) + " bytes a value)"};
    // Kept general, since the buffer holds the error code; readModelFrom replaces this with the
    // system's own message.
    if (buffer.readError() != 0) return {std::nullopt, "it could not be read"};
    if (json.is_discarded()) return {std::nullopt, "it is not JSON"};
    try {
        return {modelOf(json), {}};
    } catch (const Unsound& unsound) {
        // The conversion's refusals end here and do not leave this function. The library's
        // exceptions, such as a get on the wrong kind of value, become a problem text in the same
        // way.
        return {std::nullopt, unsound.why};
    } catch (const Json::exception& e) {
        return {std::nullopt, std::string("a member is of the wrong kind (") + e.what() + ")"};
    }
}

}  // namespace

std::string modelFileText(const Model& model) {
    // Pretty-printed, but each neuron's weights on one line: indenting every
    // number would make a network of a thousand weights a thousand lines.
    Json json = modelJson(model);
    std::vector<std::string> rows;
    for (std::size_t k = 0; k < model.networks.size(); ++k)
        for (std::size_t layer = 0; layer < kLayerCount; ++layer) {
            const LayerMatrix& matrix = model.networks[k].weights.layers[layer];
            for (int i = 0; i < matrix.rows; ++i) {
                json["networks"][k]["layers"][layer][static_cast<std::size_t>(i)] =
                    "\x01row" + std::to_string(rows.size()) + "\x01";
                rows.push_back(rowText(matrix.row(i)));
            }
        }
    std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace);
    std::string out;
    // The 16 characters a row are a rough estimate; longer rows make the string grow.
    out.reserve(text.size() + rows.size() * 16);
    for (std::size_t at = 0; at < text.size();) {
        // The search text is 10 characters long: a quote, six for the escape and three for "row".
        // The row's number therefore starts at mark + 10.
        const auto mark = text.find("\"\\u0001row", at);
        if (mark == std::string::npos) {
            out.append(text, at);
            break;
        }
        out.append(text, at, mark - at);
        const auto end = text.find("\\u0001\"", mark + 10);
        out += rows[std::stoul(text.substr(mark + 10, end - mark - 10))];
        // Skips the closing escape and its quote, 6 + 1 characters. For row 12 the digits lie
        // between mark + 10 and end, and the whole quoted marker gives way to the bare list.
        at = end + 7;
    }
    return out + "\n";
}

// The problem comes back as a fragment without a file name or a full stop, for the caller to put
// into a sentence.
ModelRead parseModelText(std::string_view text) {
    ModelTextBuffer buffer(text);
    try {
        return readThrough(buffer);
    } catch (const std::bad_alloc&) {
        return {std::nullopt, "there is not enough memory to read it"};
    }
}

ModelRead readModelFrom(std::FILE* file, std::string_view name) {
    ModelTextBuffer buffer(file);
    ModelRead read;
    try {
        read = readThrough(buffer);
    } catch (const std::bad_alloc&) {
        return {std::nullopt, "Not enough memory to read the model file " + std::string(name) + "."};
    }
    // Comes before the general wording below, so that a failing disk is not reported as a file of
    // the wrong format.
    if (buffer.readError() != 0)
        return {std::nullopt, "Could not read the model file " + std::string(name) + ": " +
                                  std::generic_category().message(buffer.readError()) + "."};
    if (!read.model) read.problem = std::string(name) + " is no model file this program can read: " + read.problem + ".";
    return read;
}

// The handle stays in scope until the read has returned, because the buffer uses the raw file
// pointer throughout.
ModelRead readModelFile(const std::filesystem::path& path) {
    std::string error;
    const FileHandle file = openForReading(path, error);
    if (!file) return {std::nullopt, "Could not open the model file " + pathText(path) + ": " + error + "."};
    return readModelFrom(file.get(), pathText(path));
}

// Skips the four blanks that JSON allows and puts back the first other character. The blanks stay
// consumed, which does no harm to a JSON reader going on from here. An empty or blank file gives
// false.
bool startsLikeModelText(std::FILE* file) {
    int c = 0;
    while ((c = std::fgetc(file)) == ' ' || c == '\t' || c == '\r' || c == '\n') {
    }
    if (c == EOF) return false;
    std::ungetc(c, file);
    return c == '{';
}

// The extension .json is enough, without opening the file, so a true result does not promise that
// the model can be read. For other names the first character decides, and a file that cannot be
// opened gives false.
bool looksLikeModelFile(const std::filesystem::path& path) {
    if (path.extension() == ".json") return true;
    std::string error;
    const FileHandle file = openForReading(path, error);
    return file && startsLikeModelText(file.get());
}

// The whole text is built before the file is touched, so an exception while building it leaves the
// existing file as it was.
WriteOutcome writeModelFile(const std::filesystem::path& path, const Model& model) {
    return replaceFileContents(path, modelFileText(model));
}

}  // namespace lumora
