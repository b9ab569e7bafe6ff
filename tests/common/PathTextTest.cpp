/*
 * Checks the path-text helpers of common/Paths.h against tables of arguments and expected results.
 * Each case prints its argument when it fails. The trailing-separator helpers are also checked for
 * changing the CString they are given, and SplitPath is checked for what it counts as a separator.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Paths.h"

namespace {

// One row of a table: the argument passed to the helper and the text it must answer.
struct TextCase {
    const wchar_t* argument;
    const wchar_t* result;
};

std::string Show(const wchar_t* text)
{
    std::string out;
    for (const wchar_t* p = text; *p; ++p)
        out += *p < 128 ? static_cast<char>(*p) : '?';
    return "\"" + out + "\"";
}

}  // namespace

TEST(PathText, FirstComponent)
{
    // A component ends only at a separator, and '/' counts as one. With no separator
    // ("Update.exe"), or with one first ("\\a"), the answer is empty.
    const TextCase cases[] = {
        {L"C:\\a\\b", L"C:"}, {L"a/b", L"a"}, {L"Update.exe", L""}, {L"\\a", L""}, {L"", L""},
    };
    for (const TextCase& c : cases)
        EXPECT_STREQ(c.result, GetFirstPathComponent(c.argument)) << Show(c.argument);
}

TEST(PathText, ParentDirectory)
{
    // The answer always ends with a backslash, even when the input used '/'. One trailing
    // separator is treated as part of the last component, so "C:\\a\\b\\" climbs to "C:\\a\\". A
    // bare root or a bare name has no parent.
    const TextCase cases[] = {
        {L"C:\\a\\b\\f.txt", L"C:\\a\\b\\"},
        {L"C:\\a\\b\\", L"C:\\a\\"},
        {L"f.txt", L""},
        {L"C:\\", L""},
        {L"C:/a/f.txt", L"C:/a\\"},
        {L"C:\\a/b\\f.txt", L"C:\\a/b\\"},
        {L"C:\\a\\\\", L"C:\\a\\"},  // only one trailing separator is dropped
        {L"", L""},
    };
    for (const TextCase& c : cases)
        EXPECT_STREQ(c.result, GetParentDirectory(c.argument)) << Show(c.argument);
}

TEST(PathText, FileName)
{
    // One trailing separator is skipped, so a folder path answers its last folder and "C:\\"
    // answers "C:". Both '/' and '\\' end the directory part.
    const TextCase cases[] = {
        {L"C:\\a\\b\\f.txt", L"f.txt"}, {L"C:\\a\\b\\", L"b"},       {L"f.txt", L"f.txt"},
        {L"C:\\", L"C:"},               {L"C:/a\\b/Update.exe", L"Update.exe"}, {L"", L""},
    };
    for (const TextCase& c : cases)
        EXPECT_STREQ(c.result, GetPathFileName(c.argument)) << Show(c.argument);
}

TEST(PathText, TrailingSeparatorsChangeTheArgumentInPlace)
{
    // An existing '/' counts as a trailing separator and is kept as it is. Empty text gets a
    // single backslash.
    const TextCase added[] = {{L"C:\\a", L"C:\\a\\"}, {L"C:/a/", L"C:/a/"}, {L"C:\\a\\", L"C:\\a\\"}, {L"", L"\\"}};
    for (const TextCase& c : added) {
        CString path = c.argument;
        EXPECT_STREQ(c.result, AddTrailingSeparator(path)) << Show(c.argument);
        EXPECT_STREQ(c.result, path) << Show(c.argument);
    }
    // Only one separator is removed per call: "C:\\a\\\\" keeps one backslash.
    const TextCase removed[] = {{L"C:\\a\\", L"C:\\a"}, {L"C:\\a\\\\", L"C:\\a\\"}, {L"C:/a/", L"C:/a"}, {L"", L""}};
    for (const TextCase& c : removed) {
        CString path = c.argument;
        EXPECT_STREQ(c.result, RemoveTrailingSeparator(path)) << Show(c.argument);
        EXPECT_STREQ(c.result, path) << Show(c.argument);
    }
}

TEST(PathText, SplitDropsEmptyComponentsAndKeepsSlashes)
{
    struct SplitCase {
        const wchar_t* path;
        std::vector<std::wstring> components;
    };
    // Only backslashes split, so "C:/a/b" stays one component. Runs of backslashes, and
    // backslashes at either end, yield no empty components.
    const SplitCase cases[] = {
        {L"C:\\a\\b\\c", {L"C:", L"a", L"b", L"c"}},
        {L"\\\\C:\\\\a\\b\\\\", {L"C:", L"a", L"b"}},
        {L"C:/a/b", {L"C:/a/b"}},
        {L"更新", {L"更新"}},
        {L"", {}},
        {L"\\", {}},
    };
    for (const SplitCase& c : cases) {
        std::vector<std::wstring> components;
        // Each CString is turned into std::wstring so the whole vector can be compared with
        // EXPECT_EQ.
        for (const CString& component : SplitPath(c.path))
            components.push_back(component.Str());
        EXPECT_EQ(c.components, components) << Show(c.path);
    }
}
