/*
 * Switches the process's working directory for one scope and restores the earlier one when that
 * scope ends.
 */
#pragma once

#include <filesystem>

namespace quorvel::test_support {

// Makes path the process's current directory until the object ends.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& path)
        : previous_(std::filesystem::current_path()) {
        // Throws when path cannot be entered; the destructor then never runs, so nothing is
        // restored.
        std::filesystem::current_path(path);
    }
    ~ScopedCurrentDirectory() {
        // Errors are swallowed because a destructor must not throw.
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace quorvel::test_support
