#pragma once

#include <string>

namespace quorvel::test_support {

// A fresh, empty directory under the system's temporary folder, removed with everything in it
// when the object ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Without a trailing '/'.
    const std::string& Path() const { return path_; }
    // With a trailing '/', the form a program folder is given in.
    std::string Folder() const { return path_ + "/"; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Writes content to the named file in the directory (replacing it) and returns its path.
    std::string WriteFile(const std::string& name, const std::string& content) const;

private:
    std::string path_;
};

// Reads a whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace quorvel::test_support
