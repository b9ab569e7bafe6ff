/*
 * Starts a program, by default the CommonProbe.exe helper beside the test programs, and collects
 * its exit code and standard output. RunProbe sends the child's standard output to a file in its
 * own temporary folder. It reads that file only after the child has ended or been terminated.
 */
#include "ProbeRun.h"

#include "TempFolder.h"

std::wstring ProbePath() { return TestProgramFolder() + L"CommonProbe.exe"; }

std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"" + argument;
    for (size_t i = argument.size(); i > 0 && argument[i - 1] == L'\\'; --i)
        quoted += L'\\';
    return quoted + L"\"";
}

ProbeResult RunProbe(const std::wstring& arguments, const std::wstring& program, const std::wstring& workingFolder,
                     bool withOutput)
{
    ProbeResult result;
    TempFolder folder;
    std::wstring outputPath = folder / L"stdout.bin";
    HANDLE output = nullptr;
    if (withOutput) {
        // The file handle is made inheritable so that CreateProcessW, called with inheritance on,
        // gives it to the child as its standard output.
        SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
        output = ::CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (output == INVALID_HANDLE_VALUE)
            return result;
    }

    // The program path is quoted so that spaces in the temporary path stay one argument. The
    // arguments are appended as the caller built them.
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    PROCESS_INFORMATION info = {};
    BOOL started = ::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                                    workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &info);
    // The parent closes its own copy right after the start attempt, so that only the child holds
    // the output file open.
    if (output)
        ::CloseHandle(output);
    if (!started)
        return result;
    ::CloseHandle(info.hThread);
    // The wait is two minutes. A child still running after that is terminated and given five
    // seconds to go; finished then stays false.
    if (::WaitForSingleObject(info.hProcess, 120000) == WAIT_OBJECT_0) {
        result.finished = true;
        ::GetExitCodeProcess(info.hProcess, &result.exitCode);
    } else {
        ::TerminateProcess(info.hProcess, 1);
        ::WaitForSingleObject(info.hProcess, 5000);
    }
    ::CloseHandle(info.hProcess);
    // The file is read while the TempFolder that holds it is still in scope.
    if (withOutput)
        result.output = ReadFileBytes(outputPath);
    return result;
}
