#include "document/ArtBounds.h"

#include "render/PathOutline.h"

#include <algorithm>
#include <cmath>

namespace harness {

namespace {

// Outlines are measured at the scale strokes are cut at (render/PathOutline.h).
constexpr double kBoundsScale = kStrokeChordScale;

struct Box {
    bool any = false;
    PathBox box{};

    void unite(const PathBox& more) {
        if (!any) {
            box = more;
            any = true;
            return;
        }
        box.left = std::min(box.left, more.left);
        box.bottom = std::min(box.bottom, more.bottom);
        box.right = std::max(box.right, more.right);
        box.top = std::max(box.top, more.top);
    }
    void take(double x, double y) { unite(PathBox{x, y, x, y}); }
    // Nothing is left when the two do not overlap.
    void cut(const Box& other) {
        if (!any) return;
        if (!other.any) {
            any = false;
            return;
        }
        box.left = std::max(box.left, other.box.left);
        box.bottom = std::max(box.bottom, other.box.bottom);
        box.right = std::min(box.right, other.box.right);
        box.top = std::min(box.top, other.box.top);
        any = box.left <= box.right && box.bottom <= box.top;
    }
};

double reachOf(const StrokeStyle& style) {
    double reach = 1.0;
    if (style.join == LineJoin::miter && style.miterLimit > reach) reach = style.miterLimit;
    if (style.cap == LineCap::square) reach = std::max(reach, 1.4142135623730951);
    if (style.pen) {
        // A stretched pen reaches as far as its longest axis: the map's
        // largest singular value.
        const auto [a, b, c, d] = *style.pen;
        const double sum = a * a + b * b + c * c + d * d;
        const double det = a * d - b * c;
        reach *= std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
    }
    return reach * style.width * 0.5;
}

void takeStrokeOutline(const std::vector<const PathArt*>& paths, const StrokeStyle& stroke, Box& box) {
    std::vector<Polyline> centre;
    const PixelMapping mapping{0, 0, kBoundsScale, false};
    for (const PathArt* path : paths) appendPath(centre, *path, mapping);
    agg::path_storage outline;
    strokeOutline(centre, stroke, kBoundsScale, outline);
    for (unsigned k = 0; k < outline.total_vertices(); ++k) {
        double x = 0;
        double y = 0;
        if (agg::is_vertex(outline.vertex(k, &x, &y)) && std::isfinite(x) && std::isfinite(y))
            box.take(x / kBoundsScale, -y / kBoundsScale);
    }
}

Box shapeBox(const std::vector<const PathArt*>& paths, const ArtStyle& style, BoxReach reach) {
    Box box;
    for (const PathArt* path : paths) {
        PathBox one{};
        if (tightPathBox(path->segments, path->closed, one)) box.unite(one);
    }
    if (!box.any || !strokes(style)) return box;
    if (reach == BoxReach::visible) {
        takeStrokeOutline(paths, style.strokeStyle, box);
    } else {
        const double widen = reachOf(style.strokeStyle);
        box.box.left -= widen;
        box.box.bottom -= widen;
        box.box.right += widen;
        box.box.top += widen;
    }
    return box;
}

// A clip's area: the geometry of its paths, each group's cut to its own clip.
Box clipBoxOf(const Document& document, ArtHandle art) {
    std::vector<const PathArt*> paths;
    const ArtStyle* style = nullptr;
    if (shapeOf(document, art, paths, style)) return shapeBox(paths, ArtStyle{}, BoxReach::visible);
    Box box;
    const GroupArt* group = document.groupArt(art);
    if (!group) return box;
    for (ArtHandle child : group->children) {
        const Box one = clipBoxOf(document, child);
        if (one.any) box.unite(one.box);
    }
    if (group->clip) box.cut(clipBoxOf(document, group->clip));
    return box;
}

Box boxOf(const Document& document, ArtHandle art, BoxReach reach) {
    std::vector<const PathArt*> paths;
    const ArtStyle* style = nullptr;
    if (shapeOf(document, art, paths, style)) return shapeBox(paths, *style, reach);
    Box box;
    if (const ImageArt* image = document.imageArt(art)) {
        for (double x : {0.0, double(image->width)}) {
            for (double y : {0.0, double(image->height)}) {
                const Affine& m = image->placement;
                box.take(m.a * x + m.c * y + m.e, m.b * x + m.d * y + m.f);
            }
        }
        return box;
    }
    const GroupArt* group = document.groupArt(art);
    if (!group) return box;
    if (group->filter) {
        // A filter may draw anywhere in its region (a flood, a shadow), and nowhere else.
        const DocumentBox& region = group->filter->region;
        if (region.left < region.right && region.bottom < region.top)
            box.unite(PathBox{region.left, region.bottom, region.right, region.top});
    } else {
        for (ArtHandle child : group->children) {
            const Box one = boxOf(document, child, reach);
            if (one.any) box.unite(one.box);
        }
    }
    if (group->clip) box.cut(clipBoxOf(document, group->clip));
    if (group->mask) box.cut(boxOf(document, group->mask, reach));
    return box;
}

}  // namespace

bool artBox(const Document& document, ArtHandle art, BoxReach reach, PathBox& box) {
    const Box found = boxOf(document, art, reach);
    if (found.any) box = found.box;
    return found.any;
}

bool clipBox(const Document& document, ArtHandle art, PathBox& box) {
    const Box found = clipBoxOf(document, art);
    if (found.any) box = found.box;
    return found.any;
}

const ArtStyle& styleOfPath(const Document& document, ArtHandle handle, const PathArt& path) {
    const CompoundPathArt* compound = document.compoundPathArt(document.containerOf(handle));
    return compound ? compound->style : path.style;
}

bool shapeOf(const Document& document, ArtHandle art, std::vector<const PathArt*>& paths,
             const ArtStyle*& style) {
    paths.clear();
    if (const PathArt* path = document.pathArt(art)) {
        paths.push_back(path);
        style = &styleOfPath(document, art, *path);
        return true;
    }
    const CompoundPathArt* compound = document.compoundPathArt(art);
    if (!compound) return false;
    for (ArtHandle member : compound->paths) {
        if (const PathArt* path = document.pathArt(member)) paths.push_back(path);
    }
    style = &compound->style;
    return true;
}

GridBounds gridBoundsOf(const PathBox& box) {
    return GridBounds{static_cast<float>(box.left), static_cast<float>(box.top),
                      static_cast<float>(box.right), static_cast<float>(box.bottom)};
}

}  // namespace harness
