#include "app/ResourceFolder.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string ResourceFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // TILETRIO_INSTALLED_RESOURCES is the data folder relative to the binaries' folder
        // ("../share/tiletrio" for the usual layout).
        const fs::path installed = (self.parent_path() / TILETRIO_INSTALLED_RESOURCES).lexically_normal();
        if (fs::is_regular_file(installed / "Data.json", ec)) return installed.string();
    }
    return TILETRIO_BAKED_DIR;
}
