/*
 * Builds the path, art and render requests from the command line's text and the scene's stored
 * settings, checking numbers against their ranges on the way. Where an option and a scene value
 * set the same number, the option wins and only it is checked. The shared helpers take the scene
 * value together with its key, because path requests read the scene's top-level settings and art
 * requests those under "art". Optional settings that neither source gives stay unset, and the
 * session then falls back on the scene or the suite's defaults. The first bad value ends the build
 * with an exception, so no partly filled request is returned.
 */
#include "Requests.h"

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace sorvel {

namespace {

// Section - Checked settings
// ==========================

// An option's value when given, else the scene's, each checked under its own name.
double numberSetting(const std::optional<std::string>& option, const char* optionName, double sceneValue,
                     const std::string& sceneKey, double low, double high, bool lowOpen, const char* what) {
    if (option) return checkedNumber(optionName, *option, low, high, lowOpen, what);
    return checkedNumber("the scene's " + sceneKey, sceneValue, low, high, lowOpen, what);
}

// Returns nullopt when neither source has a value, which leaves the default set's own number in
// place. The casts to 16 bits rely on callers passing a low and high that fit int16_t.
std::optional<int16_t> integerSetting(const std::optional<std::string>& option, const char* optionName,
                                      std::optional<int16_t> sceneValue, const std::string& sceneKey,
                                      int64_t low, int64_t high, const char* what) {
    if (option) return static_cast<int16_t>(checkedInteger(optionName, *option, low, high, what));
    if (!sceneValue) return std::nullopt;
    // The scene's number is turned back into text so that it passes through the same check as an
    // option's.
    return static_cast<int16_t>(
        checkedInteger("the scene's " + sceneKey, std::to_string(*sceneValue), low, high, what));
}

std::optional<int16_t> iterationsSetting(const CommandLineSettings& s, std::optional<int16_t> scene,
                                         const std::string& key) {
    return integerSetting(s.iterations, "--iterations", scene, key, 1, Limits::kLargestIterations,
                          "a number of sweeps per level");
}

std::optional<int16_t> depthSetting(const CommandLineSettings& s, std::optional<int16_t> scene,
                                    const std::string& key) {
    // An explicit -1 differs from no value: it overrides the default set's depth, while an unset
    // one leaves that depth alone.
    return integerSetting(s.maxDepth, "--max-depth", scene, key, -1, Limits::kDeepestLevels,
                          "a number of coarser levels (-1: no limit, 0: none)");
}

PictureSize pictureSize(const CommandLineSettings& s, std::optional<double> sceneResolution,
                        const std::string& sceneKey) {
    // This comes before any number is read, so the clash is reported even when the values are bad
    // too. Width and height may be given together.
    if (s.resolution && (s.width || s.height)) {
        throw Refusal("--resolution and --width/--height both set the size; give one of them");
    }
    PictureSize size;
    const char* perPoint = "a number of pixels per point";
    if (s.width) {
        size.width = checkedInteger("--width", *s.width, 2, Limits::kLargestSide, "a number of pixels");
    }
    if (s.height) {
        size.height = checkedInteger("--height", *s.height, 2, Limits::kLargestSide, "a number of pixels");
    }
    if (s.resolution) {
        size.resolution =
            checkedNumber("--resolution", *s.resolution, 0, Limits::kLargestResolution, true, perPoint);
    } else if (!size.width && !size.height && sceneResolution) {
        // The scene's resolution counts only when no size option is given. resolutionFor returns a
        // resolution before it looks at the sides, so keeping the scene's beside --width 800 would
        // make the width have no effect.
        size.resolution = checkedNumber("the scene's " + sceneKey, *sceneResolution, 0,
                                        Limits::kLargestResolution, true, perPoint);
    }
    return size;
}

// The scene's own list of flag names; a name no flag has is the scene's fault.
uint16_t sceneFlags(const Scene& scene, const std::vector<std::string>& names) {
    uint16_t bits = 0;
    for (std::size_t k = 0; k < names.size(); ++k) {
        // Names are looked up as they stand, with no signs or trimming, so "+padBounds" is unknown
        // here though --flags accepts it.
        const std::optional<uint16_t> bit = flagNamed(names[k]);
        if (!bit) {
            throw SceneError(scene.file + ": art.flags[" + std::to_string(k) + "]: unknown flag '" +
                             names[k] + "'; expected one of " + flagNames() +
                             " (without kSorvel too, in any letter case)");
        }
        bits |= *bit;
    }
    return bits;
}

// Drops every space and tab, inside the text as well as around it: " No ne" becomes "none".
std::string trimmedLower(const std::string& text) {
    std::string lower;
    for (char c : text) {
        if (c != ' ' && c != '\t') lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower;
}

double maxPixels(const CommandLineSettings& s) {
    if (!s.maxPixels) return kDefaultMaxPixels;
    return checkedNumber("--max-pixels", *s.maxPixels, 1, Limits::kLargestMaxPixels, false,
                         "a number of pixels");
}

}  // namespace

PathRequest pathRequest(const CommandLineSettings& s, const Scene& scene) {
    // The path pipeline reads no flags, but a scene that names one no flag has is wrong whatever runs.
    if (scene.art.flags) sceneFlags(scene, *scene.art.flags);
    PathRequest request;
    // The scene's resolution belongs to its art settings, so it is not passed here; with no size
    // option and no canvas in use, the paths run at scale 1. The empty key is not read, as it
    // serves only a scene resolution.
    request.size = pictureSize(s, std::nullopt, "");
    if (s.falloff) {
        const std::string text = *s.falloff;
        const std::size_t comma = text.find(',');
        const char* what = "a falloff distance in points";
        // Without a comma, find gives npos and substr takes the whole text.
        request.falloffA = static_cast<float>(
            checkedNumber("--falloff", text.substr(0, comma), 0, Limits::kLargestDistance, false, what));
        // "12" sets both distances to 12 and "12,8" sets 12 and 8. Only the first comma splits, so
        // the rest of the text goes to the check as one number. The copy needs falloffA to be set
        // already.
        request.falloffB = comma == std::string::npos
                               ? *request.falloffA
                               : static_cast<float>(checkedNumber("--falloff", text.substr(comma + 1), 0,
                                                                  Limits::kLargestDistance, false, what));
    }
    if (s.value) {
        // The session lays a value below 1 out as one entry per anchor, since the path pipeline
        // takes only constants of 1.0 or more.
        request.value = static_cast<float>(
            checkedNumber("--value", *s.value, 0, 1, false, "the value laid along the paths"));
    }
    // Left unset when the option is absent; diffusePaths then uses the scene's own setting.
    request.spread = s.spread;
    request.iterations = iterationsSetting(s, scene.iterations, "iterations");
    request.maxDepth = depthSetting(s, scene.maxDepth, "maxDepth");
    request.maxPixels = maxPixels(s);
    return request;
}

ArtRequest artRequest(const CommandLineSettings& s, const Scene& scene) {
    const ArtSettings& art = scene.art;
    ArtRequest request;
    request.preset = s.preset ? *s.preset : art.preset;
    request.distance =
        static_cast<float>(numberSetting(s.distance, "--distance", art.distance, "art.distance", 0,
                                         Limits::kLargestDistance, true, "a falloff distance in points"));
    request.feather =
        static_cast<float>(numberSetting(s.feather, "--feather", art.feather, "art.feather", 0,
                                         Limits::kLargestFeather, false, "a fraction of the 8-bit range"));
    request.size = pictureSize(s, art.resolution, "art.resolution");
    if (s.flags) {
        try {
            // parseFlagEdit does not know where its list came from, so its error is caught and
            // thrown again as a Refusal that names the option.
            request.flags = parseFlagEdit(*s.flags);
        } catch (const FlagError& e) {
            throw Refusal(std::string("--flags: ") + e.what());
        }
    } else if (art.flags) {
        // A scene's list can only replace. An empty one gives 0 and clears the preset's flags,
        // while a missing one leaves the edit empty and the preset's flags as they are.
        request.flags.replacement = sceneFlags(scene, *art.flags);
    }
    request.iterations = iterationsSetting(s, art.iterations, "art.iterations");
    request.maxDepth = depthSetting(s, art.maxDepth, "art.maxDepth");
    request.maxPixels = maxPixels(s);
    return request;
}

RenderRequest renderRequest(const CommandLineSettings& s, const Scene& scene) {
    RenderRequest request;
    // Takes the same scene resolution as artRequest, so with no size option the picture and the
    // art call start from the same pixels per point.
    request.size = pictureSize(s, scene.art.resolution, "art.resolution");
    if (s.background) {
        request.background = parseColourWithAlpha(*s.background);
        // No colour is an error unless the text says "none", which leaves the background unset and
        // the picture with its alpha.
        if (!request.background && trimmedLower(*s.background) != "none") {
            throw Refusal("--background " + *s.background +
                          ": expected a colour as SVG writes one (a name, #rrggbb, rgb(), hsl(), "
                          "transparent or none)");
        }
    }
    request.maxPixels = maxPixels(s);
    return request;
}

}  // namespace sorvel
