// Reading the diagnostic log out of a program's standard output.
#pragma once

#include <string>
#include <vector>

// The messages of the log lines ("hh:mm:ss.mmm message") in output, which is
// in the ANSI code page; other lines are left out.
std::vector<std::wstring> LogMessages(const std::string& output);
