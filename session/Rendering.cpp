/*
 * Turns a scene's artwork into one picture by rasterizing it over white and over black and working
 * out from the difference how much background each pixel lets through. The pixel frame is settled
 * first: from the canvas, else from the artwork's bounds, else as a single pixel. Both renderings
 * share that frame, so their bytes match index by index. Each pixel is then unmixed to straight
 * colour and alpha, laid over the requested background and written out as bytes.
 */
#include "Rendering.h"

#include "render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sorvel {

namespace {

// One pixel of the two renderings made straight colour and alpha: a plane
// over white less the same over black is what the background shows through.
void unmix(const std::vector<std::vector<uint8_t>>& overWhite,
           const std::vector<std::vector<uint8_t>>& overBlack, std::size_t at, double rgb[3], double& alpha) {
    int shows = 0;
    // The plane that differs most decides the alpha for all three. Half-covering red might give
    // 255, 128, 128 over white and 128, 0, 0 over black: the differences are 127, 128, 128, so
    // alpha is 127/255.
    for (int p = 0; p < 3; ++p) shows = std::max(shows, overWhite[p][at] - overBlack[p][at]);
    alpha = (255.0 - std::clamp(shows, 0, 255)) / 255.0;
    for (int p = 0; p < 3; ++p) {
        // Black adds nothing of its own, so the plane over black is colour times alpha, and
        // dividing by alpha gives the colour back. Rounded bytes can push it past 1 (128/127 for
        // that red), hence the cap; at alpha 0 there is no colour to recover.
        rgb[p] = alpha > 0 ? std::min(1.0, overBlack[p][at] / 255.0 / alpha) : 0.0;
    }
}

// Clamping comes before rounding so that the cast cannot wrap; 0.5 gives 128.
uint8_t byteOf(double unit) { return static_cast<uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0)); }

}  // namespace

Rendering renderScene(const harness::Document& document, const Scene& scene, const RenderRequest& request) {
    Rendering rendering;
    const std::vector<ArtHandle>& arts = scene.artwork;
    rendering.paintsNothing = arts.empty();
    harness::PixelFrame frame;
    if (scene.canvas) {
        const GridBounds& canvas = *scene.canvas;
        rendering.onCanvas = true;
        // In single precision, as the art pipeline passes it: the two pictures overlay.
        rendering.resolution = static_cast<float>(resolutionFor(
            request.size, double{canvas.right} - canvas.left, double{canvas.top} - canvas.bottom));
        frame = canvasFrame(canvas, 1.0, rendering.resolution, request.maxPixels);
    } else if (!arts.empty()) {
        const GridBounds bounds = boundsOf(document, arts);
        // The first guess from the bounds may round up to a pixel too many, so it is lowered until
        // the frame fits the width and height asked for. A resolution given outright comes back
        // unchanged.
        rendering.resolution = fittingResolution(
            bounds, request.size,
            static_cast<float>(resolutionFor(request.size, double{bounds.right} - bounds.left,
                                             double{bounds.top} - bounds.bottom)));
        // 72 dots per inch is one pixel per point, hence the factor.
        if (harness::pixelFrameOf(bounds, static_cast<float>(rendering.resolution) * 72.0f, frame) != 0) {
            throw Refusal("the artwork's bounds at " + countText(rendering.resolution) +
                          " pixels per point are no picture the host can render");
        }
        refuseCanvasSize(frame.width, frame.height, request.maxPixels);
    } else {
        frame.width = frame.height = 1;
    }

    const std::size_t pixels = static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
    std::vector<std::vector<uint8_t>> overWhite, overBlack;
    if (!arts.empty()) {
        const harness::RenderBudget budget{};
        if (harness::renderArts(document, arts, frame, 3, 255, budget, overWhite) != 0 ||
            harness::renderArts(document, arts, frame, 3, 0, budget, overBlack) != 0) {
            throw Refusal("the artwork needs more memory for its layers than the host gives a rendering");
        }
    }

    const std::optional<Colour>& background = request.background;
    // Over a background of full alpha every pixel's shown alpha comes to 1, so the fourth channel
    // is left out.
    const bool opaque = background && background->alpha >= 1.0;
    rendering.frame = frame;
    harness::Picture& picture = rendering.picture;
    picture.width = frame.width;
    picture.height = frame.height;
    picture.channels = opaque ? 3 : 4;
    picture.bytes.assign(pixels * static_cast<std::size_t>(picture.channels), 0);
    const double under[3] = {background ? background->rgb.red / 255.0 : 0.0,
                             background ? background->rgb.green / 255.0 : 0.0,
                             background ? background->rgb.blue / 255.0 : 0.0};
    const double underAlpha = background ? background->alpha : 0.0;
    for (std::size_t at = 0; at < pixels; ++at) {
        double rgb[3] = {0, 0, 0}, alpha = 0;
        if (!arts.empty()) unmix(overWhite, overBlack, at, rgb, alpha);
        // The artwork over the background, straight colour again.
        const double shown = alpha + underAlpha * (1.0 - alpha);
        uint8_t* out = &picture.bytes[at * static_cast<std::size_t>(picture.channels)];
        for (int p = 0; p < 3; ++p) {
            // Colours are weighted by their alphas before they are added, then divided by the
            // combined alpha. Red at alpha 0.5 over black at alpha 0.5 has shown 0.75 and mixed
            // red 0.5, so red is written as 0.667, byte 170.
            const double mixed = rgb[p] * alpha + under[p] * underAlpha * (1.0 - alpha);
            out[p] = byteOf(shown > 0 ? mixed / shown : 0.0);
        }
        if (!opaque) out[3] = byteOf(shown);
    }
    return rendering;
}

}  // namespace sorvel
