#pragma once

#include <string>

#include "app/program_folder.h"

namespace quorvel::app {

// What quorvel-ciclo says when it will not run a cycle as root: on an installed system the files
// it makes in the state folder would be root's, and the service's user could no longer write
// them. Empty when it may run: not root, a portable folder, or `comoRoot` (--como-root) given.
std::string RootRefusal(const ProgramFolders& folders, bool runAsRoot, bool comoRoot);

// From now on the files and folders the process makes are readable and writable by their group
// (the state folder's, which it passes on) and closed to others, whatever umask it was started
// with: the service and the desktop user share them through the group.
void MakeFilesGroupWritable();

}  // namespace quorvel::app
