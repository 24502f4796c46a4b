// The SVG reader's walk: the record of what its parts share, and the walk
// over elements that hands each element to its part.
//
// Every nicety of the file is settled while walking: styles become each art's
// paint, <use> becomes the arts it points to, lengths become user units, and
// every element's transform is applied to its geometry, so the document holds
// document coordinates only (one user unit to a point, y up).
//
// The reader is a set of parts, each a header and a file of free functions
// that take the `Walk` and what else they read (an element, its `Context`,
// its properties, a box): the file and its elements (SvgScene.cpp), the
// cascade of styles (SvgCascade), shapes and profiles (SvgShapes), references
// and viewports (SvgUse), paints and gradients (SvgPaint), patterns
// (SvgPattern), clip paths and masks (SvgClipMask), blending and paint
// order (SvgBlending), images (SvgImage) and SVG drawings shown as images
// (SvgDrawing), markers (SvgMarker) and filters (SvgFilter, and the filter
// functions of CSS in SvgFilterFunctions). Value parsers that need no walk
// are in Svg.h and SvgTransform.h.
//
// A new part plugs in as a file of its own, say SvgMarkers.{h,cpp}:
// - its functions take `Walk& walk` first, and the element and `Context`
//   they draw; they add arts to `walk.document`, the scene's paths to
//   `walk.scene.paths`, and report through `walk.warn`, `walk.recover` and
//   `walk.fail`;
// - what it draws counts against the limits through `walk.countElement` and
//   `walk.countAnchors`; a reference it follows is in `walk.drawing` while it
//   is drawn (a `DrawnThrough` keeps it there), and refused as a cycle when
//   met again;
// - `walkElement` (or the part that applies it, as a paint or a clip) calls
//   it; its .cpp is listed in CMakeLists.txt.
#pragma once

#include "Scene.h"
#include "Svg.h"

#include <pugixml.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sorvel::svg {

// Specified property values, by property name.
using Properties = std::map<std::string, std::string>;

// A box in some user space, y down as SVG has it.
struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    void add(double x, double y);
    // The corners of `other` through a transform: a group's box is its
    // children's boxes so mapped, exact for shapes and for groups under
    // transforms that keep axes, a little large under a rotation.
    void add(const Box& other, const Affine& through);
};

// What an element inherits from the one it is drawn in.
struct Context {
    Properties properties;  // the parent's, inherited ones and the rest
    Affine ctm;             // the parent's user space to the document
    Viewport viewport;      // what percentages are of
    int depth = 0;
    bool hidden = false;  // display none, or drawn at no opacity: listed, never painted
    bool listed = true;   // false inside clip paths and masks: not paths of the scene
};

// The element's name without its prefix.
std::string localName(const pugi::xml_node& node);

// What the parts of one reading share: the file, the document drawn into,
// the scene read so far, the ids and style sheets found by the survey, the
// references being drawn, the warnings and the counts held to the limits.
struct Walk {
    // `outer` is the walk of the drawing that shows this one as a picture
    // (SvgDrawing): both spend the same limits.
    Walk(const std::string& file, const std::string& text, harness::Document& document,
         Walk* outer = nullptr);

    const std::string file;
    Walk* const outer;
    const LineIndex lines;
    harness::Document& document;
    Scene scene;
    std::string prefix = "sorvel:";  // of the scene's own attributes
    StyleSheet sheet;
    std::map<std::string, pugi::xml_node> ids;
    std::set<const void*> drawing;  // elements being drawn through a reference

    // What the scene has spent of the limits, the pictures inside it too.
    struct Spent {
        std::size_t elements = 0, anchors = 0;
        std::size_t imagePixels = 0;   // of the raster pictures decoded (SvgImage)
        std::size_t drawingBytes = 0;  // of the SVG pictures read (SvgDrawing)
        // What SVG pictures that failed spent and gave back: past a limit's
        // worth, no other SVG picture is read.
        std::size_t elementsWasted = 0, anchorsWasted = 0, imagePixelsWasted = 0;
    };
    Spent& spent() { return spent_; }

    // References
    // The element url(#id) or #id names, or none.
    pugi::xml_node target(const std::string& text) const;
    // The element an href (or xlink:href, or any prefix's href) names, or none.
    pugi::xml_node referenced(const pugi::xml_node& node, const char* attribute) const;

    // Messages
    // "line 12 <rect>"
    std::string where(const pugi::xml_node& node) const;
    // Refuses the file: a SceneError naming the file, the element and the attribute.
    [[noreturn]] void fail(const pugi::xml_node& node, const std::string& attribute,
                           const std::string& what) const;
    // One warning of each kind, however often it is met.
    void warn(const std::string& kind, const std::string& text) { warned_.emplace(kind, Warning{text, {}}); }
    // A malformed value drawn around as SVG renderers do: one warning per
    // attribute that names the first place, what was expected and what was
    // done instead (`outcome`), and counts the other places.
    void recover(const pugi::xml_node& node, const std::string& attribute, const std::string& what,
                 const std::string& outcome);
    // The warnings as the scene lists them, by kind, each with its file.
    std::vector<std::string> warnings() const;

    // Limits
    // One more element drawn, `depth` deep (the root's children at 1; a
    // <use> draws its target again, deeper); refuses the file at kMaxDepth
    // or past kMaxElements.
    void countElement(const pugi::xml_node& node, int depth);
    // The anchors the scene may still take.
    std::size_t anchorsLeft() const { return kMaxAnchorsPerScene - spent_.anchors; }
    // `count` more anchors of `node`'s geometry; refuses the file past kMaxAnchorsPerScene.
    void countAnchors(const pugi::xml_node& node, std::size_t count);

private:
    // A kind of warning: its text, and for a malformed value (a kind per
    // attribute) the elements found with it, by offset, the first named in
    // the text. Past kPlacesCounted of one kind they are no longer told apart,
    // so that a file of a million broken elements costs no more than its size.
    static constexpr std::size_t kPlacesCounted = 100000;
    struct Warning {
        std::string text;
        std::set<std::ptrdiff_t> places;
        bool pastCount = false;
    };
    std::map<std::string, Warning> warned_;  // by kind
    Spent ownSpent_;
    Spent& spent_;  // the outermost walk's
};

// The file as a whole (SvgScene.cpp).
// The root of `text` parsed into `xml`; throws SceneError for text that is
// not well-formed or whose root is not <svg>.
pugi::xml_node parseRoot(Walk& walk, const std::string& text, pugi::xml_document& xml);
// One pass over every element, without recursion: the depth and the count
// refused past their limits before anything is drawn, the ids found, the
// style sheets read.
void survey(Walk& walk, const pugi::xml_node& root);
// The root's size: its width and height (the view box's size where they are
// missing or percentages; 300 × 150, the size CSS gives an object of no size,
// where there is no view box either), and its view box.
struct RootViewport {
    double width = 0, height = 0;
    std::optional<ViewBox> viewBox;
};
RootViewport rootViewport(Walk& walk, const pugi::xml_node& root);
// What the root's children inherit: the view box mapped onto (0, 0) to
// (width, height) as preserveAspectRatio says, then `toDocument`.
Context rootContext(Walk& walk, const pugi::xml_node& root, const RootViewport& size,
                    const Affine& toDocument);
// The one warning for style rules the sheet left out.
void warnRulesLeftOut(Walk& walk);

// While it lives, `element` is being drawn through a reference (it is in
// `walk.drawing`, so met again inside it is a cycle); it leaves the set on
// every way out, a failure that a part recovers from included.
class DrawnThrough {
public:
    DrawnThrough(Walk& walk, const pugi::xml_node& element)
        : drawing_(walk.drawing),
          element_(element.internal_object()),
          entered_(drawing_.insert(element_).second) {}
    ~DrawnThrough() {
        if (entered_) drawing_.erase(element_);
    }
    DrawnThrough(const DrawnThrough&) = delete;
    DrawnThrough& operator=(const DrawnThrough&) = delete;

private:
    std::set<const void*>& drawing_;
    const void* element_;
    bool entered_;
};

// The walk over elements (SvgScene.cpp). `out` gets an element's arts in
// paint order, `box` its geometry's bounds in the parent's user space.
void walkChildren(Walk& walk, const pugi::xml_node& parent, const Context& inner, std::vector<ArtHandle>& out,
                  Box& box);
void walkElement(Walk& walk, const pugi::xml_node& node, const Context& outer, std::vector<ArtHandle>& out,
                 Box& box);
// The element's own transform; none for a malformed one.
Affine localTransform(Walk& walk, const pugi::xml_node& node);
// The element's arts gathered into a group when it has opacity (unless
// `opacityFolded`), a clip path or a mask; `ownBox` is in its own user space.
void wrap(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
          std::vector<ArtHandle>& arts, const Box& ownBox, bool opacityFolded, std::vector<ArtHandle>& out);

}  // namespace sorvel::svg
