// What one call asks of the module: the command line's settings over the
// scene's own, each checked under the name the person gave it (the option,
// or the scene key). The command line and the page build their requests
// here, so that both refuse the same things with the same words.
#pragma once

#include "Rendering.h"
#include "Session.h"
#include "Scene.h"
#include "Settings.h"

namespace sorvel {

// Throw Refusal naming the option or scene key, the value and the range;
// SceneError for a scene's flag name that names no flag.
PathRequest pathRequest(const CommandLineSettings& settings, const Scene& scene);
ArtRequest artRequest(const CommandLineSettings& settings, const Scene& scene);
RenderRequest renderRequest(const CommandLineSettings& settings, const Scene& scene);

}  // namespace sorvel
