// update_check_bench <manifest> <install folder> [runs]
// Times the program's update check of one folder (CollectOutdatedFiles) and
// prints the best of the runs in seconds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/Paths.h"
#include "update/UpdateManifest.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fputs("usage: update_check_bench <manifest> <install folder> [runs]\n", stderr);
        return 2;
    }
    CString folder = argv[2];
    AddTrailingSeparator(folder);
    int runs = argc > 3 ? std::max(1, _wtoi(argv[3])) : 3;
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    double best = 0;
    size_t outdated = 0;
    for (int run = 0; run < runs; ++run) {
        std::vector<UpdateFileRecord*> list;
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        bool read = CollectOutdatedFiles(argv[1], folder, list);
        ::QueryPerformanceCounter(&end);
        if (!read) {
            std::fputs("update_check_bench: the manifest cannot be read\n", stderr);
            return 1;
        }
        double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        best = run == 0 ? seconds : std::min(best, seconds);
        outdated = list.size();
        for (UpdateFileRecord* record : list)
            delete record;
    }
    std::printf("%.3f %d\n", best, static_cast<int>(outdated));
    return 0;
}
