// Md5Bench <file> [rounds]: prints the digest of the file and the best
// throughput of GetFileMd5 over the rounds, in MB/s (10^6 bytes).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "common/Encoding.h"
#include "common/Md5.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return 1;
    // Defaults to three rounds. _wtoi gives 0 for text that is not a number; then no round runs,
    // the digest stays empty and the exit code is 1.
    int rounds = argc > 2 ? _wtoi(argv[2]) : 3;
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!::GetFileAttributesExW(argv[1], GetFileExInfoStandard, &attributes))
        return 1;
    // The high 32 bits count units of 2^32 bytes; a double holds the sum without overflow.
    double bytes = attributes.nFileSizeHigh * 4294967296.0 + attributes.nFileSizeLow;

    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    double best = 0;
    CString digest;
    for (int i = 0; i < rounds; ++i) {
        LARGE_INTEGER start, end;
        ::QueryPerformanceCounter(&start);
        digest = GetFileMd5(argv[1]);
        ::QueryPerformanceCounter(&end);
        double seconds = double(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        // Keeps the fastest round. A round too quick for the counter to advance is skipped, which
        // avoids dividing by zero.
        if (seconds > 0 && bytes / seconds > best)
            best = bytes / seconds;
    }
    std::printf("%s %.1f\n", WideToUtf8(digest).c_str(), best / 1e6);
    // An empty digest means GetFileMd5 failed.
    return digest.IsEmpty() ? 1 : 0;
}
