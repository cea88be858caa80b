#pragma once

#include <sys/types.h>

#include <string>

namespace quorvel::common {

// Replaces the file at `path` with `bytes` so that a reader (another process included) sees the
// old file or the new one whole, never a torn one, and a power cut leaves one of the two: the
// bytes go to a temporary file of a unique name in the same folder, which is synced and then
// renamed over `path`. Several writers at once each use their own temporary file; the last
// rename wins. `mode` is the new file's mode, less the umask unless `ModeUse::Exact` says the
// file must have it whatever the umask (a file other users are meant to read). Raises
// common::Exception naming the file and the system's reason; on failure `path` is left as it was
// and no temporary file stays behind.
enum class ModeUse { LessUmask, Exact };
void WriteFileAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644,
                         ModeUse use = ModeUse::LessUmask);

}  // namespace quorvel::common
