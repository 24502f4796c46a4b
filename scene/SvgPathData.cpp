// SVG path data, points lists and the outlines of the basic shapes.
#include "Svg.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace sorvel::svg {

namespace {

constexpr double kPi = 3.14159265358979323846;
// 4 (√2 − 1) / 3: the handle of a quarter circle's cubic, as a fraction of the radius.
constexpr double kQuarterHandle = 0.55228474983079339840;

// Section - Lexing
// ================

// Numbers as SVG writes them: signs and dots start new numbers ("1-2.5.5"
// is 1, -2.5, 0.5), separated by any whitespace and at most one comma.
class Lexer {
public:
    explicit Lexer(const std::string& text) : text_(text) {}

    void skipSeparators() {
        while (at_ < text_.size() && (std::isspace(uc()) || text_[at_] == ',')) ++at_;
    }
    bool done() {
        skipSeparators();
        return at_ >= text_.size();
    }
    bool nextIsNumber() {
        skipSeparators();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        return std::isdigit(uc()) || c == '-' || c == '+' || c == '.';
    }
    char command() {
        skipSeparators();
        return text_[at_++];
    }
    double number(const char* what) {
        skipSeparators();
        const std::size_t start = at_;
        if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+')) ++at_;
        bool digits = false;
        while (at_ < text_.size() && std::isdigit(uc())) ++at_, digits = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            while (at_ < text_.size() && std::isdigit(uc())) ++at_, digits = true;
        }
        if (!digits) fail(start, what);
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            std::size_t exponent = at_ + 1;
            if (exponent < text_.size() && (text_[exponent] == '-' || text_[exponent] == '+')) {
                ++exponent;
            }
            if (exponent < text_.size() && std::isdigit(static_cast<unsigned char>(text_[exponent]))) {
                at_ = exponent;
                while (at_ < text_.size() && std::isdigit(uc())) ++at_;
            }
        }
        const double value = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
        if (!std::isfinite(value)) fail(start, std::string(what) + " within a double's range");
        return value;
    }
    // An arc's flag: one character, 0 or 1, with or without a separator after it.
    bool flag() {
        skipSeparators();
        if (at_ >= text_.size() || (text_[at_] != '0' && text_[at_] != '1')) fail(at_, "a flag, 0 or 1");
        return text_[at_++] == '1';
    }
    [[noreturn]] void fail(std::size_t where, const std::string& what) const {
        throw SyntaxError(expected(where, what));
    }
    [[noreturn]] void failLimit(const std::string& what) const { throw LimitError(expected(at_, what)); }
    std::string expected(std::size_t where, const std::string& what) const {
        const std::string rest = where < text_.size() ? text_.substr(where, 12) : "";
        return "expected " + what + " at character " + std::to_string(where + 1) +
               (rest.empty() ? " (the end)" : " ('" + rest + "')");
    }
    std::size_t position() const { return at_; }

private:
    const std::string& text_;
    std::size_t at_ = 0;
    unsigned char uc() const { return static_cast<unsigned char>(text_[at_]); }
};

// Section - Building subpaths
// ===========================

PathPoint pt(double x, double y) { return {static_cast<float>(x), static_cast<float>(y)}; }

class Builder {
public:
    explicit Builder(std::size_t budget) : budget_(budget) {}
    // The limits, checked as anchors come.
    bool subpathTooLong() const { return current_.anchors.size() > kMaxAnchorsPerPath; }
    bool overBudget() const { return used_ + current_.anchors.size() > budget_; }
    void moveTo(double x, double y) {
        flush();
        current_.anchors.push_back({pt(x, y), pt(x, y), pt(x, y), 0});
        startX_ = x, startY_ = y;
        setCurrent(x, y);
    }
    void lineTo(double x, double y) {
        ensureStarted();
        current_.anchors.push_back({pt(x, y), pt(x, y), pt(x, y), 0});
        setCurrent(x, y);
    }
    void cubicTo(double x1, double y1, double x2, double y2, double x, double y) {
        ensureStarted();
        current_.anchors.back().outHandle = pt(x1, y1);
        current_.anchors.push_back({pt(x, y), pt(x2, y2), pt(x, y), 0});
        setCurrent(x, y);
        lastCubicX_ = x2, lastCubicY_ = y2;
    }
    void quadTo(double qx, double qy, double x, double y) {
        const double x0 = x_, y0 = y_;
        cubicTo(x0 + 2.0 / 3 * (qx - x0), y0 + 2.0 / 3 * (qy - y0), x + 2.0 / 3 * (qx - x),
                y + 2.0 / 3 * (qy - y), x, y);
        lastQuadX_ = qx, lastQuadY_ = qy;
    }
    // False, with nothing added, for an arc whose centre overflows a double.
    bool arcTo(double rx, double ry, double degrees, bool large, bool sweep, double x, double y);
    // Z: the path goes back to its start; an anchor on the start is the start.
    void close() {
        if (current_.anchors.empty()) return;
        std::vector<PathSegment>& a = current_.anchors;
        if (a.size() > 1 && a.back().anchor.x == a.front().anchor.x &&
            a.back().anchor.y == a.front().anchor.y) {
            a.front().inHandle = a.back().inHandle;
            a.pop_back();
        }
        current_.closed = true;
        flush();
        setCurrent(startX_, startY_);
    }
    std::vector<Subpath> finish() {
        flush();
        return std::move(done_);
    }

    double x() const { return x_; }
    double y() const { return y_; }
    // The first control point of a smooth cubic or quadratic: the last one's
    // reflection when the command before was of that kind, else the current point.
    double reflectedX(bool previousWasKind, bool quad) const {
        return previousWasKind ? 2 * x_ - (quad ? lastQuadX_ : lastCubicX_) : x_;
    }
    double reflectedY(bool previousWasKind, bool quad) const {
        return previousWasKind ? 2 * y_ - (quad ? lastQuadY_ : lastCubicY_) : y_;
    }

private:
    std::size_t budget_, used_ = 0;
    Subpath current_;
    std::vector<Subpath> done_;
    double x_ = 0, y_ = 0, startX_ = 0, startY_ = 0;
    double lastCubicX_ = 0, lastCubicY_ = 0, lastQuadX_ = 0, lastQuadY_ = 0;

    void setCurrent(double x, double y) { x_ = x, y_ = y; }
    // A drawing command after Z starts a new subpath where the last one began.
    void ensureStarted() {
        if (current_.anchors.empty()) {
            current_.anchors.push_back({pt(x_, y_), pt(x_, y_), pt(x_, y_), 0});
            startX_ = x_, startY_ = y_;
        }
    }
    void flush() {
        used_ += current_.anchors.size();
        if (!current_.anchors.empty()) done_.push_back(std::move(current_));
        current_ = Subpath{};
    }
};

// The endpoint arc of SVG as cubics of at most a quarter turn each: the
// centre found as in the SVG implementation notes, radii scaled up when too
// small to reach the end point.
bool Builder::arcTo(double rx, double ry, double degrees, bool large, bool sweep, double x, double y) {
    const double x0 = x_, y0 = y_;
    rx = std::fabs(rx), ry = std::fabs(ry);
    if ((x0 == x && y0 == y)) return true;
    if (rx == 0 || ry == 0) {
        lineTo(x, y);
        return true;
    }
    const double phi = degrees * kPi / 180, cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (x0 - x) / 2, dy = (y0 - y) / 2;
    const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
    if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
    const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    double k = std::sqrt(std::fmax(0.0, num / den));
    if (large == sweep) k = -k;
    const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (x0 + x) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (y0 + y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    if (!sweep && delta > 0) delta -= 2 * kPi;
    if (sweep && delta < 0) delta += 2 * kPi;
    // Radii or points so far apart that their squares overflow leave no centre.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
    // At least one piece: a turn too small to count still ends at the end point.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
    const double step = delta / pieces;
    const double handle = 4.0 / 3 * std::tan(step / 4);
    auto onEllipse = [&](double t, double& px, double& py, double& tx, double& ty) {
        const double ex = rx * std::cos(t), ey = ry * std::sin(t);
        const double ddx = -rx * std::sin(t), ddy = ry * std::cos(t);
        px = cosPhi * ex - sinPhi * ey + cx, py = sinPhi * ex + cosPhi * ey + cy;
        tx = cosPhi * ddx - sinPhi * ddy, ty = sinPhi * ddx + cosPhi * ddy;
    };
    for (int i = 0; i < pieces; ++i) {
        double ax, ay, atx, aty, bx, by, btx, bty;
        onEllipse(theta + i * step, ax, ay, atx, aty);
        onEllipse(theta + (i + 1) * step, bx, by, btx, bty);
        if (i + 1 == pieces) bx = x, by = y;
        cubicTo(ax + handle * atx, ay + handle * aty, bx - handle * btx, by - handle * bty, bx, by);
        if (i + 1 < pieces) current_.arcCuts.push_back(current_.anchors.size() - 1);
    }
    return true;
}

}  // namespace

// Section - Path data
// ===================

PathData parsePathData(const std::string& data, std::size_t anchorBudget) {
    Lexer in(data);
    Builder path(anchorBudget);
    char command = 0;
    char previous = 0;
    bool started = false;
    // Each command reaches the builder only once all its numbers are read, so
    // at an error the builder holds every complete segment before it.
    PathData result;
    try {
        while (!in.done()) {
            if (!in.nextIsNumber()) {
                const std::size_t at = in.position();
                command = in.command();
                if (std::string("MmLlHhVvCcSsQqTtAaZz").find(command) == std::string::npos) {
                    in.fail(at, "a path command (M, L, H, V, C, S, Q, T, A or Z)");
                }
                if (!started && command != 'M' && command != 'm') in.fail(at, "a moveto (M or m) first");
                started = true;
                if (command == 'Z' || command == 'z') {
                    path.close();
                    previous = command;
                    continue;
                }
            } else if (command == 0 || command == 'Z' || command == 'z') {
                in.fail(in.position(), command == 0 ? "a moveto (M or m) first" : "a path command");
            }
            const bool relative = std::islower(static_cast<unsigned char>(command));
            const double ox = relative ? path.x() : 0, oy = relative ? path.y() : 0;
            const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
            const char previousUpper = static_cast<char>(std::toupper(static_cast<unsigned char>(previous)));
            switch (upper) {
            case 'M': {
                const double x = in.number("a number"), y = in.number("a number");
                path.moveTo(ox + x, oy + y);
                // Further pairs after a moveto are linetos of the same kind.
                command = relative ? 'l' : 'L';
                break;
            }
            case 'L': {
                const double x = in.number("a number"), y = in.number("a number");
                path.lineTo(ox + x, oy + y);
                break;
            }
            case 'H': path.lineTo(ox + in.number("a number"), path.y()); break;
            case 'V': path.lineTo(path.x(), oy + in.number("a number")); break;
            case 'C': {
                double v[6];
                for (double& n : v) n = in.number("a number");
                path.cubicTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3], ox + v[4], oy + v[5]);
                break;
            }
            case 'S': {
                double v[4];
                for (double& n : v) n = in.number("a number");
                const bool smooth = previousUpper == 'C' || previousUpper == 'S';
                path.cubicTo(path.reflectedX(smooth, false), path.reflectedY(smooth, false), ox + v[0],
                             oy + v[1], ox + v[2], oy + v[3]);
                break;
            }
            case 'Q': {
                double v[4];
                for (double& n : v) n = in.number("a number");
                path.quadTo(ox + v[0], oy + v[1], ox + v[2], oy + v[3]);
                break;
            }
            case 'T': {
                const double x = in.number("a number"), y = in.number("a number");
                const bool smooth = previousUpper == 'Q' || previousUpper == 'T';
                path.quadTo(path.reflectedX(smooth, true), path.reflectedY(smooth, true), ox + x, oy + y);
                break;
            }
            case 'A': {
                const std::size_t at = in.position();
                const double rx = in.number("a radius"), ry = in.number("a radius");
                const double rotation = in.number("an angle");
                const bool large = in.flag(), sweep = in.flag();
                const double x = in.number("a number"), y = in.number("a number");
                if (!path.arcTo(rx, ry, rotation, large, sweep, ox + x, oy + y))
                    in.fail(at, "an arc whose centre a double can hold");
                break;
            }
            }
            previous = upper == 'M' ? 'M' : command;
            if (path.subpathTooLong()) {
                in.failLimit("at most " + std::to_string(kMaxAnchorsPerPath) +
                             " anchors a subpath (a path's 16-bit segment count)");
            }
            if (path.overBudget()) {
                in.failLimit("no more anchors than the scene's " + std::to_string(kMaxAnchorsPerScene) +
                             " in all");
            }
        }
    } catch (const SyntaxError& e) {
        result.error = e.what();
    }
    result.subpaths = path.finish();
    return result;
}

NumberList readNumberList(const std::string& text) {
    Lexer in(text);
    NumberList list;
    try {
        while (!in.done()) list.numbers.push_back(in.number("a number"));
    } catch (const SyntaxError& e) {
        list.error = e.what();
    }
    return list;
}

std::vector<double> parseNumberList(const std::string& text) {
    NumberList list = readNumberList(text);
    if (!list.error.empty()) throw SyntaxError(list.error);
    return std::move(list.numbers);
}

// Section - Shapes
// ================

Subpath ellipse(double cx, double cy, double rx, double ry) {
    const double hx = rx * kQuarterHandle, hy = ry * kQuarterHandle;
    // From the right, in SVG's own turning (y down): right, bottom, left, top.
    Subpath s;
    s.closed = true;
    s.anchors = {{pt(cx + rx, cy), pt(cx + rx, cy - hy), pt(cx + rx, cy + hy), 0},
                 {pt(cx, cy + ry), pt(cx + hx, cy + ry), pt(cx - hx, cy + ry), 0},
                 {pt(cx - rx, cy), pt(cx - rx, cy + hy), pt(cx - rx, cy - hy), 0},
                 {pt(cx, cy - ry), pt(cx - hx, cy - ry), pt(cx + hx, cy - ry), 0}};
    return s;
}

Subpath rectangle(double x, double y, double w, double h, double rx, double ry) {
    rx = std::fmin(rx, w / 2), ry = std::fmin(ry, h / 2);
    Subpath s;
    s.closed = true;
    if (rx <= 0 || ry <= 0) {
        for (PathPoint p : {pt(x, y), pt(x + w, y), pt(x + w, y + h), pt(x, y + h)}) {
            s.anchors.push_back({p, p, p, 0});
        }
        return s;
    }
    const double hx = rx * kQuarterHandle, hy = ry * kQuarterHandle;
    // Each side's two ends; a corner's arc joins one side's end to the next side's start.
    auto add = [&](PathPoint at, PathPoint in, PathPoint out) { s.anchors.push_back({at, in, out, 0}); };
    add(pt(x + rx, y), pt(x + rx - hx, y), pt(x + rx, y));
    add(pt(x + w - rx, y), pt(x + w - rx, y), pt(x + w - rx + hx, y));
    add(pt(x + w, y + ry), pt(x + w, y + ry - hy), pt(x + w, y + ry));
    add(pt(x + w, y + h - ry), pt(x + w, y + h - ry), pt(x + w, y + h - ry + hy));
    add(pt(x + w - rx, y + h), pt(x + w - rx + hx, y + h), pt(x + w - rx, y + h));
    add(pt(x + rx, y + h), pt(x + rx, y + h), pt(x + rx - hx, y + h));
    add(pt(x, y + h - ry), pt(x, y + h - ry + hy), pt(x, y + h - ry));
    add(pt(x, y + ry), pt(x, y + ry), pt(x, y + ry - hy));
    return s;
}

}  // namespace sorvel::svg
