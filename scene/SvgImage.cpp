#include "SvgImage.h"

#include "SvgCascade.h"
#include "SvgShapes.h"
#include "SvgUse.h"

#include "render/ImageDecoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace sorvel::svg {

namespace {

namespace fs = std::filesystem;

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
            if (!colon) break;
        }
    }
    return trimmed(target);
}

// A reference as a warning names it: short enough to read.
std::string named(const std::string& href) {
    return "'" + (href.size() > 60 ? href.substr(0, 57) + "..." : href) + "'";
}

// The bytes of a data: URI, or why there are none.
std::optional<std::string> dataBytes(const std::string& href, std::string& why) {
    const std::size_t comma = href.find(',');
    if (comma == std::string::npos) {
        why = "a data: URI without its comma";
        return std::nullopt;
    }
    std::string header = href.substr(5, comma - 5);
    for (char& c : header) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string payload = href.substr(comma + 1);
    if (header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0) {
        std::optional<std::string> bytes = base64Decoded(percentDecoded(payload));
        if (!bytes) why = "broken base64 data";
        return bytes;
    }
    return percentDecoded(payload);
}

// The bytes of a file the scene names, or why they may not or cannot be read.
std::optional<std::string> fileBytes(const Walk& walk, const std::string& href, std::string& why) {
    std::error_code error;
    if (walk.file.empty() || !fs::is_regular_file(walk.file, error)) {
        why = "the scene was read from no file, so no file beside it is read";
        return std::nullopt;
    }
    const fs::path folder = fs::canonical(fs::path(walk.file), error).parent_path();
    const fs::path relative = fs::path(percentDecoded(href));
    if (error || relative.is_absolute() || relative.has_root_name()) {
        why = "only files inside the scene's folder are read";
        return std::nullopt;
    }
    const fs::path target = fs::canonical(folder / relative, error);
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

void skip(Walk& walk, const pugi::xml_node& node, const std::string& href, const std::string& why) {
    walk.warn("image " + href, walk.where(node) + " image " + named(href) + " skipped: " + why);
}

}  // namespace

void addImage(Walk& walk, const pugi::xml_node& node, const Properties& own, const Context& inner,
              std::vector<ArtHandle>& out, Box& box) {
    const std::string href = hrefOf(node);
    if (href.empty()) return;
    std::string why;
    std::optional<std::string> bytes;
    if (href.size() >= 5 && equalsLower(href.substr(0, 5), "data:")) {
        bytes = dataBytes(href, why);
    } else if (hasScheme(href)) {
        why = "only data: URIs and files beside the scene are read, nothing from a network";
    } else {
        bytes = fileBytes(walk, href, why);
    }
    if (!bytes) return skip(walk, node, href, why);
    if (bytes->compare(0, 5, "<?xml") == 0 || bytes->compare(0, 4, "<svg") == 0) {
        return skip(walk, node, href, "an SVG drawing as a picture is not drawn");
    }
    const std::size_t left = kMaxImagePixelsPerScene - std::min(kMaxImagePixelsPerScene, walk.imagePixels);
    harness::DecodedImage picture =
        harness::decodeImage(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                             static_cast<int64_t>(std::min(kMaxImagePixels, left)));
    if (!picture.error.empty()) return skip(walk, node, href, picture.error);
    walk.imagePixels += static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);

    // The viewport: x, y and a size, the picture's own where it is auto.
    const Viewport& v = inner.viewport;
    const double x = length(walk, node, "x", v, Axis::x);
    const double y = length(walk, node, "y", v, Axis::y);
    double width = length(walk, node, "width", v, Axis::x, -1);
    double height = length(walk, node, "height", v, Axis::y, -1);
    const double ratio = static_cast<double>(picture.width) / picture.height;
    if (width < 0 && height < 0) {
        width = picture.width, height = picture.height;
    } else if (width < 0) {
        width = height * ratio;
    } else if (height < 0) {
        height = width / ratio;
    }
    if (!(width > 0) || !(height > 0)) return;
    box.add(x, y);
    box.add(x + width, y + height);
    const std::string visibility = trimmed(property(own, "visibility"));
    if (visibility == "hidden" || visibility == "collapse") return;

    const ViewBox pictureBox{0, 0, static_cast<double>(picture.width), static_cast<double>(picture.height)};
    const Affine fitted = viewBoxMapping(walk, node, pictureBox, width, height);
    harness::ImageArt image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgba = std::move(picture.rgba);
    image.placement = fitted.then(Affine{1, 0, 0, 1, x, y}).then(inner.ctm);
    const std::string rendering = trimmed(property(own, "image-rendering"));
    image.smooth = !(rendering == "optimizeSpeed" || rendering == "crisp-edges" || rendering == "pixelated");
    ArtHandle art = nullptr;
    try {
        art = walk.document.addImage(std::move(image));
    } catch (const std::invalid_argument&) {
        return;  // a placement that flattens the picture shows nothing
    }
    // Sliced, the picture overflows its viewport and is cut to it.
    const double shownWidth = fitted.a * pictureBox.width, shownHeight = fitted.d * pictureBox.height;
    if (shownWidth > width * (1 + 1e-9) || shownHeight > height * (1 + 1e-9)) {
        harness::GroupArt group;
        group.children.push_back(art);
        group.clip = rectangleArt(walk, x, y, width, height, inner.ctm);
        art = walk.document.addGroup(std::move(group));
    }
    out.push_back(art);
}

}  // namespace sorvel::svg
