/*
 * Decides whether quorvel-ciclo may run a cycle as root, and sets the umask that makes new files
 * group-writable.
 */
#include "app/run_as_root.h"

#include <sys/stat.h>

namespace quorvel::app {

std::string RootRefusal(const ProgramFolders& folders, bool runAsRoot, bool comoRoot) {
    if (!runAsRoot || !folders.Installed || comoRoot) return {};
    return "quorvel-ciclo: refusing to run a cycle as root: the files it makes in " + folders.State +
           " would be root's, and the service's user could no longer write them.\n"
           "Run it as that user: runuser -u quorvel -- quorvel-ciclo (or give --como-root)\n";
}

// 0007 masks only the others' bits: a file requested as 0666 is made 0660.
void MakeFilesGroupWritable() {
    ::umask(0007);
}

}  // namespace quorvel::app
