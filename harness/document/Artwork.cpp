#include "document/Artwork.h"

namespace harness {

Affine Affine::then(const Affine& o) const {
    return Affine{o.a * a + o.c * b, o.b * a + o.d * b,       o.a * c + o.c * d,
                  o.b * c + o.d * d, o.a * e + o.c * f + o.e, o.b * e + o.d * f + o.f};
}

PathPoint Affine::apply(PathPoint p) const {
    const double x = p.x;
    const double y = p.y;
    return PathPoint{static_cast<float>(a * x + c * y + e), static_cast<float>(b * x + d * y + f)};
}

}  // namespace harness
