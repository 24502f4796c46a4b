// The pieces of the SVG reader: path data, lengths and view boxes, style
// declarations and style sheets, and the reader's limits. Transforms are in
// SvgTransform.h.
#pragma once

#include "document/Artwork.h"

#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel::svg {

// The document's own affine map (x' = a x + c y + e, y' = b x + d y + f):
// the reader composes its transforms in the type the document holds.
using harness::Affine;

// Malformed text inside one attribute; the reader adds the file and element,
// and draws around it as SVG renderers do.
class SyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text past one of the reader's limits: the file is refused, never drawn
// around, so that no file costs more than the limits allow.
class LimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits ------------------------------------------------------------------------
// Each is checked while the file is read, so a file past one is refused
// before it has cost much more memory than its own size.

constexpr std::size_t kMaxAnchorsPerPath = 32767;     // a path's 16-bit segment count
constexpr std::size_t kMaxAnchorsPerScene = 1000000;  // every path's anchors, copies by <use> too
constexpr std::size_t kMaxElements = 1000000;         // in the file, and drawn through <use>
constexpr int kMaxDepth = 256;                        // elements inside elements, <use> counted

// One subpath as the host holds it: anchors with their in and out handles.
struct Subpath {
    std::vector<PathSegment> anchors;
    bool closed = false;
    // Anchors that an arc was cut at, in order: no vertex of the path data,
    // so no marker goes there.
    std::vector<std::size_t> arcCuts = {};
};

// What path data draws: every command, absolute and relative, quadratic
// curves and arcs as cubics. At an error, as the SVG rules for path data say,
// the path ends after the last complete segment before it, and `error` names
// what was expected and where (empty when the data is whole).
struct PathData {
    std::vector<Subpath> subpaths;
    std::string error;
};
// Throws LimitError for a subpath past kMaxAnchorsPerPath anchors or path data
// past `anchorBudget` anchors in all (subpaths counted).
PathData parsePathData(const std::string& data, std::size_t anchorBudget = kMaxAnchorsPerScene);

// Numbers of a points attribute or any list separated by commas and spaces,
// up to the first error, and that error (empty when there is none).
struct NumberList {
    std::vector<double> numbers;
    std::string error;
};
NumberList readNumberList(const std::string& text);
// The same, all or nothing: throws SyntaxError at the first error.
std::vector<double> parseNumberList(const std::string& text);

// Shapes as the subpaths of their outlines ----------------------------------

Subpath ellipse(double cx, double cy, double rx, double ry);
// A rectangle, its corners rounded by rx, ry when they are positive.
Subpath rectangle(double x, double y, double w, double h, double rx, double ry);

// Lengths and view boxes ------------------------------------------------------

// Which of the viewport's sizes a percentage is of.
enum class Axis { x, y, diagonal };

struct Viewport {
    double width = 100, height = 100;
    double along(Axis axis) const;  // the diagonal is √((w² + h²) / 2)
};

// A length: a number in user units (px), pt, pc, mm, cm, in, em (16 px),
// ex (8 px) or a percentage of the viewport along `axis`. Throws SyntaxError.
double parseLength(const std::string& text, const Viewport& viewport, Axis axis);
// The same, with a percentage returned as a fraction and flagged (for
// lengths whose percentages are of something other than the viewport).
double parseLengthOrFraction(const std::string& text, bool& isFraction);

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};
// Four numbers; throws SyntaxError for any other count. A box of no area is
// read, for the caller to refuse with noAreaError().
ViewBox parseViewBox(const std::string& text);
bool hasArea(const ViewBox& box);
std::string noAreaError(const std::string& text);
// The view box onto a viewport of `width` × `height` at (0, 0) as
// preserveAspectRatio says (xMidYMid meet when empty; every alignment,
// meet, slice and none). Throws SyntaxError for an unknown value.
Affine viewBoxTransform(const ViewBox& box, const std::string& aspect, double width, double height);

// Property values -------------------------------------------------------------

// What is wrong with `value` for `property` ("expected …, got '…'"), or empty
// when the property takes it (or the reader does not check that property).
std::string invalidValue(const std::string& property, const std::string& value);
// An opacity: a number or a percentage, clamped to 0 … 1; nullopt for any other text.
std::optional<double> parseOpacity(const std::string& text);

// Text ----------------------------------------------------------------------------

// `text` without the spaces, tabs and line ends around it.
std::string trimmed(const std::string& text);
// Whether `text` is `lower` (written in lower case) in any letter case.
bool equalsLower(const std::string& text, const char* lower);

// Styles ------------------------------------------------------------------------

// Declarations of a style attribute or a style sheet's rule ("fill:#fff;
// stroke:none"), in order; names lowered, values trimmed, !important kept
// apart.
struct Declaration {
    std::string property, value;
    bool important = false;
};
std::vector<Declaration> parseDeclarations(const std::string& text);

// A style sheet of simple selectors: an element name, .class, #id, *, any
// compound of them (rect.a#b) and comma lists of those. A rule with a
// selector of any other kind (combinators, attributes, pseudo-classes) is
// left out, and counted.
class StyleSheet {
public:
    void add(const std::string& text);
    // The declarations for an element, in cascade order: lowest specificity
    // first, the same specificity in the sheet's order.
    std::vector<Declaration> matching(const std::string& element, const std::string& id,
                                      const std::string& classes) const;
    std::size_t rulesLeftOut() const { return leftOut_; }
    bool empty() const { return rules_.empty(); }

private:
    struct Selector {
        std::string element;  // empty or *: any
        std::string id;
        std::vector<std::string> classes;
        int specificity = 0;  // ids × 10000 + classes × 100 + elements
    };
    struct Rule {
        Selector selector;
        std::vector<Declaration> declarations;
    };
    std::vector<Rule> rules_;
    std::size_t leftOut_ = 0;
};

// Line numbers ------------------------------------------------------------------

// The line of a byte offset, from the lines' start offsets found once.
class LineIndex {
public:
    explicit LineIndex(const std::string& text);
    std::size_t lineOf(std::size_t offset) const;

private:
    std::vector<std::size_t> starts_;
};

}  // namespace sorvel::svg
