// Text as SVG lays it out: the characters of a <text> and its <tspan>s and
// <textPath>s after xml:space, placed by x, y, dx, dy and rotate, shaped in
// runs by the font each run's properties ask for, spaced by letter-spacing
// and word-spacing, shifted to its baseline, anchored by chunks, set along a
// path where a <textPath> says, decorated, and turned into glyph outlines.
#include "SvgText.h"

#include "Fonts.h"
#include "SvgCascade.h"
#include "SvgShapes.h"
#include "SvgTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

namespace sorvel::svg {

namespace {

constexpr double kMediumFontSize = 16;  // px, as CSS's medium
constexpr double kPi = 3.14159265358979323846;

// Section - Property values
// =========================

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A number and its unit ("1.5em" → 1.5, "em"); false for no number.
bool numberAndUnit(const std::string& raw, double& value, std::string& unit) {
    const std::string text = trimmed(raw);
    const char* start = text.c_str();
    char* end = nullptr;
    value = std::strtod(start, &end);
    if (end == start || !std::isfinite(value)) return false;
    unit = lower(trimmed(std::string(end)));
    return true;
}

// A length in a text's terms: em and ex of the font size, percentages of
// the viewport along `axis`, the other units as every length has them.
std::optional<double> fontLength(const std::string& text, double fontSize, const Viewport& viewport,
                                 Axis axis) {
    double value = 0;
    std::string unit;
    if (!numberAndUnit(text, value, unit)) return std::nullopt;
    if (unit == "em") return value * fontSize;
    if (unit == "ex") return value * fontSize / 2;
    try {
        return parseLength(text, viewport, axis);
    } catch (const SyntaxError&) {
        return std::nullopt;
    }
}

// font-size: keywords, lengths (em and % of the parent's size).
double fontSizeOf(const std::string& raw, double parent) {
    static const std::pair<const char*, double> kKeywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},    {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48},
    };
    const std::string text = lower(trimmed(raw));
    for (const auto& [name, size] : kKeywords) {
        if (text == name) return size;
    }
    if (text == "larger") return parent * 1.2;
    if (text == "smaller") return parent / 1.2;
    double value = 0;
    std::string unit;
    if (!numberAndUnit(text, value, unit) || value < 0) return parent;
    if (unit == "%") return parent * value / 100;
    if (unit == "em") return parent * value;
    if (unit == "ex") return parent * value / 2;
    try {
        return parseLength(text, {}, Axis::x);
    } catch (const SyntaxError&) {
        return parent;
    }
}

int fontWeightOf(const std::string& raw, int parent) {
    const std::string text = lower(trimmed(raw));
    if (text == "normal") return 400;
    if (text == "bold") return 700;
    // The relative weights of CSS's table.
    if (text == "bolder") return parent < 350 ? 400 : parent < 550 ? 700 : 900;
    if (text == "lighter") return parent < 550 ? 100 : parent < 750 ? 400 : 700;
    double value = 0;
    std::string unit;
    if (numberAndUnit(text, value, unit) && unit.empty() && value >= 1 && value <= 1000) {
        return static_cast<int>(value);
    }
    return parent;
}

int fontStretchOf(const std::string& raw) {
    static const std::pair<const char*, int> kKeywords[] = {
        {"ultra-condensed", 50}, {"extra-condensed", 62}, {"condensed", 75},
        {"semi-condensed", 87},  {"normal", 100},         {"semi-expanded", 112},
        {"expanded", 125},       {"extra-expanded", 150}, {"ultra-expanded", 200},
    };
    const std::string text = lower(trimmed(raw));
    for (const auto& [name, percent] : kKeywords) {
        if (text == name) return percent;
    }
    double value = 0;
    std::string unit;
    if (numberAndUnit(text, value, unit) && unit == "%")
        return static_cast<int>(std::clamp(value, 50.0, 200.0));
    return 100;
}

// font-family: a comma list of names, quoted or not.
std::vector<std::string> familiesOf(const std::string& text) {
    std::vector<std::string> families;
    std::stringstream list(text);
    std::string name;
    while (std::getline(list, name, ',')) {
        name = trimmed(name);
        if (name.size() >= 2 && (name.front() == '\'' || name.front() == '"') &&
            name.back() == name.front()) {
            name = name.substr(1, name.size() - 2);
        }
        if (!name.empty()) families.push_back(name);
    }
    return families;
}

// Section - Characters
// ====================

// The decorations, in the order they are painted.
enum Decoration { kUnderline, kOverline, kLineThrough, kDecorations };

// An element of the text (the <text>, a <tspan>, a <textPath>) and what it
// gives its characters.
struct Span {
    pugi::xml_node node;
    Properties own;
    text::FontRequest font;
    double fontSize = kMediumFontSize;
    double letterSpacing = 0, wordSpacing = 0;
    double baselineShift = 0;  // user units up, its ancestors' shifts added
    // The span whose text-decoration draws each line through this one's
    // glyphs, in its own paint (-1: none): its own, or an ancestor's.
    int decoratedBy[kDecorations] = {-1, -1, -1};
    int path = -1;          // the <textPath> it lies in
    bool preserve = false;  // xml:space="preserve"
};

struct Character {
    char32_t code = 0;
    int span = 0;
    std::optional<double> x, y, rotate;
    double dx = 0, dy = 0;
};

// A path that text runs along, in the text's user space: its points and the
// distance along it of each.
struct TextPath {
    std::vector<PathPoint> points;
    std::vector<double> along;
    std::vector<bool> jumps;  // a point that starts a subpath
    double startOffset = 0;
    double length() const { return along.empty() ? 0 : along.back(); }
    // The point at `distance` and the direction there, in radians; false off the path.
    bool at(double distance, double& x, double& y, double& angle) const {
        if (points.size() < 2 || distance < 0 || distance > length()) return false;
        std::size_t k =
            static_cast<std::size_t>(std::upper_bound(along.begin(), along.end(), distance) - along.begin());
        k = std::clamp<std::size_t>(k, 1, points.size() - 1);
        while (k + 1 < points.size() && jumps[k]) ++k;
        const PathPoint& a = points[k - 1];
        const PathPoint& b = points[k];
        const double span = along[k] - along[k - 1];
        const double t = span > 0 ? (distance - along[k - 1]) / span : 0;
        x = a.x + t * (b.x - a.x);
        y = a.y + t * (b.y - a.y);
        angle = std::atan2(double{b.y} - a.y, double{b.x} - a.x);
        return true;
    }
    // The band between `from` and `to` along the path, `top` to `bottom`
    // across it (down from the path, as a glyph's y is): a decoration's line
    // bent with the path.
    Subpath band(double from, double to, double top, double bottom) const {
        std::vector<double> at = {from};
        for (double d : along)
            if (d > from && d < to) at.push_back(d);
        at.push_back(to);
        std::vector<PathPoint> upper, lower;
        for (double d : at) {
            double x = 0, y = 0, angle = 0;
            if (!this->at(std::clamp(d, 0.0, length()), x, y, angle)) continue;
            const double nx = -std::sin(angle), ny = std::cos(angle);
            upper.push_back({static_cast<float>(x + nx * top), static_cast<float>(y + ny * top)});
            lower.push_back({static_cast<float>(x + nx * bottom), static_cast<float>(y + ny * bottom)});
        }
        Subpath band;
        band.closed = true;
        for (const PathPoint& p : upper) band.anchors.push_back({p, p, p, 0});
        for (auto p = lower.rbegin(); p != lower.rend(); ++p) band.anchors.push_back({*p, *p, *p, 0});
        return band;
    }
};

// One value list of an element for its characters from `first` to `end`.
struct Positions {
    std::size_t first = 0, end = 0;
    int depth = 0;  // how deep in the text its element lies: inner ones win
    std::vector<double> x, y, dx, dy, rotate;
};

std::size_t utf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xe) return 3;
    if ((lead >> 3) == 0x1e) return 4;
    return 1;
}

std::u32string decodeUtf8(const std::string& text) {
    std::u32string out;
    for (std::size_t k = 0; k < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[k]);
        const std::size_t n = std::min(utf8Length(lead), text.size() - k);
        char32_t code = n == 1 ? lead : lead & (0x7f >> n);
        for (std::size_t m = 1; m < n; ++m)
            code = (code << 6) | (static_cast<unsigned char>(text[k + m]) & 0x3f);
        out.push_back(n == 1 && lead >= 0x80 ? U'\uFFFD' : code);
        k += n;
    }
    return out;
}

class TextReader {
public:
    TextReader(Walk& walk, const pugi::xml_node& root, const Properties& own, const Context& inner)
        : walk_(walk), inner_(inner) {
        Span first;
        first.node = root;
        first.own = own;
        first.fontSize = kMediumFontSize;
        int weight = 400;
        // The sizes and weights relative to the parent's are computed from
        // the ancestors' own declarations down to the text.
        std::vector<pugi::xml_node> ancestors;
        for (pugi::xml_node up = root.parent(); up && up.type() == pugi::node_element; up = up.parent()) {
            ancestors.push_back(up);
        }
        for (auto k = ancestors.rbegin(); k != ancestors.rend(); ++k) {
            const Properties declared = cascade(walk_, *k, {});
            const auto size = declared.find("font-size");
            if (size != declared.end()) first.fontSize = fontSizeOf(size->second, first.fontSize);
            const auto bold = declared.find("font-weight");
            if (bold != declared.end()) weight = fontWeightOf(bold->second, weight);
        }
        Span parent = first;
        parent.font.weight = weight;
        parent.preserve = spaceOf(root.parent(), false);
        enter(root, own, parent, -1);
    }

    // The outlines in the text's user space, each span's run handed to
    // `take` in the order they are painted.
    void draw(const std::function<void(const Span&, std::vector<Subpath>)>& take);

private:
    static bool spaceOf(const pugi::xml_node& node, bool parent) {
        for (pugi::xml_node up = node; up; up = up.parent()) {
            const pugi::xml_attribute a = up.attribute("xml:space");
            if (a) return std::string(a.value()) == "preserve";
        }
        return parent;
    }

    std::vector<double> lengths(const pugi::xml_node& node, const char* name, double fontSize, Axis axis) {
        std::vector<double> values;
        const pugi::xml_attribute a = node.attribute(name);
        if (!a) return values;
        std::string text = a.value();
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream words(text);
        std::string word;
        while (words >> word) {
            const std::optional<double> v = fontLength(word, fontSize, inner_.viewport, axis);
            if (!v) {
                walk_.recover(node, name, "expected a list of lengths, got '" + std::string(a.value()) + "'",
                              "drawn up to there");
                break;
            }
            values.push_back(*v);
        }
        return values;
    }

    // The span of `node` drawn in `parent`'s, and its characters.
    void enter(const pugi::xml_node& node, const Properties& own, const Span& parent, int path) {
        ++depth_;
        Span span;
        span.node = node;
        span.own = own;
        // Sizes and weights inherit as computed: relative ones are of the
        // parent's computed value, and only where the element declares them.
        const Properties declared = cascade(walk_, node, {});
        const auto size = declared.find("font-size");
        span.fontSize = size == declared.end() ? parent.fontSize : fontSizeOf(size->second, parent.fontSize);
        const auto weight = declared.find("font-weight");
        span.font.weight =
            weight == declared.end() ? parent.font.weight : fontWeightOf(weight->second, parent.font.weight);
        span.font.families = familiesOf(property(own, "font-family"));
        const std::string style = lower(trimmed(property(own, "font-style")));
        span.font.style = style == "italic"    ? text::FontStyle::italic
                          : style == "oblique" ? text::FontStyle::oblique
                                               : text::FontStyle::normal;
        span.font.stretch = fontStretchOf(property(own, "font-stretch"));
        const std::string letter = trimmed(property(own, "letter-spacing"));
        if (letter != "normal")
            span.letterSpacing = fontLength(letter, span.fontSize, inner_.viewport, Axis::x).value_or(0);
        const std::string word = trimmed(property(own, "word-spacing"));
        if (word != "normal")
            span.wordSpacing = fontLength(word, span.fontSize, inner_.viewport, Axis::x).value_or(0);
        const std::string shift = lower(trimmed(property(own, "baseline-shift")));
        span.baselineShift = parent.baselineShift;
        if (shift == "sub") {
            span.baselineShift -= 0.2 * span.fontSize;
        } else if (shift == "super") {
            span.baselineShift += 0.4 * span.fontSize;
        } else if (shift != "baseline") {
            double value = 0;
            std::string unit;
            if (numberAndUnit(shift, value, unit) && unit == "%") {
                span.baselineShift += value / 100 * span.fontSize;
            } else if (const std::optional<double> v =
                           fontLength(shift, span.fontSize, inner_.viewport, Axis::y)) {
                span.baselineShift += *v;
            }
        }
        const int index = static_cast<int>(spans_.size());
        const std::string decoration = lower(property(own, "text-decoration"));
        static const char* const kLines[kDecorations] = {"underline", "overline", "line-through"};
        for (int d = 0; d < kDecorations; ++d) {
            span.decoratedBy[d] =
                decoration.find(kLines[d]) != std::string::npos ? index : parent.decoratedBy[d];
        }
        span.preserve = spaceOf(node, parent.preserve);
        span.path = path;
        spans_.push_back(span);

        Positions positions;
        positions.depth = depth_;
        positions.first = characters_.size();
        positions.x = lengths(node, "x", span.fontSize, Axis::x);
        positions.y = lengths(node, "y", span.fontSize, Axis::y);
        positions.dx = lengths(node, "dx", span.fontSize, Axis::x);
        positions.dy = lengths(node, "dy", span.fontSize, Axis::y);
        if (const pugi::xml_attribute a = node.attribute("rotate"))
            positions.rotate = readNumberList(a.value()).numbers;

        for (const pugi::xml_node& child : node.children()) {
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
                const std::u32string characters = decodeUtf8(child.value());
                // Each character is held and shaped: counted like an anchor,
                // so that no text costs more than the limits allow.
                walk_.countAnchors(node, characters.size());
                add(characters, index);
                continue;
            }
            if (child.type() != pugi::node_element) continue;
            const std::string kind = localName(child);
            if (kind != "tspan" && kind != "textPath" && kind != "a") continue;
            walk_.countElement(child, inner_.depth + 1);
            const Properties childOwn = cascade(walk_, child, span.own);
            if (property(childOwn, "display") == "none") continue;
            int childPath = path;
            if (kind == "textPath") {
                childPath = textPath(child, span.fontSize);
                if (childPath < 0) continue;
            }
            enter(child, childOwn, span, childPath);
        }
        positions.end = characters_.size();
        positions_.push_back(std::move(positions));
        --depth_;
    }

    // Characters after xml:space: by default line ends dropped, tabs made
    // spaces and spaces run together (none at the text's start, none at its
    // end); with preserve, every line end and tab a space of its own.
    void add(const std::u32string& text, int span) {
        const bool preserve = spans_[static_cast<std::size_t>(span)].preserve;
        for (char32_t c : text) {
            if (c == U'\n' || c == U'\r') {
                if (!preserve) continue;
                c = U' ';
            }
            if (c == U'\t') c = U' ';
            if (c == U' ' && !preserve && (characters_.empty() || lastWasSpace_)) continue;
            lastWasSpace_ = c == U' ';
            Character character;
            character.code = c;
            character.span = span;
            characters_.push_back(character);
        }
    }

    // The path a <textPath> names, flattened; -1 for none.
    int textPath(const pugi::xml_node& node, double fontSize) {
        const pugi::xml_node target = walk_.referenced(node, "href");
        const std::string kind = target ? localName(target) : "";
        static const char* const kShapes[] = {"path", "rect",     "circle", "ellipse",
                                              "line", "polyline", "polygon"};
        if (std::none_of(std::begin(kShapes), std::end(kShapes), [&](const char* k) { return kind == k; })) {
            walk_.warn("text paths", "a <textPath> whose reference is no shape is not drawn");
            return -1;
        }
        std::vector<Subpath> subpaths = geometry(walk_, target, kind, inner_.viewport);
        const Affine local = localTransform(walk_, target);
        TextPath path;
        for (Subpath& s : subpaths) {
            transform(s, local);
            if (s.closed && !s.anchors.empty()) s.anchors.push_back(s.anchors.front());
            for (std::size_t k = 0; k < s.anchors.size(); ++k) {
                const PathSegment& p = s.anchors[k];
                if (k == 0) {
                    path.points.push_back(p.anchor);
                    path.along.push_back(path.along.empty() ? 0 : path.along.back());
                    path.jumps.push_back(true);
                    continue;
                }
                const PathSegment& o = s.anchors[k - 1];
                constexpr int kSteps = 32;
                for (int step = 1; step <= kSteps; ++step) {
                    const double t = double(step) / kSteps, u = 1 - t;
                    const double x = u * u * u * o.anchor.x + 3 * u * u * t * o.outHandle.x +
                                     3 * u * t * t * p.inHandle.x + t * t * t * p.anchor.x;
                    const double y = u * u * u * o.anchor.y + 3 * u * u * t * o.outHandle.y +
                                     3 * u * t * t * p.inHandle.y + t * t * t * p.anchor.y;
                    const PathPoint& last = path.points.back();
                    path.along.push_back(path.along.back() + std::hypot(x - last.x, y - last.y));
                    path.points.push_back({static_cast<float>(x), static_cast<float>(y)});
                    path.jumps.push_back(false);
                }
            }
        }
        if (path.points.size() < 2) return -1;
        if (const pugi::xml_attribute a = node.attribute("startOffset")) {
            double value = 0;
            std::string unit;
            if (numberAndUnit(a.value(), value, unit) && unit == "%") {
                path.startOffset = value / 100 * path.length();
            } else {
                path.startOffset = fontLength(a.value(), fontSize, inner_.viewport, Axis::x).value_or(0);
            }
        }
        paths_.push_back(std::move(path));
        return static_cast<int>(paths_.size()) - 1;
    }

    // Each character's x, y, dx, dy and rotate: the innermost element's
    // value for it wins; a rotate list's last value holds for the rest of
    // its element's characters.
    void position() {
        while (!characters_.empty() && characters_.back().code == U' ' &&
               !spans_[static_cast<std::size_t>(characters_.back().span)].preserve) {
            characters_.pop_back();
        }
        // Outer before inner, so that the inner value is the one kept; an
        // element and the one inside it may hold the same characters.
        std::sort(positions_.begin(), positions_.end(), [](const Positions& a, const Positions& b) {
            if (a.first != b.first) return a.first < b.first;
            return a.end != b.end ? a.end > b.end : a.depth < b.depth;
        });
        for (const Positions& p : positions_) {
            const std::size_t end = std::min(p.end, characters_.size());
            for (std::size_t k = p.first; k < end; ++k) {
                Character& c = characters_[k];
                const std::size_t n = k - p.first;
                if (n < p.x.size()) c.x = p.x[n];
                if (n < p.y.size()) c.y = p.y[n];
                if (n < p.dx.size()) c.dx = p.dx[n];
                if (n < p.dy.size()) c.dy = p.dy[n];
                if (!p.rotate.empty()) c.rotate = p.rotate[std::min(n, p.rotate.size() - 1)];
            }
        }
    }

    Walk& walk_;
    const Context& inner_;
    std::vector<Span> spans_;
    std::vector<Character> characters_;
    std::vector<Positions> positions_;
    std::vector<TextPath> paths_;
    bool lastWasSpace_ = false;
    int depth_ = 0;
};

// Section - Layout
// ================

struct Glyph {
    const text::Face* face = nullptr;  // the face that draws it
    const text::Face* font = nullptr;  // the face its span matched, whose metrics place its lines
    uint32_t id = 0;
    int span = 0;
    std::size_t chunk = 0;
    double x = 0, y = 0;  // the pen on the alphabetic baseline (along the path and across it on a path)
    double advance = 0;
    double rotate = 0;  // degrees
};

// The offset in em, up from the alphabetic baseline, of the baseline dominant-baseline names.
double baselineOffset(const std::string& name, const text::FontMetrics& m) {
    if (name == "middle") return m.xHeight / 2;
    if (name == "central") return (m.ascent + m.descent) / 2;
    if (name == "hanging") return 0.8 * m.ascent;
    if (name == "mathematical") return 0.5 * m.ascent;
    if (name == "text-before-edge" || name == "text-top") return m.ascent;
    if (name == "text-after-edge" || name == "text-bottom" || name == "ideographic") return m.descent;
    return 0;
}

void TextReader::draw(const std::function<void(const Span&, std::vector<Subpath>)>& take) {
    position();
    if (characters_.empty()) return;
    text::FontLibrary& fonts = text::FontLibrary::instance();
    std::vector<Glyph> glyphs;
    struct Chunk {
        double start = 0, end = 0;
        int span = 0;
    };
    std::vector<Chunk> chunks;
    double penX = 0, penY = 0;
    int lastPath = -1;
    std::size_t k = 0;
    while (k < characters_.size()) {
        const Character& first = characters_[k];
        const Span& span = spans_[static_cast<std::size_t>(first.span)];
        if (span.path != lastPath) {
            // Onto a path, the pen starts at its start offset; off it, where the path's text ended.
            if (span.path >= 0) {
                penX = paths_[static_cast<std::size_t>(span.path)].startOffset;
                penY = 0;
            } else if (lastPath >= 0 && !glyphs.empty()) {
                const TextPath& path = paths_[static_cast<std::size_t>(lastPath)];
                double x = 0, y = 0, angle = 0;
                if (path.at(std::min(penX, path.length()), x, y, angle)) penX = x, penY = y;
            }
        }
        if (first.x) penX = *first.x;
        if (first.y && span.path < 0) penY = *first.y;
        if (chunks.empty() || first.x || (first.y && span.path < 0) || span.path != lastPath) {
            chunks.push_back({penX, penX, first.span});
        }
        lastPath = span.path;
        // A run: one span's characters up to the next that starts a chunk.
        // (A <textPath> is a span of its own, so a run never crosses onto one.)
        std::size_t end = k + 1;
        while (end < characters_.size() && characters_[end].span == first.span && !characters_[end].x &&
               !characters_[end].y) {
            ++end;
        }
        const text::FontMatch match = fonts.match(span.font);
        if (!match.missingFamily.empty() && match.face) {
            walk_.warn("font " + lower(match.missingFamily),
                       "font-family '" + match.missingFamily + "': no font of that name; drawn in '" +
                           match.face->family() + "', the font fontconfig matches");
        }
        if (!match.face) {
            walk_.warn("text fonts", "text is not drawn: no font was found");
            k = end;
            continue;
        }
        std::u32string run;
        for (std::size_t m = k; m < end; ++m) run.push_back(characters_[m].code);
        const double size = span.fontSize;
        // The baseline is the matched face's, whichever faces draw the characters.
        const double alphabetic =
            baselineOffset(lower(trimmed(property(span.own, "dominant-baseline"))), match.face->metrics()) *
            size;
        std::size_t applied = 0;  // characters of the run whose dx and dy are in the pen
        for (const text::FaceRun& part : text::faceRuns(fonts, span.font, *match.face, run)) {
            if (part.face != match.face) {
                walk_.warn("font fallback " + lower(part.face->family()),
                           "'" + match.face->family() + "' has no glyph for some characters: drawn in '" +
                               part.face->family() + "', the font fontconfig ranks next for them");
            }
            const std::u32string piece = run.substr(part.begin, part.end - part.begin);
            const std::vector<text::ShapedGlyph> shaped = part.face->shape(piece, part.rightToLeft);
            // Where each cluster's characters end, for the spacing after them.
            std::vector<std::size_t> starts;
            for (const text::ShapedGlyph& s : shaped) starts.push_back(std::min(s.cluster, piece.size()));
            std::sort(starts.begin(), starts.end());
            for (std::size_t g = 0; g < shaped.size(); ++g) {
                const text::ShapedGlyph& s = shaped[g];
                const std::size_t cluster = part.begin + std::min(s.cluster, piece.size() - 1);
                if (s.glyph == 0) {
                    char code[16];
                    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(run[cluster]));
                    walk_.warn("font missing glyphs", std::string("characters no font has (") + code +
                                                          " the first) are drawn as the font's missing-glyph box");
                }
                for (; applied <= cluster; ++applied) {
                    penX += characters_[k + applied].dx;
                    penY += characters_[k + applied].dy;
                }
                Glyph glyph;
                glyph.face = part.face;
                glyph.font = match.face;
                glyph.id = s.glyph;
                glyph.span = first.span;
                glyph.chunk = chunks.size() - 1;
                glyph.x = penX + s.offsetX * size;
                glyph.y = penY - s.offsetY * size - span.baselineShift + alphabetic;
                glyph.advance = s.advanceX * size;
                glyph.rotate = characters_[k + cluster].rotate.value_or(0);
                glyphs.push_back(glyph);
                penX += s.advanceX * size;
                penY -= s.advanceY * size;
                // Spacing after the cluster's last glyph, for each of its characters.
                if (g + 1 == shaped.size() || shaped[g + 1].cluster != s.cluster) {
                    const auto after = std::upper_bound(starts.begin(), starts.end(), s.cluster);
                    const std::size_t next = after == starts.end() ? piece.size() : *after;
                    for (std::size_t c = s.cluster; c < next && c < piece.size(); ++c) {
                        penX += span.letterSpacing + (piece[c] == U' ' ? span.wordSpacing : 0);
                    }
                }
            }
        }
        chunks.back().end = penX;
        k = end;
    }

    // Anchors: each chunk moved by its width as its first span's text-anchor says.
    std::vector<double> shift(chunks.size(), 0);
    for (std::size_t c = 0; c < chunks.size(); ++c) {
        const std::string anchor =
            trimmed(property(spans_[static_cast<std::size_t>(chunks[c].span)].own, "text-anchor"));
        const double width = chunks[c].end - chunks[c].start;
        shift[c] = anchor == "end" ? -width : anchor == "middle" ? -width / 2 : 0;
    }

    // Outlines, a compound path per run of one span, and its decorations.
    std::vector<Subpath> outlines;
    int current = -1;
    auto flush = [&]() {
        if (current < 0 || outlines.empty()) return;
        const Span& span = spans_[static_cast<std::size_t>(current)];
        std::size_t anchors = 0;
        for (const Subpath& s : outlines) anchors += s.anchors.size();
        walk_.countAnchors(span.node, anchors);
        take(span, std::move(outlines));
        outlines.clear();
    };
    std::size_t g = 0;
    while (g < glyphs.size()) {
        const Glyph& lead = glyphs[g];
        if (lead.span != current) {
            flush();
            current = lead.span;
        }
        const Span& span = spans_[static_cast<std::size_t>(lead.span)];
        // The glyphs of one span in one chunk, for their decorations.
        std::size_t end = g;
        double left = 0, right = 0;  // on a path, the distances along it
        bool placedAny = false;
        for (; end < glyphs.size() && glyphs[end].span == lead.span && glyphs[end].chunk == lead.chunk;
             ++end) {
            const Glyph& glyph = glyphs[end];
            const double size = span.fontSize;
            double ox = glyph.x + shift[glyph.chunk], oy = glyph.y;
            double turn = glyph.rotate * kPi / 180;
            double from = ox;
            if (span.path >= 0) {
                const TextPath& path = paths_[static_cast<std::size_t>(span.path)];
                double px = 0, py = 0, angle = 0;
                if (!path.at(ox + glyph.advance / 2, px, py, angle)) continue;
                ox = px - std::cos(angle) * glyph.advance / 2 - std::sin(angle) * oy;
                oy = py - std::sin(angle) * glyph.advance / 2 + std::cos(angle) * oy;
                turn += angle;
            }
            if (!placedAny) left = span.path >= 0 ? from : ox;
            right = (span.path >= 0 ? from : ox) + glyph.advance;
            placedAny = true;
            const Affine place{size * std::cos(turn),
                               size * std::sin(turn),
                               size * std::sin(turn),
                               -size * std::cos(turn),
                               ox,
                               oy};
            for (Subpath& s : glyph.face->outline(glyph.id)) {
                transform(s, place);
                outlines.push_back(std::move(s));
            }
        }
        if (placedAny) {
            // Each line in the paint of the element that asks for it; along
            // a path, bent with it.
            const text::FontMetrics& m = lead.font->metrics();
            const double size = span.fontSize, base = lead.y;
            const double thickness = m.underlineThickness * size;
            const double tops[kDecorations] = {base - m.underlinePosition * size - thickness / 2,
                                               base - m.ascent * size, base - m.strikeoutPosition * size};
            const double heights[kDecorations] = {thickness, thickness, m.strikeoutThickness * size};
            for (int d = 0; d < kDecorations; ++d) {
                const int by = span.decoratedBy[d];
                if (by < 0) continue;
                Subpath line = span.path >= 0 ? paths_[static_cast<std::size_t>(span.path)].band(
                                                    left, right, tops[d], tops[d] + heights[d])
                                              : rectangle(left, tops[d], right - left, heights[d], 0, 0);
                if (line.anchors.size() < 4) continue;
                if (by == current) {
                    outlines.push_back(std::move(line));
                    continue;
                }
                flush();
                walk_.countAnchors(span.node, line.anchors.size());
                take(spans_[static_cast<std::size_t>(by)], {std::move(line)});
            }
        }
        g = std::max(end, g + 1);
    }
    flush();
}

}  // namespace

bool addText(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
             std::vector<ArtHandle>& out, Box& box) {
    if (!text::FontLibrary::instance().available()) {
        walk.warn("text", "<text> skipped: text is not drawn in this build");
        return false;
    }
    TextReader reader(walk, node, own, inner);
    reader.draw([&](const Span& span, std::vector<Subpath> outlines) {
        Context context = inner;
        context.properties = span.own;
        addOutline(walk, span.node, std::move(outlines), span.own, context, out, box);
    });
    return false;
}

std::vector<Subpath> textOutlines(Walk& walk, const pugi::xml_node& node, const Properties& own,
                                  const Context& inner) {
    std::vector<Subpath> all;
    if (!text::FontLibrary::instance().available()) {
        walk.warn("text", "<text> skipped: text is not drawn in this build");
        return all;
    }
    TextReader reader(walk, node, own, inner);
    reader.draw([&](const Span& span, std::vector<Subpath> outlines) {
        const std::string visibility = property(span.own, "visibility");
        if (visibility == "hidden" || visibility == "collapse") return;
        std::move(outlines.begin(), outlines.end(), std::back_inserter(all));
    });
    return all;
}

std::vector<Declaration> fontDeclarations(const std::string& value) {
    // [style] [variant] [weight] [stretch] size[/line-height] family, in that
    // order but for the first four, which may come in any.
    std::istringstream words(value);
    std::vector<std::string> parts;
    std::string word;
    while (words >> word) parts.push_back(word);
    std::vector<Declaration> out;
    std::size_t k = 0;
    std::string style = "normal", weight = "normal", stretch = "normal";
    for (; k < parts.size(); ++k) {
        const std::string w = lower(parts[k]);
        if (w == "italic" || w == "oblique") {
            style = w;
        } else if (w == "bold" || w == "bolder" || w == "lighter" ||
                   (w.size() == 3 && std::isdigit(static_cast<unsigned char>(w[0])) && w.substr(1) == "00")) {
            weight = w;
        } else if (w.find("condensed") != std::string::npos || w.find("expanded") != std::string::npos) {
            stretch = w;
        } else if (w != "normal" && w != "small-caps") {
            break;
        }
    }
    if (k >= parts.size()) return {};
    std::string size = parts[k++];
    size = size.substr(0, size.find('/'));
    std::string family;
    for (; k < parts.size(); ++k) family += (family.empty() ? "" : " ") + parts[k];
    if (family.empty()) return {};
    return {{"font-style", style, false},
            {"font-weight", weight, false},
            {"font-stretch", stretch, false},
            {"font-size", size, false},
            {"font-family", family, false}};
}

}  // namespace sorvel::svg
