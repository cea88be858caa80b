#include "common/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/exception.h"

namespace quorvel::common {

namespace {

// Writes all of text to the descriptor; false with errno set when it cannot.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode, ModeUse use) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) throw Exception("cannot write " + path + ": " + std::strerror(errno));
    const std::string temporary(name.data());
    // mkostemp makes the file 0600 whatever the umask; give it the mode asked for, as open would.
    mode_t mask = 0;
    if (use == ModeUse::LessUmask) {
        mask = ::umask(0);
        ::umask(mask);
    }
    bool written = ::fchmod(fd, mode & ~mask) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        ::unlink(temporary.c_str());
        throw Exception("cannot write " + path + ": " + std::strerror(error));
    }
}

}  // namespace quorvel::common
