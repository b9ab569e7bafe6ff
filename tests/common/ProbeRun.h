// Runs the tests' helper program, CommonProbe.exe, to its end and collects
// what it prints on its standard output.
#pragma once

#include <windows.h>

#include <string>

struct ProbeResult {
    bool finished = false;  // started, and ended within two minutes
    DWORD exitCode = 0;
    std::string output;  // the bytes printed, exactly
};

// The helper program beside the test programs.
std::wstring ProbePath();

// With withOutput false the program runs without a standard output, as a
// windowed program started from the shell does.
ProbeResult RunProbe(const std::wstring& arguments, const std::wstring& program = ProbePath(),
                     const std::wstring& workingFolder = L"", bool withOutput = true);

// A command-line argument in quotes, read back by the program as it stands
// (a backslash before the closing quote is doubled).
std::wstring Quoted(const std::wstring& argument);
