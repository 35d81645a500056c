#include "engine/SharedLibrary.h"

#include "engine/Debug.h"

#include <dlfcn.h>

bool SharedLibrary::Open() {
    // RTLD_LOCAL: the library's names stay out of the process's global scope, as with a plugin.
    handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        Debug::LogError("Library '" + name + "' cannot be opened (" + (reason ? reason : "unknown reason") +
                        "); what needs it is not available in this run");
    }
    return handle != nullptr;
}

void* SharedLibrary::Find(const char* symbol) {
    dlerror();
    void* address = handle ? dlsym(handle, symbol) : nullptr;
    if (!address)
        Debug::LogError("Library '" + name + "' has no function '" + symbol +
                        "'; what needs it is not available in this run");
    return address;
}
