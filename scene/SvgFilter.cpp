/*
 * Builds a filter description from an element's filter property, in document units. A list of
 * filter functions is handed on; a url() is resolved to its <filter>, whose children are first
 * checked against a table of supported kinds and then converted one by one. Each converted
 * primitive goes to the end of a list, and inputs are indices into that list or one of two source
 * constants, so a primitive can refer only to earlier ones. Lengths are read in user units or box
 * fractions and then carried through the element's transform.
 */
#include "SvgFilter.h"

#include "Colour.h"
#include "SvgBlending.h"
#include "SvgCascade.h"
#include "SvgFilterFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace sorvel::svg {

namespace {

using harness::FilterKind;

struct NamedKind {
    const char* element;
    FilterKind kind;
};
// Used twice by filterOf: to reject a filter that holds any other element, and to set the kind of
// each primitive. A kind added here also needs its case in the switch there.
constexpr NamedKind kKinds[] = {
    {"feGaussianBlur", FilterKind::gaussianBlur},
    {"feOffset", FilterKind::offset},
    {"feFlood", FilterKind::flood},
    {"feComposite", FilterKind::composite},
    {"feMerge", FilterKind::merge},
    {"feBlend", FilterKind::blend},
    {"feColorMatrix", FilterKind::colorMatrix},
    {"feComponentTransfer", FilterKind::componentTransfer},
    {"feDropShadow", FilterKind::dropShadow},
    {"feMorphology", FilterKind::morphology},
    {"feTurbulence", FilterKind::turbulence},
};

// Lengths of the filter and its primitives: in user units, or fractions of
// the element's bounding box.
struct Units {
    // When false, lengths are in user units and percentages are of the viewport.
    bool boundingBox;
    // Held by reference, so a Units must not outlive the box and viewport it was made from.
    const Box& box;
    const Viewport& viewport;
};

// A missing attribute gives `otherwise` silently, a malformed one gives it with a warning. The
// fallback is returned unchanged, so callers must pass it already in user units, even when the
// attribute itself would be a fraction of the box.
double lengthIn(Walk& walk, const pugi::xml_node& node, const char* name, const Units& units, Axis axis,
                double otherwise) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return otherwise;
    try {
        if (units.boundingBox) {
            bool fraction = false;
            const double v = parseLengthOrFraction(a.value(), fraction);
            const double size = axis == Axis::x ? units.box.width() : units.box.height();
            const double origin = axis == Axis::x ? units.box.left : units.box.top;
            // x and y are places in the box, the other lengths sizes.
            const bool place = std::string(name) == "x" || std::string(name) == "y";
            // With a box at left 10 and 200 wide, x="0.25" gives 10 + 50 = 60, while width="0.25"
            // gives 50.
            return (place ? origin : 0) + v * size;
        }
        return parseLength(a.value(), units.viewport, axis);
    } catch (const SyntaxError& e) {
        walk.recover(node, name, e.what(), "ignored");
    }
    return otherwise;
}

// One or two numbers ("2" or "2 3"); the second is the first where missing.
std::pair<double, double> numberPair(Walk& walk, const pugi::xml_node& node, const char* name,
                                     double otherwise) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return {otherwise, otherwise};
    const NumberList list = readNumberList(a.value());
    // An empty attribute has no numbers and is reported too. A bad second number discards the
    // first as well, so the pair is never half read.
    if (!list.error.empty() || list.numbers.empty() || list.numbers.size() > 2) {
        walk.recover(node, name, "expected one or two numbers, got '" + std::string(a.value()) + "'",
                     "ignored");
        return {otherwise, otherwise};
    }
    return {list.numbers[0], list.numbers.size() > 1 ? list.numbers[1] : list.numbers[0]};
}

// Takes the number at the start of the text and ignores what follows, so "2px" reads as 2. Text
// without a number, or with one that is not finite, gives `otherwise` without a warning.
double numberOf(const pugi::xml_node& node, const char* name, double otherwise) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return otherwise;
    char* end = nullptr;
    const double v = std::strtod(a.value(), &end);
    return end != a.value() && std::isfinite(v) ? v : otherwise;
}

// A box of the element's user space as the document's axis-aligned box around it.
harness::DocumentBox documentBox(double x, double y, double width, double height, const Affine& ctm) {
    // Starts inside out, so the first corner sets all four sides. All four corners are mapped
    // because the transform may turn or mirror the box: under a quarter turn (x' = -y, y' = x) a
    // box of 10 by 4 at the origin spans -4 to 0 across and 0 to 10 up. `top` is the larger y and
    // `bottom` the smaller.
    harness::DocumentBox out{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (double px : {x, x + width}) {
        for (double py : {y, y + height}) {
            const double dx = ctm.a * px + ctm.c * py + ctm.e, dy = ctm.b * px + ctm.d * py + ctm.f;
            out.left = std::fmin(out.left, dx), out.right = std::fmax(out.right, dx);
            out.bottom = std::fmin(out.bottom, dy), out.top = std::fmax(out.top, dy);
        }
    }
    return out;
}

// The colour matrix a feColorMatrix's type and values give (the identity
// where the values do not fit the type).
std::array<double, 20> colourMatrix(Walk& walk, const pugi::xml_node& node) {
    // Four rows of five: each output channel is a weighted sum of red, green, blue and alpha plus
    // a constant. The ones at 0, 6, 12 and 18 make the identity, which also stands for an unknown
    // type.
    std::array<double, 20> m{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
    const std::string type = trimmed(node.attribute("type").as_string("matrix"));
    const NumberList values = readNumberList(node.attribute("values").value());
    // False for a missing attribute and for a list with an error anywhere, so numbers read before
    // an error are not used.
    const bool given = node.attribute("values") && values.error.empty();
    if (type == "matrix") {
        if (given && values.numbers.size() == 20)
            std::copy(values.numbers.begin(), values.numbers.end(), m.begin());
        else if (node.attribute("values"))
            walk.recover(node, "values", "expected 20 numbers", "the identity");
    } else if (type == "saturate") {
        // An amount of 1 leaves colours as they are: the first entry is 0.213 + 0.787 = 1 and the
        // next 0.715 - 0.715 = 0.
        m = saturateMatrix(given && values.numbers.size() == 1 ? values.numbers[0] : 1);
    } else if (type == "hueRotate") {
        m = hueRotateMatrix(given && values.numbers.size() == 1 ? values.numbers[0] : 0);
    } else if (type == "luminanceToAlpha") {
        // The three colour rows are zero, and the alpha row weighs red, green and blue into a
        // brightness.
        m = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.2125, 0.7154, 0.0721, 0, 0};
    }
    return m;
}

// Reads the parameters of every type whichever one is named; `kind` tells which apply. A missing
// or unknown type is the identity, and a table with an error keeps the numbers before it.
harness::TransferFunction transferFunction(const pugi::xml_node& node) {
    harness::TransferFunction f;
    const std::string type = trimmed(node.attribute("type").value());
    f.kind = type == "table"      ? harness::TransferKind::table
             : type == "discrete" ? harness::TransferKind::discrete
             : type == "linear"   ? harness::TransferKind::linear
             : type == "gamma"    ? harness::TransferKind::gamma
                                  : harness::TransferKind::identity;
    f.table = readNumberList(node.attribute("tableValues").value()).numbers;
    f.slope = numberOf(node, "slope", 1), f.intercept = numberOf(node, "intercept", 0);
    f.amplitude = numberOf(node, "amplitude", 1), f.exponent = numberOf(node, "exponent", 1);
    f.offset = numberOf(node, "offset", 0);
    return f;
}

}  // namespace

// Blends between grey and the unchanged colour. At s = 0 all three colour rows are the weights
// 0.213, 0.715, 0.072; at s = 1 the matrix is the identity. Each colour row sums to 1 for any s,
// so greys stay as they are.
std::array<double, 20> saturateMatrix(double s) {
    // clang-format off
    return {0.213 + 0.787 * s, 0.715 - 0.715 * s, 0.072 - 0.072 * s, 0, 0,
            0.213 - 0.213 * s, 0.715 + 0.285 * s, 0.072 - 0.072 * s, 0, 0,
            0.213 - 0.213 * s, 0.715 - 0.715 * s, 0.072 + 0.928 * s, 0, 0,
            0,                 0,                 0,                 1, 0};
    // clang-format on
}

// Each colour row sums to 1 at any angle, because its cosine terms cancel and so do its sine
// terms; greys therefore keep their value. Zero degrees gives the identity.
std::array<double, 20> hueRotateMatrix(double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(a), s = std::sin(a);
    // clang-format off
    return {0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928, 0, 0,
            0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283, 0, 0,
            0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072, 0, 0,
            0,                             0,                             0,                             1, 0};
    // clang-format on
}

// The two kinds of empty result differ: nullopt means the element is drawn as if it had no filter,
// while a Filter with a region of no area makes it disappear. `arts` is needed only for filter
// functions.
std::optional<harness::Filter> filterOf(Walk& walk, const pugi::xml_node& node, const Properties& own,
                                        const Context& inner, const Box& ownBox,
                                        const std::vector<ArtHandle>& arts) {
    const std::string text = trimmed(property(own, "filter"));
    if (text.empty() || text == "none") return std::nullopt;
    if (isFilterFunctionList(text)) return filterOfFunctions(walk, node, text, own, inner, arts);
    const std::size_t close = text.find(')');
    if (close != std::string::npos && !trimmed(text.substr(close + 1)).empty()) {
        walk.warn("filter lists", "a filter list of a url() and more applies the url()'s <filter> alone");
    }
    const pugi::xml_node filter = walk.target(text);
    if (!filter || localName(filter) != "filter") {
        walk.warn("filter references",
                  "a filter property that names no <filter> is not applied: the element is drawn "
                  "without it");
        return std::nullopt;
    }
    // A full pass before anything is built, so that one unsupported primitive drops the whole
    // filter instead of leaving a chain with a gap in it.
    for (const pugi::xml_node& p : filter.children()) {
        if (p.type() != pugi::node_element) continue;
        const std::string kind = localName(p);
        bool known = false;
        for (const NamedKind& k : kKinds) known = known || kind == k.element;
        if (!known) {
            walk.warn("filter <" + kind + ">", "<" + kind +
                                                   "> is not applied: an element whose filter holds one "
                                                   "is drawn without its filter");
            return std::nullopt;
        }
    }
    // The two defaults are opposite: filterUnits means the bounding box unless it says
    // userSpaceOnUse, primitiveUnits means user space unless it says objectBoundingBox.
    const bool boxRegion = trimmed(filter.attribute("filterUnits").value()) != "userSpaceOnUse";
    const bool boxPrimitives = trimmed(filter.attribute("primitiveUnits").value()) == "objectBoundingBox";
    // The negated comparisons also catch a size that is not a number. A filter entirely in user
    // space does not need the box and goes on.
    if ((boxRegion || boxPrimitives) && (ownBox.empty || !(ownBox.width() > 0) || !(ownBox.height() > 0))) {
        return std::nullopt;  // SVG: a filter on nothing of any size is not applied
    }
    const Units region{boxRegion, ownBox, inner.viewport};
    // By default the region is the box, or the viewport, grown by a tenth on each side. For a box
    // at left 100 and 50 wide, x is 95 and the width 60, so it ends at 155.
    const double x = lengthIn(walk, filter, "x", region, Axis::x,
                              boxRegion ? ownBox.left - 0.1 * ownBox.width() : -0.1 * inner.viewport.width);
    const double y = lengthIn(walk, filter, "y", region, Axis::y,
                              boxRegion ? ownBox.top - 0.1 * ownBox.height() : -0.1 * inner.viewport.height);
    const double width = lengthIn(walk, filter, "width", region, Axis::x,
                                  (boxRegion ? ownBox.width() : inner.viewport.width) * 1.2);
    const double height = lengthIn(walk, filter, "height", region, Axis::y,
                                   (boxRegion ? ownBox.height() : inner.viewport.height) * 1.2);
    harness::Filter out;
    if (!(width > 0) || !(height > 0)) {
        // A region of no area shows nothing: the filter draws nothing.
        out.region = harness::DocumentBox{0, 0, 0, 0};
        return out;
    }
    out.region = documentBox(x, y, width, height, inner.ctm);

    // How the element's user space stretches lengths along x and y, and turns offsets.
    const Affine& m = inner.ctm;
    // The lengths of the mapped unit vectors, so a rotation does not shrink them. With a = 0 and b
    // = 2, a quarter turn that doubles, scaleX is 2 although a alone is 0.
    const double scaleX = std::hypot(m.a, m.b), scaleY = std::hypot(m.c, m.d);
    const Units units{boxPrimitives, ownBox, inner.viewport};
    // Turns a radius or deviation into document units. In box units, 0.1 of a box 200 wide at a
    // scale of 2 is 0.1 * 200 * 2 = 40.
    auto sizeX = [&](double v) { return (boxPrimitives ? v * ownBox.width() : v) * scaleX; };
    auto sizeY = [&](double v) { return (boxPrimitives ? v * ownBox.height() : v) * scaleY; };
    // Primitives inherit from the <filter>, not from the element it is applied to, so
    // color-interpolation-filters set on the <filter> reaches all of them.
    const Properties filterProperties = cascade(walk, filter, {});
    // Result names to indices in out.primitives. A name used again points to the later primitive
    // from then on, while inputs already resolved keep the earlier one.
    std::map<std::string, int32_t> results;
    // Must run before the current primitive is appended, since the last entry of the list is taken
    // as the result before. A name given only further on in the filter is not in `results` yet and
    // falls back the same way.
    auto inputOf = [&](const pugi::xml_node& p, const char* name) -> int32_t {
        const std::string in = trimmed(p.attribute(name).value());
        if (in == "SourceGraphic") return harness::kSourceGraphic;
        if (in == "SourceAlpha") return harness::kSourceAlpha;
        const auto found = results.find(in);
        if (found != results.end()) return found->second;
        // Nothing named (or a name of nothing, or another source): the result before.
        return out.primitives.empty() ? harness::kSourceGraphic
                                      : static_cast<int32_t>(out.primitives.size() - 1);
    };
    for (const pugi::xml_node& p : filter.children()) {
        if (p.type() != pugi::node_element) continue;
        const std::string kind = localName(p);
        harness::FilterPrimitive prim;
        for (const NamedKind& k : kKinds) {
            if (kind == k.element) prim.kind = k.kind;
        }
        const Properties props = cascade(walk, p, filterProperties);
        // Linear light is the rule; only the exact word sRGB turns it off.
        prim.linearRgb = trimmed(property(props, "color-interpolation-filters")) != "sRGB";
        // The subregion: the filter region where it says nothing.
        const double px = lengthIn(walk, p, "x", units, Axis::x, x);
        const double py = lengthIn(walk, p, "y", units, Axis::y, y);
        // Without a width the subregion reaches the far edge of the filter region: with the region
        // from 0 to 100 and px at 20, that is 80.
        const double pw = lengthIn(walk, p, "width", units, Axis::x, x + width - px);
        const double ph = lengthIn(walk, p, "height", units, Axis::y, y + height - py);
        prim.region = pw > 0 && ph > 0 ? documentBox(px, py, pw, ph, m) : harness::DocumentBox{0, 0, 0, 0};
        // One input is the usual case; composite and blend append a second, and merge replaces the
        // list.
        prim.inputs = {inputOf(p, "in")};
        // The colour's own alpha and flood-opacity multiply, so 0.5 and 0.5 give 0.25. A colour
        // that cannot be read becomes the default Rgb with an alpha of 1.
        auto floodOf = [&](harness::FilterPrimitive& into) {
            const std::optional<Colour> c = parseColourWithAlpha(trimmed(property(props, "flood-color")));
            into.colour = c ? c->rgb : harness::Rgb{};
            into.opacity = (c ? c->alpha : 1) * number(props, "flood-opacity");
        };
        switch (prim.kind) {
        case FilterKind::gaussianBlur: {
            const auto [sx, sy] = numberPair(walk, p, "stdDeviation", 0);
            if (sx < 0 || sy < 0) walk.recover(p, "stdDeviation", "expected numbers of 0 or more", "no blur");
            // A negative number on either axis turns off the blur on both, whereas a zero stops it
            // on its own axis only.
            prim.deviationX = sx > 0 && sy >= 0 ? sizeX(sx) : 0;
            prim.deviationY = sy > 0 && sx >= 0 ? sizeY(sy) : 0;
            break;
        }
        case FilterKind::offset: {
            const double dx = (boxPrimitives ? ownBox.width() : 1) * numberOf(p, "dx", 0);
            const double dy = (boxPrimitives ? ownBox.height() : 1) * numberOf(p, "dy", 0);
            // An offset is a direction, so it goes through the linear part of the transform
            // without e and f; in a rotated element a dx alone moves the result along both
            // document axes.
            prim.dx = m.a * dx + m.c * dy, prim.dy = m.b * dx + m.d * dy;
            break;
        }
        case FilterKind::flood: floodOf(prim); break;
        case FilterKind::composite: {
            const std::string op = trimmed(p.attribute("operator").value());
            using Op = harness::CompositeOperator;
            // A missing or unknown operator means over. The four factors below are stored for
            // every operator.
            prim.compositeOperator = op == "in"           ? Op::in
                                     : op == "out"        ? Op::out
                                     : op == "atop"       ? Op::atop
                                     : op == "xor"        ? Op::xorOp
                                     : op == "arithmetic" ? Op::arithmetic
                                                          : Op::over;
            prim.k1 = numberOf(p, "k1", 0), prim.k2 = numberOf(p, "k2", 0);
            prim.k3 = numberOf(p, "k3", 0), prim.k4 = numberOf(p, "k4", 0);
            // The order counts: inputs[0] is `in` and inputs[1] is `in2`.
            prim.inputs.push_back(inputOf(p, "in2"));
            break;
        }
        case FilterKind::merge:
            // Drops the input read from the <feMerge> itself, as its inputs come from its nodes,
            // in their order. A node without `in` takes the primitive before the <feMerge>, not
            // the node before it.
            prim.inputs.clear();
            for (const pugi::xml_node& n : p.children()) {
                if (n.type() == pugi::node_element && localName(n) == "feMergeNode")
                    prim.inputs.push_back(inputOf(n, "in"));
            }
            break;
        case FilterKind::blend:
            prim.blend = blendMode(trimmed(p.attribute("mode").as_string("normal")));
            prim.inputs.push_back(inputOf(p, "in2"));
            break;
        case FilterKind::colorMatrix: prim.matrix = colourMatrix(walk, p); break;
        case FilterKind::componentTransfer:
            for (const pugi::xml_node& f : p.children()) {
                const std::string name = localName(f);
                const int channel = name == "feFuncR"   ? 0
                                    : name == "feFuncG" ? 1
                                    : name == "feFuncB" ? 2
                                    : name == "feFuncA" ? 3
                                                        : -1;
                // A channel given twice keeps the last function, and one not given keeps what
                // FilterPrimitive starts with.
                if (channel >= 0) prim.transfer[static_cast<std::size_t>(channel)] = transferFunction(f);
            }
            break;
        case FilterKind::dropShadow: {
            // Unlike the blur and the offset, a shadow without attributes is visible: deviation
            // and offsets are 2 when missing. In box units that 2 is multiplied by the box size
            // like a written value.
            const auto [sx, sy] = numberPair(walk, p, "stdDeviation", 2);
            prim.deviationX = sx > 0 ? sizeX(sx) : 0;
            prim.deviationY = sy > 0 ? sizeY(sy) : 0;
            const double dx = (boxPrimitives ? ownBox.width() : 1) * numberOf(p, "dx", 2);
            const double dy = (boxPrimitives ? ownBox.height() : 1) * numberOf(p, "dy", 2);
            prim.dx = m.a * dx + m.c * dy, prim.dy = m.b * dx + m.d * dy;
            floodOf(prim);
            break;
        }
        case FilterKind::turbulence: {
            harness::Turbulence& t = prim.turbulence;
            t.fractalNoise = trimmed(p.attribute("type").value()) == "fractalNoise";
            const auto [fx, fy] = numberPair(walk, p, "baseFrequency", 0);
            if (fx < 0 || fy < 0) walk.recover(p, "baseFrequency", "expected numbers of 0 or more", "0");
            // Frequencies are not scaled by the transform, because the noise is evaluated at
            // points taken back to user space. A negative one on either axis sets both to 0.
            t.baseFrequencyX = fx > 0 && fy >= 0 ? fx : 0;
            t.baseFrequencyY = fy > 0 && fx >= 0 ? fy : 0;
            const double octaves = numberOf(p, "numOctaves", 1);
            // Clamped before the cast, so a huge number cannot overflow the integer; a fraction is
            // cut off and -1 becomes 0.
            t.octaves =
                static_cast<int32_t>(std::clamp(octaves, 0.0, double(harness::kMaxTurbulenceOctaves)));
            t.seed = numberOf(p, "seed", 0);
            t.stitch = trimmed(p.attribute("stitchTiles").value()) == "stitch";
            // The tile is kept in user space, like the noise, and not as the document box stored
            // in prim.region.
            t.tileX = px, t.tileY = py, t.tileWidth = pw, t.tileHeight = ph;
            // The noise is of the user space: each pixel goes back there.
            const double det = m.a * m.d - m.b * m.c;
            // A transform that flattens the plane has no inverse, so userFromDocument then keeps
            // its initial value.
            if (std::isfinite(det) && det != 0) t.userFromDocument = m.inverted();
            break;
        }
        case FilterKind::morphology: {
            // Any other operator, or none, means erode.
            prim.dilate = trimmed(p.attribute("operator").value()) == "dilate";
            const auto [rx, ry] = numberPair(walk, p, "radius", 0);
            // Each axis is tested by itself: a radius of zero or less becomes 0 without affecting
            // the other.
            prim.radiusX = rx > 0 ? sizeX(rx) : 0;
            prim.radiusY = ry > 0 ? sizeY(ry) : 0;
            break;
        }
        }
        const std::string result = trimmed(p.attribute("result").value());
        out.primitives.push_back(std::move(prim));
        // Recorded after the primitive is appended, so the index is its own and its inputs could
        // not have found this name for itself. Unnamed results stay reachable only as the result
        // before.
        if (!result.empty()) results[result] = static_cast<int32_t>(out.primitives.size() - 1);
    }
    return out;
}

}  // namespace sorvel::svg
