// Saves a large document over the file named on the command line again and again, each
// time as the next version, until it is killed. Writes "ready" to its output first.
#include "document/SaveLoopDocument.h"
#include "framework/files/AtomicWrite.h"
#include <cstdlib>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    fw::FolderItem const file(argv[1]);
    int version = std::atoi(argv[2]);
    // Tells the test that the process is up, so its random moments fall among the saves.
    if (::write(STDOUT_FILENO, "ready\n", 6) != 6)
        return 3;
    for (;;) {
        if (!fw::writeFileAtomically(file, test::saveLoopDocument(++version)))
            return 1;
    }
}
