#include "document/ArtMatrixMath.h"

namespace harness {

void concatTranslation(ArtMatrix& matrix, float x, float y) {
    matrix.tx += x;
    matrix.ty += y;
}

// Scaling after the matrix scales each output coordinate: the x row of the
// matrix (a, c, tx) by xScale, the y row (b, d, ty) by yScale.
void concatScaling(ArtMatrix& matrix, float xScale, float yScale) {
    matrix.a *= xScale;
    matrix.c *= xScale;
    matrix.tx *= xScale;
    matrix.b *= yScale;
    matrix.d *= yScale;
    matrix.ty *= yScale;
}

PathPoint pixelPointInDocument(const ArtMatrix& matrix, float column, float row) {
    const float px = column;
    const float py = -row;
    return {matrix.a * px + matrix.c * py + matrix.tx, matrix.b * px + matrix.d * py + matrix.ty};
}

}  // namespace harness
