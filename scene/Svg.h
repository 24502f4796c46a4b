// The pieces of the SVG reader: path data, transforms and styles.
#pragma once

#include "host/HostRecords.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel::svg {

// Malformed text inside one attribute; the reader adds the file and element.
class SyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One subpath as the host holds it: anchors with their in and out handles.
struct Subpath {
    std::vector<PathSegment> anchors;
    bool closed = false;
};

// The subpaths of path data: every command, absolute and relative; quadratic
// curves and arcs become cubics. Throws SyntaxError naming what was expected
// and where.
std::vector<Subpath> parsePathData(const std::string& data);

// Numbers of a points attribute or any list separated by commas and spaces.
std::vector<double> parseNumberList(const std::string& text);

// Shapes as the subpaths of their outlines ----------------------------------

Subpath ellipse(double cx, double cy, double rx, double ry);
// A rectangle, its corners rounded by rx, ry when they are positive.
Subpath rectangle(double x, double y, double w, double h, double rx, double ry);

// Transforms --------------------------------------------------------------------

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Affine then(const Affine& outer) const;  // this first, then outer
    PathPoint apply(PathPoint p) const;
};

// A transform attribute: matrix, translate, scale, rotate, skewX, skewY in a list.
Affine parseTransform(const std::string& text);
void transform(Subpath& subpath, const Affine& affine);

// Styles ------------------------------------------------------------------------

// The value of `property` in a style attribute ("fill:#fff; stroke:none"), if any.
std::optional<std::string> styleProperty(const std::string& style, const std::string& property);

}  // namespace sorvel::svg
