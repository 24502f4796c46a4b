#include "loader/ModuleLoader.h"

#include "Host.h"

#include <stdexcept>

namespace harness {

PluginModule::PluginModule(Host& host, std::string path) : host_(host), path_(std::move(path)) {
    message_.hostPrivate = &hostPrivate_;
    // The plug-in's handle inside the host: any stable, unique address.
    message_.pluginHandle = reinterpret_cast<PluginHandle>(this);
    loadLibrary();
    host_.setModuleStrings([this](int32_t id) { return moduleString(id); });
}

PluginModule::~PluginModule() {
    if (Host::exists()) host_.setModuleStrings(nullptr);
    unloadLibrary();
}

void PluginModule::loadLibrary() {
    if (library_) return;
    std::string error;
    library_ = openLibrary(path_, error);
    if (!library_) throw std::runtime_error("cannot load " + path_ + ": " + error);
    entry_ = reinterpret_cast<EntryPoint>(findSymbol(library_, "main"));
    if (!entry_) {
        closeLibrary(library_);
        library_ = nullptr;
        throw std::runtime_error(path_ + " has no main");
    }
}

void PluginModule::unloadLibrary() {
    if (!library_) return;
    closeLibrary(library_);
    library_ = nullptr;
    entry_ = nullptr;
}

ResultCode PluginModule::send(const char* caller, const char* selector) {
    if (!entry_) throw std::logic_error("the module is not loaded");
    message_.basicServices = host_.basicSuite();
    return entry_(caller, selector, &message_);
}

ResultCode PluginModule::notify(const char* selector, const char* notifierType) {
    if (!entry_) throw std::logic_error("the module is not loaded");
    message_.basicServices = host_.basicSuite();
    NotifierMessage notification{message_, nullptr, notifierType};
    ResultCode result = entry_("ZT Notifier", selector, &notification.base);
    message_.pluginData = notification.base.pluginData;
    return result;
}

std::string PluginModule::moduleString(int id) const {
    return library_ ? libraryString(library_, id) : std::string();
}

}  // namespace harness
