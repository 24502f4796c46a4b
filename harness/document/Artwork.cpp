#include "document/Artwork.h"

namespace harness {

Affine Affine::then(const Affine& o) const {
    return Affine{o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
                  o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}

Affine Affine::inverted() const {
    const double det = a * d - b * c;
    return Affine{d / det, -b / det, -c / det, a / det, (c * f - d * e) / det, (b * e - a * f) / det};
}

PathPoint Affine::apply(PathPoint p) const {
    const double x = p.x;
    const double y = p.y;
    return PathPoint{static_cast<float>(a * x + c * y + e), static_cast<float>(b * x + d * y + f)};
}

}  // namespace harness
