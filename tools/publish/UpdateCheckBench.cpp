// update_check_bench <manifest> <install folder>
// Times one update check of a folder (CollectOutdatedFiles) and prints its
// seconds and the number of outdated files found.
#include <windows.h>

#include <cstdio>
#include <vector>

#include "common/Paths.h"
#include "update/UpdateManifest.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3) {
        std::fputs("usage: update_check_bench <manifest> <install folder>\n", stderr);
        return 2;
    }
    CString folder = argv[2];
    AddTrailingSeparator(folder);
    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency(&frequency);
    std::vector<UpdateFileRecord*> outdated;
    ::QueryPerformanceCounter(&start);
    bool read = CollectOutdatedFiles(argv[1], folder, outdated);
    ::QueryPerformanceCounter(&end);
    if (!read) {
        std::fputs("update_check_bench: the manifest cannot be read\n", stderr);
        return 1;
    }
    std::printf("%.3f %d\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
                static_cast<int>(outdated.size()));
    for (UpdateFileRecord* record : outdated)
        delete record;
    return 0;
}
