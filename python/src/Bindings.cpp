// sorvel._sorvel: the package's calls for Python. Arguments arrive as plain
// values (the settings as the command line's texts), pixels leave as numpy
// arrays; the GIL is released while the module runs; the session's errors
// become the exceptions of sorvel.errors.
#include "Calls.h"

#include "Scene.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <utility>

#ifndef SORVEL_VERSION
#error "SORVEL_VERSION names the project's version"
#endif

namespace py = pybind11;
using namespace sorvel;
using namespace sorvel::python;

namespace {

using Settings = std::map<std::string, std::string>;

// The package's names of the command line's settings.
const std::pair<const char*, std::optional<std::string> CommandLineSettings::*> kSettings[] = {
    {"max_pixels", &CommandLineSettings::maxPixels},  {"resolution", &CommandLineSettings::resolution},
    {"width", &CommandLineSettings::width},           {"height", &CommandLineSettings::height},
    {"iterations", &CommandLineSettings::iterations}, {"max_depth", &CommandLineSettings::maxDepth},
    {"falloff", &CommandLineSettings::falloff},       {"value", &CommandLineSettings::value},
    {"preset", &CommandLineSettings::preset},         {"distance", &CommandLineSettings::distance},
    {"feather", &CommandLineSettings::feather},       {"flags", &CommandLineSettings::flags},
    {"background", &CommandLineSettings::background},
};

// The settings given, as texts; "spread" is "1" or "0".
CommandLineSettings settingsOf(const Settings& given) {
    CommandLineSettings s;
    for (const auto& [key, value] : given) {
        if (key == "spread") {
            s.spread = value == "1";
            continue;
        }
        const auto* known = std::find_if(std::begin(kSettings), std::end(kSettings),
                                         [&](const auto& setting) { return key == setting.first; });
        if (known == std::end(kSettings)) throw py::value_error("unknown setting '" + key + "'");
        s.*(known->second) = value;
    }
    return s;
}

SceneSource sourceOf(const std::string& kind, const std::string& name, const std::string& text) {
    SceneSource source;
    source.name = name;
    source.text = text;
    if (kind == "file") {
        source.kind = SceneSource::Kind::file;
    } else if (kind == "text") {
        source.kind = SceneSource::Kind::text;
    } else {
        throw py::value_error("unknown scene kind '" + kind + "'");
    }
    return source;
}

// The picture as an array of height x width x channels bytes, and the rest as a dict.
py::dict toPython(Result&& result) {
    const harness::Picture& p = result.picture;
    py::array_t<uint8_t> pixels({py::ssize_t(p.height), py::ssize_t(p.width), py::ssize_t(p.channels)});
    std::memcpy(pixels.mutable_data(), p.bytes.data(), p.bytes.size());
    py::dict out;
    out["pixels"] = pixels;
    out["planes"] = result.planes;
    out["on_canvas"] = result.onCanvas;
    out["pixels_per_point"] = result.pixelsPerPoint;
    out["bounds"] = py::make_tuple(result.left, result.bottom, result.right, result.top);
    out["warnings"] = result.warnings;
    out["skipped"] = result.skipped;
    out["seconds"] = result.seconds;
    return out;
}

// The session's errors as sorvel.errors' classes, found once the first one is raised.
void raise(const char* name, py::tuple args) {
    py::object cls = py::module_::import("sorvel.errors").attr(name);
    PyErr_SetObject(cls.ptr(), args.ptr());
}

// Section - Watching a call
// ==========================

// The caller's watch over one call of the module, which runs without the
// GIL: each progress report goes to `progress(done, total)`, and the
// module's cancel polls stop the call once that returned False or raised,
// or once Ctrl-C came. Python's own handler only notes a Ctrl-C, which
// Python code then raises, so the polls run that check (with the GIL) now
// and then; a poll comes after every sweep, too often to take the GIL each
// time while other threads run.
class CallWatch {
public:
    explicit CallWatch(py::object progress) : progress_(std::move(progress)) {}

    harness::UserHooks hooks() {
        harness::UserHooks hooks;
        if (!progress_.is_none()) hooks.progress = [this](int32_t done, int32_t total) { report(done, total); };
        hooks.cancelRequested = [this] { return stopRequested(); };
        return hooks;
    }

    // With the GIL, once the call has ended: what stopped it, raised; a
    // CancelledError carries what the module had reached, when it made a picture.
    void raiseIfStopped(std::optional<Result>& reached) {
        if (error_) throw std::move(*error_);
        if (!declined_) return;
        py::object cls = py::module_::import("sorvel.errors").attr("CancelledError");
        py::object error = cls("cancelled: progress returned False");
        if (reached) error.attr("reached") = toPython(std::move(*reached));
        PyErr_SetObject(cls.ptr(), error.ptr());
        throw py::error_already_set();
    }

    bool stopped() const { return stopped_; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kLookEvery = std::chrono::milliseconds(50);

    void report(int32_t done, int32_t total) {
        if (stopped_) return;
        py::gil_scoped_acquire held;
        try {
            const py::object answer = progress_(done, total);
            if (answer.ptr() == Py_False) declined_ = stopped_ = true;
        } catch (py::error_already_set& e) {  // KeyboardInterrupt among them
            error_.emplace(std::move(e));
            stopped_ = true;
        }
        lastLook_ = Clock::now();  // the callback ran Python code, which raises a pending Ctrl-C
    }

    bool stopRequested() {
        if (stopped_) return true;
        const Clock::time_point now = Clock::now();
        if (now - lastLook_ < kLookEvery) return false;
        lastLook_ = now;
        py::gil_scoped_acquire held;
        if (PyErr_CheckSignals() != 0) {
            error_.emplace();  // takes the error Python's handler raised
            stopped_ = true;
        }
        return stopped_;
    }

    py::object progress_;
    std::optional<py::error_already_set> error_;
    bool declined_ = false, stopped_ = false;
    Clock::time_point lastLook_ = Clock::now();
};

// `call` without the GIL, watched; what stopped it (a Ctrl-C, the callback's
// error, a False from it) raised once the module has returned, before any
// failure the stop itself brought about.
template <class Call>
Result watched(const py::object& progress, Call call) {
    CallWatch watch(progress);
    const harness::UserHooks hooks = watch.hooks();
    std::optional<Result> result;
    std::exception_ptr failure;
    try {
        py::gil_scoped_release released;
        result = call(hooks);
    } catch (...) {
        if (!watch.stopped()) throw;
        failure = std::current_exception();
    }
    watch.raiseIfStopped(result);
    if (!result) std::rethrow_exception(failure);
    return std::move(*result);
}

py::dict diffuseCall(const std::string& pipeline, const std::string& kind, const std::string& name,
                     const std::string& text, const Settings& settings, bool crop, const std::string& module,
                     const py::object& progress) {
    if (pipeline != "paths" && pipeline != "art")
        throw py::value_error("unknown pipeline '" + pipeline + "'");
    const SceneSource source = sourceOf(kind, name, text);
    const CommandLineSettings s = settingsOf(settings);
    const Pipeline which = pipeline == "paths" ? Pipeline::paths : Pipeline::art;
    return toPython(watched(progress, [&](const harness::UserHooks& hooks) {
        return diffuse(which, source, s, crop, module, hooks);
    }));
}

py::dict renderCall(const std::string& kind, const std::string& name, const std::string& text,
                    const Settings& settings) {
    const SceneSource source = sourceOf(kind, name, text);
    const CommandLineSettings s = settingsOf(settings);
    Result result;
    {
        py::gil_scoped_release released;
        result = render(source, s);
    }
    return toPython(std::move(result));
}

using Bytes = py::array_t<uint8_t, py::array::c_style | py::array::forcecast>;

py::dict maskCall(const Bytes& values, const Bytes& fixed, const Settings& settings, const std::string& module,
                  const py::object& progress) {
    if (values.ndim() != 3 || fixed.ndim() != 2 || values.shape(0) != fixed.shape(0) ||
        values.shape(1) != fixed.shape(1)) {
        throw py::value_error("expected values of height x width x channels and a mask of height x width");
    }
    const auto height = static_cast<int32_t>(values.shape(0)), width = static_cast<int32_t>(values.shape(1));
    const auto channels = static_cast<int32_t>(values.shape(2));
    std::vector<uint8_t> v(values.data(), values.data() + values.size());
    std::vector<uint8_t> f(fixed.data(), fixed.data() + fixed.size());
    const CommandLineSettings s = settingsOf(settings);
    return toPython(watched(progress, [&](const harness::UserHooks& hooks) {
        return diffuseMask(v, f, width, height, channels, s, module, hooks);
    }));
}

py::dict aboutCall(const std::string& module) {
    About a;
    {
        py::gil_scoped_release released;
        a = about(module);
    }
    py::list suites;
    for (const About::Suite& s : a.suites) {
        py::dict one;
        one["name"] = s.name;
        one["version"] = s.version;
        one["internal_version"] = s.internalVersion;
        suites.append(one);
    }
    py::dict out;
    out["module"] = a.module;
    out["plugin"] = a.plugin;
    out["suites"] = suites;
    return out;
}

std::string fourCharacters(ResultCode code) {
    std::string chars;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        chars += (c >= 32 && c < 127) ? c : '?';
    }
    return chars;
}

}  // namespace

PYBIND11_MODULE(_sorvel, m) {
    m.doc() = "The Sorvel module through the harness: the calls behind the sorvel package.";
    m.attr("version") = SORVEL_VERSION;
    m.def("diffuse", &diffuseCall, py::arg("pipeline"), py::arg("kind"), py::arg("name"), py::arg("text"),
          py::arg("settings"), py::arg("crop"), py::arg("module"), py::arg("progress") = py::none());
    m.def("render", &renderCall, py::arg("kind"), py::arg("name"), py::arg("text"), py::arg("settings"));
    m.def("diffuse_mask", &maskCall, py::arg("values"), py::arg("fixed"), py::arg("settings"),
          py::arg("module"), py::arg("progress") = py::none());
    m.def("about", &aboutCall, py::arg("module"));
    py::register_exception_translator([](std::exception_ptr thrown) {
        try {
            if (thrown) std::rethrow_exception(thrown);
        } catch (const SceneError& e) {
            raise("SceneError", py::make_tuple(e.what()));
        } catch (const Refusal& e) {
            raise("RefusedError", py::make_tuple(e.what()));
        } catch (const ModuleFailure& e) {
            raise("ModuleError", py::make_tuple(e.what(), e.code, e.code ? fourCharacters(e.code) : ""));
        } catch (const StartFailure& e) {
            raise("ModuleStartError", py::make_tuple(e.what()));
        } catch (const Busy& e) {
            raise("BusyError", py::make_tuple(e.what()));
        }
    });
}
