// A scene put into the harness's document and handed to one of the suite's
// two pipelines, the way a client plug-in calls them: the paths made as
// arts, PathProfiles or SorvelParams filled from the scene, the call made
// and its raster art written as a PNG file.
#pragma once

#include "Scene.h"

#include "Host.h"
#include "client/SorvelClient.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sorvel {

// A scene the tool will not hand to the module: the message says why and,
// for a raster too large, how to raise the limit.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The default limit on a raster's pixels (both pipelines); --max-pixels raises it.
constexpr double kDefaultMaxPixels = 40e6;

struct CallOutcome {
    ResultCode code = 0;
    ArtHandle raster = nullptr;
    int32_t width = 0, height = 0, planes = 0;
    double seconds = 0;
    bool cancelled = false;  // the user asked to stop and the module stopped early
};

// The module's side of one run: the host, the module started, the suite held.
class Session {
public:
    explicit Session(const std::string& modulePath);
    harness::Host& host() { return host_; }
    harness::SorvelClient& client() { return client_; }

    // The scene, read into this session's document (host().document()),
    // through the path pipeline with its profiles. Throws Refusal before
    // calling the module for a path of more segments than its 16-bit count
    // holds, or a raster over maxPixels.
    CallOutcome diffusePaths(const Scene& scene, double maxPixels);
    // The scene's artwork through the art pipeline with `art`'s default set
    // and overrides.
    CallOutcome diffuseArt(const Scene& scene, const ArtSettings& art, double maxPixels);

private:
    harness::Host host_;
    harness::SorvelClient client_;

    // The scene's paths, each checked to fit the path suite's 16-bit count.
    std::vector<ArtHandle> pathsOf(const Scene& scene) const;
    CallOutcome finish(CallOutcome outcome);
};

// The parameters of the art pipeline: the default set, then the overrides.
SorvelParams artParams(const SorvelSuite& suite, const ArtSettings& art);

// A result code as its four characters, and what it means ("'CANT': ...").
std::string describeCode(ResultCode code);

}  // namespace sorvel
