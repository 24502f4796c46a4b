/*
 * Draws the picture that an image element refers to. The reference is resolved to bytes, from a
 * data: URI or from a file inside the scene's folder, and the bytes themselves decide whether they
 * are decoded as pixels or read as a nested SVG drawing. Both ways fit the picture into the
 * element's viewport, add that viewport to the caller's box and append at most one art to its
 * list. They charge what they use to the budgets in walk.spent(), which carry over from picture to
 * picture. A picture that cannot be read or exceeds a limit is skipped with a warning.
 */
#include "SvgImage.h"

#include "SvgCascade.h"
#include "SvgDrawing.h"
#include "SvgShapes.h"
#include "SvgUse.h"

#include "render/ImageDecoding.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace sorvel::svg {

namespace {

namespace fs = std::filesystem;

// The value of one hex digit in either case, or -1, which percentDecoded uses to recognise a
// broken escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX escapes decoded; a broken escape is kept as written.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // Both digits must exist and be valid before either is used. "a%20b" becomes "a b", while
        // "50%" and "%zz" pass through unchanged.
        if (text[k] == '%' && k + 2 < text.size() && hexValue(text[k + 1]) >= 0 &&
            hexValue(text[k + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[k + 1]) * 16 + hexValue(text[k + 2]));
            k += 2;
        } else {
            out += text[k];
        }
    }
    return out;
}

// Base64 with spaces anywhere and padding optional; nullopt at any other character.
std::optional<std::string> base64Decoded(const std::string& text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        int v = -1;
        if (c >= 'A' && c <= 'Z')
            v = c - 'A';
        else if (c >= 'a' && c <= 'z')
            v = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            v = c - '0' + 52;
        else if (c == '+' || c == '-')
            v = 62;
        else if (c == '/' || c == '_')
            v = 63;
        else if (c == '=' || std::isspace(static_cast<unsigned char>(c)))
            continue;
        else
            return std::nullopt;
        // Each character adds six bits and a byte leaves as soon as eight are waiting. "TQ" brings
        // in 19 and 16, so bits is 1232 and count 12; shifted right by 4 that is 77, the letter M.
        // The four bits left over are dropped, which is why padding is not needed. Older bits that
        // shift out of the top were already written.
        bits = (bits << 6) | static_cast<unsigned>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// The href (or xlink:href) of the element, href winning.
std::string hrefOf(const pugi::xml_node& node) {
    std::string target;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const char* colon = std::strchr(a.name(), ':');
        if (std::strcmp(colon ? colon + 1 : a.name(), "href") == 0) {
            target = a.value();
            // An unprefixed href ends the search, while a prefixed one is only kept until a better
            // one turns up, so the order of the attributes does not matter.
            if (!colon) break;
        }
    }
    return trimmed(target);
}

// A reference as a warning names it: short enough to read.
std::string named(const std::string& href) {
    // 57 characters and three dots make 60, so a shortened name is never longer than one shown
    // whole.
    return "'" + (href.size() > 60 ? href.substr(0, 57) + "..." : href) + "'";
}

// The bytes of a data: URI, or why there are none.
std::optional<std::string> dataBytes(const std::string& href, std::string& why) {
    const std::size_t comma = href.find(',');
    if (comma == std::string::npos) {
        why = "a data: URI without its comma";
        return std::nullopt;
    }
    // The caller has matched "data:", so the header starts at 5 and the comma cannot come before
    // it.
    std::string header = href.substr(5, comma - 5);
    for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string payload = href.substr(comma + 1);
    // Only the ending of the lowered header counts. The media type is not looked at, since
    // addImage judges the bytes.
    if (header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0) {
        // Percent escapes go first, because characters of the base64 alphabet may be escaped
        // themselves: "%2B" has to become "+" before it is decoded.
        std::optional<std::string> bytes = base64Decoded(percentDecoded(payload));
        if (!bytes) why = "broken base64 data";
        return bytes;
    }
    return percentDecoded(payload);
}

// The bytes of a file the scene names and where it is (`target`), or why
// they may not or cannot be read.
std::optional<std::string> fileBytes(const Walk& walk, const std::string& href, fs::path& target,
                                     std::string& why) {
    std::error_code error;
    if (walk.file.empty() || !fs::is_regular_file(walk.file, error)) {
        why = "the scene was read from no file, so no file beside it is read";
        return std::nullopt;
    }
    const fs::path folder = fs::canonical(fs::path(walk.file), error).parent_path();
    const fs::path relative = fs::path(percentDecoded(href));
    // An absolute path would replace the folder when the two are joined with /, so it is refused
    // before that. The error tested here is the one from resolving the scene's own path.
    if (error || relative.is_absolute() || relative.has_root_name()) {
        why = "only files inside the scene's folder are read";
        return std::nullopt;
    }
    // canonical resolves ".." and symbolic links and needs the file to exist, so the folder test
    // below compares real locations: a link that leads out of the folder is refused by where it
    // points.
    target = fs::canonical(folder / relative, error);
    if (error) {
        why = "no such file";
        return std::nullopt;
    }
    // Inside the folder: the folder's parts lead the target's.
    const auto mismatch = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
    if (mismatch.first != folder.end() || !fs::is_regular_file(target, error)) {
        why = "only files inside the scene's folder are read";
        return std::nullopt;
    }
    const auto size = fs::file_size(target, error);
    // Tested before reading, so that an oversized file is not loaded into memory first.
    if (error || size > kMaxImageFileBytes) {
        why = "more bytes than an image file may have (" + std::to_string(kMaxImageFileBytes) + ")";
        return std::nullopt;
    }
    std::ifstream in(target, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        why = "the file cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// Whether the reference starts with a scheme name, at least two characters before the first colon.
// "https:" counts, and a name with a space or slash before its colon is treated as a path.
bool hasScheme(const std::string& href) {
    const std::size_t colon = href.find(':');
    if (colon == std::string::npos || colon == 0) return false;
    for (std::size_t k = 0; k < colon; ++k) {
        const char c = href[k];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    // A drive letter is no scheme, and is refused as an absolute path.
    return colon > 1;
}

// Warns and leaves the picture out, while the rest of the scene is read on. The first text keeps
// the whole href and only the message shortens it, so long references with the same beginning stay
// distinct there.
void skip(Walk& walk, const pugi::xml_node& node, const std::string& href, const std::string& why) {
    walk.warn("image " + href, walk.where(node) + " image " + named(href) + " skipped: " + why);
}

// A picture of `width` × `height` placed in the image's viewport.
struct Placed {
    Box viewport;
    Affine fitted;  // the picture's box onto the viewport at (0, 0)
};

// The viewport: x, y and a size, the picture's own where it is auto; none
// where it has no area.
std::optional<Placed> placed(Walk& walk, const pugi::xml_node& node, const Context& inner,
                             double pictureWidth, double pictureHeight) {
    const Viewport& v = inner.viewport;
    const double x = length(walk, node, "x", v, Axis::x);
    const double y = length(walk, node, "y", v, Axis::y);
    // The fallback of -1 marks a size as auto, which 0 could not do, since a size of 0 means that
    // nothing is shown.
    double width = length(walk, node, "width", v, Axis::x, -1);
    double height = length(walk, node, "height", v, Axis::y, -1);
    // One given side sets the other through the picture's ratio: a 200 × 100 picture with only
    // width 50 gets height 50 / 2 = 25.
    const double ratio = pictureWidth / pictureHeight;
    if (width < 0 && height < 0) {
        width = pictureWidth, height = pictureHeight;
    } else if (width < 0) {
        width = height * ratio;
    } else if (height < 0) {
        height = width / ratio;
    }
    // Written as a negation so that NaN is refused along with zero.
    if (!(width > 0) || !(height > 0)) return std::nullopt;
    Placed out;
    out.viewport.add(x, y);
    out.viewport.add(x + width, y + height);
    // The mapping is made for a viewport at the origin and then moved by x and y, so fitted ends
    // in the element's user space.
    out.fitted = viewBoxMapping(walk, node, ViewBox{0, 0, pictureWidth, pictureHeight}, width, height)
                     .then(Affine{1, 0, 0, 1, x, y});
    return out;
}

// The part of the viewport that the picture covers, as fitted.
Box shown(const Placed& p, double pictureWidth, double pictureHeight) {
    // Uses only the scale and offset of fitted, which has neither turn nor skew. A 200 × 100
    // picture that fills a 100 × 100 viewport at scale 1, centred, runs from -50 to 150 and is cut
    // to 0 … 100.
    const Affine& f = p.fitted;
    Box out;
    out.add(std::fmax(p.viewport.left, f.e), std::fmax(p.viewport.top, f.f));
    out.add(std::fmin(p.viewport.right, f.e + f.a * pictureWidth),
            std::fmin(p.viewport.bottom, f.f + f.d * pictureHeight));
    return out;
}

bool invisible(const Properties& own) {
    const std::string visibility = trimmed(property(own, "visibility"));
    return visibility == "hidden" || visibility == "collapse";
}

// Decodes a pixel picture and adds it as an image art. It is decoded even when invisible, since
// its own size may be needed for the viewport, and the viewport counts towards the box either way.
void addRaster(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
               const std::string& href, const std::string& bytes, std::vector<ArtHandle>& out, Box& box) {
    Walk::Spent& spent = walk.spent();
    // The min keeps the unsigned subtraction from wrapping once the budget is used up; left is
    // then 0. The decoder gets the smaller of this and the limit for one picture.
    const std::size_t left = kMaxImagePixelsPerScene - std::min(kMaxImagePixelsPerScene, spent.imagePixels);
    harness::DecodedImage picture =
        harness::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                             static_cast<int64_t>(std::min(kMaxImagePixels, left)));
    if (!picture.error.empty()) return skip(walk, node, href, picture.error);
    spent.imagePixels += static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);

    const double width = picture.width, height = picture.height;
    const std::optional<Placed> place = placed(walk, node, inner, width, height);
    if (!place) return;
    box.add(place->viewport, {});
    if (invisible(own)) return;
    harness::ImageArt image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgba = std::move(picture.rgba);
    image.placement = place->fitted.then(inner.ctm);
    const std::string rendering = trimmed(property(own, "image-rendering"));
    // An empty or unknown value smooths; only these three keywords turn it off.
    image.smooth = !(rendering == "optimizeSpeed" || rendering == "crisp-edges" || rendering == "pixelated");
    ArtHandle art = nullptr;
    try {
        art = walk.document.addImage(std::move(image));
    } catch (const std::invalid_argument&) {
        return;  // a placement that flattens the picture shows nothing
    }
    // Sliced, the picture overflows its viewport and is cut to it.
    const Box cut = shown(*place, width, height);
    // Compared with the full fitted size, so a picture that lies wholly inside its viewport gets
    // no group or clip. The small tolerance keeps rounding alone from causing one.
    if (cut.width() < place->fitted.a * width * (1 - 1e-9) ||
        cut.height() < place->fitted.d * height * (1 - 1e-9)) {
        harness::GroupArt group;
        group.children.push_back(art);
        group.clip = rectangleArt(walk, cut.left, cut.top, cut.width(), cut.height(), inner.ctm);
        art = walk.document.addGroup(std::move(group));
    }
    out.push_back(art);
}

// How many drawings enclose this walk: 0 for the scene itself, 1 for a drawing shown in it. The
// caller adds 1 for the drawing it is about to open.
int drawingDepth(const Walk& walk) {
    int depth = 0;
    for (const Walk* w = walk.outer; w; w = w->outer) ++depth;
    return depth;
}

// Reads an SVG picture as a drawing of its own and adds its arts as one clipped group. The limits
// are checked before anything is parsed, and a SceneError from the drawing costs only this
// picture, not the scene.
void addDrawing(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
                const std::string& href, const std::string& bytes, const fs::path& target,
                std::vector<ArtHandle>& out, Box& box) {
    Walk::Spent& spent = walk.spent();
    // Failed drawings get their spending back, so the ordinary budgets would not stop a scene full
    // of them. These separate totals do.
    if (spent.elementsWasted >= kMaxElements || spent.anchorsWasted >= kMaxAnchorsPerScene ||
        spent.imagePixelsWasted >= kMaxImagePixelsPerScene) {
        return skip(walk, node, href, "SVG pictures before it failed past the reader's limits");
    }
    if (drawingDepth(walk) + 1 > kMaxDrawingDepth) {
        return skip(walk, node, href,
                    "SVG pictures nested deeper than " + std::to_string(kMaxDrawingDepth) +
                        " levels, more than the reader follows");
    }
    if (bytes.size() > kMaxDrawingBytesPerScene - std::min(kMaxDrawingBytesPerScene, spent.drawingBytes)) {
        return skip(walk, node, href,
                    "SVG pictures of more than " + std::to_string(kMaxDrawingBytesPerScene) +
                        " bytes in all, more than a scene may show");
    }
    // Charged before the snapshot below, so the bytes of this drawing stay counted even if it
    // fails.
    spent.drawingBytes += bytes.size();
    // What the drawing spent before it failed is given back, so that the
    // scene is read on; failed drawings waste a limit's worth at most.
    const Walk::Spent before = spent;
    try {
        // A drawing from a data: URI has no target and goes by the name of the enclosing file.
        DrawingPicture drawing(walk, target.empty() ? walk.file : target.string(), bytes);
        const std::optional<Placed> place = placed(walk, node, inner, drawing.width(), drawing.height());
        if (!place) return;
        box.add(place->viewport, {});
        // Tested after the viewport joined the box, so a hidden picture still takes up its space
        // but is not drawn, and its warnings are not passed on.
        if (inner.hidden || invisible(own)) return;
        std::vector<ArtHandle> arts = drawing.draw(place->fitted.then(inner.ctm), inner.depth);
        for (const std::string& w : drawing.warnings()) {
            walk.warn("image " + href + ": " + w, walk.where(node) + " image " + named(href) + ": " + w);
        }
        if (arts.empty()) return;
        const Box cut = shown(*place, drawing.width(), drawing.height());
        harness::GroupArt group;
        group.children = std::move(arts);
        // Unlike a pixel picture, a drawing is always clipped, as its content may reach outside
        // its own width and height.
        group.clip = rectangleArt(walk, cut.left, cut.top, cut.width(), cut.height(), inner.ctm);
        out.push_back(walk.document.addGroup(std::move(group)));
    } catch (const SceneError& e) {
        // The failed totals must be copied before spent is reset, because the differences from the
        // snapshot are what this drawing wasted.
        const Walk::Spent failed = spent;
        spent = before;
        spent.elementsWasted += failed.elements - before.elements;
        spent.anchorsWasted += failed.anchors - before.anchors;
        spent.imagePixelsWasted += failed.imagePixels - before.imagePixels;
        std::string why = e.what();
        const std::string file = (target.empty() ? walk.file : target.string()) + ": ";
        // The error text may begin with the file name; it is removed because the warning already
        // names the picture.
        if (why.compare(0, file.size(), file) == 0) why.erase(0, file.size());
        skip(walk, node, href, why);
    }
}

}  // namespace

// Finds the bytes and hands them on. data: is tested before hasScheme, which would accept it as a
// scheme and refuse it. target is set only for files, and an empty one tells addDrawing that the
// bytes came from a URI.
void addImage(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
              std::vector<ArtHandle>& out, Box& box) {
    const std::string href = hrefOf(node);
    if (href.empty()) return;
    std::string why;
    std::optional<std::string> bytes;
    fs::path target;
    if (href.size() >= 5 && equalsLower(href.substr(0, 5), "data:")) {
        bytes = dataBytes(href, why);
    } else if (hasScheme(href)) {
        why = "only data: URIs and files beside the scene are read, nothing from a network";
    } else if (walk.outer) {
        // As in a browser, a drawing shown as a picture loads nothing more:
        // a drawing that shows itself is drawn once.
        why = "a drawing shown as a picture reads no files, only data: URIs";
    } else {
        bytes = fileBytes(walk, href, target, why);
    }
    if (!bytes) return skip(walk, node, href, why);
    // Decided from the content, so a wrong file extension or media type does no harm.
    if (isDrawing(*bytes)) return addDrawing(walk, node, own, inner, href, *bytes, target, out, box);
    addRaster(walk, node, own, inner, href, *bytes, out, box);
}

}  // namespace sorvel::svg
