// The host's own picture of a scene's artwork, without the module: what the
// art pipeline will see, on the scene's canvas, with alpha where the artwork
// leaves the canvas bare, or over a background colour.
#pragma once

#include "Colour.h"
#include "Scene.h"
#include "Session.h"
#include "Settings.h"

#include "render/PngExport.h"

#include <optional>

namespace sorvel {

struct RenderRequest {
    PictureSize size;                  // resolution 1 when nothing is given
    std::optional<Colour> background;  // none: transparent
    double maxPixels = kDefaultMaxPixels;
};

struct Rendering {
    harness::Picture picture;    // RGB with alpha, or RGB over an opaque background
    harness::PixelFrame frame;   // where the picture lies in the document
    double resolution = 1;       // pixels per point
    bool onCanvas = false;       // the scene's canvas, else the artwork's bounds
    bool paintsNothing = false;  // no art of the scene paints: the picture is the background alone
};

// The scene's artwork (in `document`) rendered by the host's rasterizer over
// white and over black, as the art pipeline has it rendered, and the two made
// one picture with alpha: on the scene's canvas when it has one, else over
// the artwork's bounds on whole pixels. A scene with no artwork that paints
// gives a transparent picture (the canvas's, or one pixel). Throws Refusal
// for a picture of too many pixels or layers past the host's limits.
Rendering renderScene(const harness::Document& document, const Scene& scene, const RenderRequest& request);

}  // namespace sorvel
