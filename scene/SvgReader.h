// The SVG reader's walk, shared by the files that implement its parts: the
// file and its elements (SvgScene.cpp), shapes (SvgShapes.cpp), references
// and viewports (SvgUse.cpp), the cascade of styles (SvgCascade.cpp),
// paints and gradients (SvgPaint.cpp), clip paths and masks (SvgClipMask.cpp).
//
// Every nicety of the file is settled here: styles become each art's paint,
// <use> becomes the arts it points to, lengths become user units, and every
// element's transform is applied to its geometry, so the document holds
// document coordinates only (one user unit to a point, y up).
#pragma once

#include "Colors.h"
#include "Scene.h"
#include "Svg.h"

#include <pugixml.hpp>

#include <map>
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
    bool hidden = false;    // display none, or drawn at no opacity: listed, never painted
    bool listed = true;     // false inside clip paths and masks: not paths of the scene
};

class SvgReader {
public:
    SvgReader(const std::string& file, const std::string& text, harness::Document& document);
    Scene read();

private:
    std::string file_;
    const std::string& text_;
    harness::Document& document_;
    LineIndex lines_;
    Scene scene_;
    std::string prefix_ = "sorvel:";
    StyleSheet sheet_;
    std::map<std::string, pugi::xml_node> ids_;
    std::set<const void*> active_;         // elements being drawn through a reference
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
    std::size_t elementsDrawn_ = 0, anchors_ = 0;

    // Messages (SvgScene.cpp)
    std::string where(const pugi::xml_node& node) const;
    [[noreturn]] void fail(const pugi::xml_node& node, const std::string& attribute,
                           const std::string& what) const;
    void warn(const std::string& kind, const std::string& text) { warned_.emplace(kind, Warning{text, {}}); }
    // A malformed value drawn around as SVG renderers do: one warning per
    // attribute that names the first place, what was expected and what was
    // done instead (`outcome`), and counts the other places.
    void recover(const pugi::xml_node& node, const std::string& attribute, const std::string& what,
                 const std::string& outcome);
    static std::string localName(const pugi::xml_node& node);

    // The file as a whole (SvgScene.cpp)
    void survey(const pugi::xml_node& root);
    Context rootContext(const pugi::xml_node& root);
    void readRootSettings(const pugi::xml_node& root);

    // Elements (SvgScene.cpp; viewports and <use> in SvgUse.cpp, shapes and
    // profiles in SvgShapes.cpp). `out` gets the element's arts in paint order,
    // `box` its geometry's bounds in the parent's user space.
    void walkChildren(const pugi::xml_node& parent, const Context& inner, std::vector<ArtHandle>& out,
                      Box& box);
    void walkElement(const pugi::xml_node& node, const Context& outer, std::vector<ArtHandle>& out,
                     Box& box);
    // The element's own transform; none for a malformed one.
    Affine localTransform(const pugi::xml_node& node);
    // Children drawn into a viewport (nested <svg>, or a <symbol> through
    // <use>) at x, y of width × height in the user space of `inner`.
    void walkViewport(const pugi::xml_node& node, const Properties& own, Context inner, double x,
                      double y, double width, double height, std::vector<ArtHandle>& out, Box& box);
    // The view box onto a viewport as the element's preserveAspectRatio says
    // (xMidYMid meet where that is malformed).
    Affine viewBoxMapping(const pugi::xml_node& node, const ViewBox& box, double width, double height);
    void walkUse(const pugi::xml_node& use, const Properties& own, const Context& inner,
                 std::vector<ArtHandle>& out, Box& box);
    // Arts of one shape; true when its opacity went into its paint.
    bool addShape(const pugi::xml_node& node, const std::string& kind, const Properties& own,
                  const Context& inner, std::vector<ArtHandle>& out, Box& box);
    std::vector<Subpath> geometry(const pugi::xml_node& node, const std::string& kind,
                                  const Viewport& viewport);
    // A length attribute, `otherwise` where it is missing, auto or malformed.
    double length(const pugi::xml_node& node, const char* name, const Viewport& viewport, Axis axis,
                  double otherwise = 0);
    // The element's arts gathered into a group when it has opacity (unless
    // `opacityFolded`), a clip path or a mask; `ownBox` is in its own user space.
    void wrap(const pugi::xml_node& node, const Properties& own, const Context& inner,
              std::vector<ArtHandle>& arts, const Box& ownBox, bool opacityFolded,
              std::vector<ArtHandle>& out);
    void readProfiles(const pugi::xml_node& node, ScenePath& path, std::size_t anchors);
    Quantity quantity(const pugi::xml_node& node, const pugi::xml_attribute& a, std::size_t anchors);

    // The cascade (SvgCascade.cpp)
    // The element's properties: the parent's inherited ones, then its
    // presentation attributes, the style sheet's rules and its style attribute;
    // a declaration of a value its property does not take is left out.
    Properties cascade(const pugi::xml_node& node, const Properties& parent);
    static std::string property(const Properties& properties, const std::string& name);
    // An opacity property's value (the cascade has checked it).
    static double number(const Properties& properties, const std::string& name);
    // The referenced id of url(#id) or #id, or empty.
    static std::string reference(const std::string& text);
    pugi::xml_node referenced(const pugi::xml_node& node, const char* attribute) const;

    // Paints (SvgPaint.cpp)
    harness::ArtStyle artStyle(const Properties& own, const Context& inner, const Box& ownBox);
    harness::Paint paint(const Properties& own, const std::string& name, const Context& inner,
                         const Box& ownBox);
    static std::optional<Colour> colour(const Properties& own, const std::string& text);
    harness::Paint gradient(const pugi::xml_node& element, const Context& inner, const Box& ownBox);
    harness::StrokeStyle strokeStyle(const Properties& own, const Context& inner) const;

    // Clip paths and masks (SvgClipMask.cpp). Null for no clip or mask;
    // `clipsAll` says the clip or mask leaves nothing to see.
    ArtHandle clipArt(const pugi::xml_node& node, const Properties& own, const Context& inner,
                      const Box& ownBox);
    ArtHandle maskArt(const pugi::xml_node& node, const Properties& own, const Context& inner,
                      const Box& ownBox);
    bool clipsAll(const Properties& own) const;
    // A rectangle of the user space of `ctm` as a path art of the document.
    ArtHandle rectangleArt(double x, double y, double width, double height, const Affine& ctm);
    // Path arts of `subpaths` (in document units) under `style`: one path,
    // or a compound path of several.
    ArtHandle pathArts(std::vector<Subpath> subpaths, const harness::ArtStyle& style);
};

}  // namespace sorvel::svg
