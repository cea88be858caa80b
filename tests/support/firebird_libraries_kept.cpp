// Linked into every test executable of a sanitizer build. The Firebird client unloads its
// engine and character-set libraries when it has no use for them, and loads them again later;
// LeakSanitizer keeps its record of a thread's blocks of their thread-local storage past the
// unloading, and the leak check then reads freed memory and crashes instead of reporting.
// Loaded here first and for good, they are never unloaded while the process lives.

#include <dlfcn.h>
#include <firebird/Interface.h>

#include <string>

namespace {

void KeepLoaded(const char* folder, const char* file) {
    if (folder == nullptr) return;
    // A library that is not there is none the client can unload either.
    dlopen((std::string(folder) + "/" + file).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

[[maybe_unused]] const bool kept = [] {
    Firebird::IConfigManager* config = Firebird::fb_get_master_interface()->getConfigManager();
    KeepLoaded(config->getDirectory(Firebird::IConfigManager::DIR_PLUGINS), "libEngine12.so");
    KeepLoaded(config->getDirectory(Firebird::IConfigManager::DIR_INTL), "libfbintl.so");
    return true;
}();

}  // namespace
