/*
 * Tests CollectOutdatedFiles, which reads a manifest file and appends a record for each listed
 * file that the install folder needs. The OutdatedFiles fixture writes the manifest text into one
 * temporary folder and installs files into another. It owns the records the call appends, deleting
 * them before each run and on destruction. The cases cover how a file is judged outdated, which
 * names are skipped, how values are cut to the record's fields, how members are matched, and how
 * broken or non-manifest text is handled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ManifestFiles.h"
#include "TempFolder.h"
#include "update/UpdateManifest.h"

namespace {

using Names = std::vector<std::wstring>;

class OutdatedFiles : public ::testing::Test {
protected:
    // Runs the check on the manifest text; answers the names listed as outdated.
    Names Collect(const std::string& manifest, bool expectParsed = true)
    {
        WriteFileBytes(m_manifestFolder / L"update.json", manifest);
        // Records from the previous call are deleted first, so the names come from this call only.
        Clear();
        EXPECT_EQ(expectParsed, CollectOutdatedFiles((m_manifestFolder / L"update.json").c_str(),
                                                     m_install.Path().c_str(), m_records));
        Names names;
        for (const UpdateFileRecord* record : m_records)
            names.push_back(record->fileName);
        return names;
    }

    Names Collect(const std::vector<ManifestEntry>& entries) { return Collect(ManifestJson(entries)); }

    // Installs a file with the given content and local write time.
    void Install(const std::wstring& name, const std::string& content, long long localTime)
    {
        ASSERT_TRUE(WriteFileBytes(m_install / name, content));
        ASSERT_TRUE(SetLocalWriteTime(m_install / name, localTime));
    }

    void Clear()
    {
        // The fixture owns the records the call allocates. Clear deletes them and empties the
        // vector, so the destructor frees nothing twice.
        for (UpdateFileRecord* record : m_records)
            delete record;
        m_records.clear();
    }

    ~OutdatedFiles() override { Clear(); }

    TempFolder m_install;
    TempFolder m_manifestFolder;
    std::vector<UpdateFileRecord*> m_records;
    // An hour back, in whole seconds, so the time survives the manifest's doubles and differs from
    // the current time.
    const long long m_time = WholeSecondLocalTime(3600);
};

TEST_F(OutdatedFiles, TheDigestDecidesFirstThenLocalTimeAndSize)
{
    const std::string content = "installed content";
    // Both strings are 17 characters long, so only the digest tells them apart.
    const std::string other = "other content!!!!";  // the same length
    ASSERT_EQ(content.size(), other.size());
    const long long size = static_cast<long long>(content.size());
    const std::string digest = Md5Text(content);
    std::string upperDigest = digest;
    for (char& c : upperDigest)
        c = static_cast<char>(toupper(c));

    // A matching digest is never outdated. With another digest, the file is outdated only when its
    // local time or its size differs. Digests compare case-sensitively with the lower-case
    // Md5Text. An empty digest skips a missing file but counts as different for an installed one.
    struct Case {
        const char* what;
        ManifestEntry listed;
        bool outdated;
    } cases[] = {
        {"same digest, other time and size", {L"f.dll", digest, m_time + 10000000, size + 7}, false},
        {"other content, same time and size", {L"f.dll", Md5Text(other), m_time, size}, false},
        {"other content, same time, other size", {L"f.dll", Md5Text(other), m_time, size + 1}, true},
        {"other content, same size, time a second later", {L"f.dll", Md5Text(other), m_time + 10000000, size}, true},
        // Past 2^53 the double that holds "modifytime" has no room for one tick.
        {"other content, same size, time one tick later", {L"f.dll", Md5Text(other), m_time + 1, size}, false},
        {"other content, same size, time 16 ticks later", {L"f.dll", Md5Text(other), m_time + 16, size}, true},
        {"upper-case digest, other time", {L"f.dll", upperDigest, m_time + 10000000, size}, true},
        {"upper-case digest, same time and size", {L"f.dll", upperDigest, m_time, size}, false},
        {"missing file", {L"missing.dll", digest, m_time, size}, true},
        {"empty digest, missing file", {L"missing.dll", "", m_time, size}, false},
        {"empty digest, installed file", {L"f.dll", "", m_time + 10000000, size}, true},
    };
    // m_time is a multiple of 10,000,000 and so of 16, which keeps it exact as a double. Between
    // 2^56 and 2^57 ticks, where present local times lie, neighbouring doubles are 16 apart, so
    // m_time + 1 reads back as m_time while m_time + 16 does not.
    Install(L"f.dll", content, m_time);
    for (const Case& c : cases) {
        Names expected;
        if (c.outdated)
            expected.push_back(c.listed.fileName);
        EXPECT_EQ(expected, Collect({c.listed})) << c.what;
    }
}

TEST_F(OutdatedFiles, SettingIniIsNeverListedButOnlyAsABareName)
{
    Names names = Collect({{L"Setting.ini", "", 1, 1},
                           {L"setting.ini", "x", 1, 1},
                           {L"SETTING.INI", "x", 1, 1},
                           {L"conf/Setting.ini", "x", 1, 1},
                           {L"conf\\setting.ini", "x", 1, 1},
                           {L"Setting.ini.bak", "x", 1, 1}});
    // A bare name in any letter case is left out. With a folder in front or an extra suffix, it is
    // an ordinary name and is listed because the file is missing.
    EXPECT_EQ((Names{L"conf/Setting.ini", L"conf\\setting.ini", L"Setting.ini.bak"}), names);
}

TEST_F(OutdatedFiles, NamesOutsideTheInstallFolderAreSkipped)
{
    // Parent steps, drive and root forms, UNC paths, a stream suffix, the empty name, and names
    // such as ".../" and ".. /" must all be skipped.
    const std::vector<std::wstring> outside = {
        L"../evil.dll", L"..\\evil.dll", L"a/../../evil.dll", L"a\\..\\b.dll", L"..", L"a/..", L"a/../",
        L"C:evil.dll", L"C:\\Windows\\evil.dll", L"f.dll:stream", L"\\evil.dll", L"/evil.dll",
        L"\\\\server\\share\\evil.dll", L"", L".../evil.dll", L"a/.. /evil.dll"};
    // Dots inside a name, "./" and hidden names are accepted. Each file is missing and has a
    // non-empty digest, so each is listed, in manifest order.
    const std::vector<std::wstring> inside = {L"a..b.dll", L"..name.dll", L"name..", L"sub/.hidden", L"./f.dll",
                                              L"深层/文件.dll"};
    std::vector<ManifestEntry> entries;
    for (const auto& name : outside)
        entries.push_back({name, "x", 1, 1});
    for (const auto& name : inside)
        entries.push_back({name, "x", 1, 1});
    EXPECT_EQ(inside, Collect(entries));
}

TEST_F(OutdatedFiles, RecordsCarryTheListedValuesCutToTheirFields)
{
    const std::wstring longName = std::wstring(300, L'名') + L".dll";
    const std::string longVersion(150, '9');
    const std::string longDigest(40, 'f');
    // The first time, 132000000000000000, is a multiple of 16 and so comes back exactly; the
    // negative size checks sign handling.
    Collect({{L"sub/深层/文件.dll", "0123456789abcdef0123456789abcdef", 132000000000000000LL, -5, "2.0.1.7"},
             {longName, longDigest, 9007199254740993LL, 3000000000LL, longVersion}});
    ASSERT_EQ(2u, m_records.size());

    const UpdateFileRecord& first = *m_records[0];
    EXPECT_EQ(std::wstring(L"sub/深层/文件.dll"), first.fileName);
    EXPECT_EQ(132000000000000000LL, first.modifyTime);
    EXPECT_EQ(-5, first.fileSize);  // widened with its sign
    EXPECT_EQ(std::wstring(L"2.0.1.7"), first.version);
    EXPECT_EQ(std::wstring(L"0123456789abcdef0123456789abcdef"), first.md5);

    const UpdateFileRecord& second = *m_records[1];
    // The file name is cut to 259 characters, the version to 99 and the digest to 32.
    EXPECT_EQ(longName.substr(0, 259), second.fileName);
    EXPECT_EQ(std::wstring(99, L'9'), second.version);
    EXPECT_EQ(std::wstring(32, L'f'), second.md5);
    EXPECT_EQ(9007199254740992LL, second.modifyTime);  // the value the double holds
    EXPECT_EQ(2147483647LL, second.fileSize);          // cJSON's integer value of a larger number
}

TEST_F(OutdatedFiles, ANameMadeToClimbOutByTheCutIsSkipped)
{
    // 256 + 4 = 260 characters; cutting to 259 drops the 'x' and leaves a name ending in "/..",
    // which is skipped like "a/..".
    const std::wstring name = std::wstring(256, L'a') + L"/..x";  // cut to ".../.."
    EXPECT_EQ(Names{}, Collect({{name, "x", 1, 1}}));
}

TEST_F(OutdatedFiles, MembersAreMatchedWithoutLetterCaseAndTheFirstCounts)
{
    // Member lookup ignores letter case and takes the first match: "DATA" is found before "data",
    // and "FileName" before "filename".
    Names names = Collect(R"({"DATA": [
        {"FileName": "a.dll", "filename": "b.dll", "ModifyTime": 1, "FILESIZE": 1, "Md5": "x", "VERSION": "1"}
    ], "data": []})");
    EXPECT_EQ(Names{L"a.dll"}, names);
}

TEST_F(OutdatedFiles, AnEmptyListGivesNoRecords)
{
    EXPECT_EQ(Names{}, Collect(R"({"data": []})"));
    // A UTF-8 byte order mark before the text is accepted, and unknown members are ignored.
    EXPECT_EQ(Names{}, Collect("\xEF\xBB\xBF{\"data\": [], \"other\": 1}"));
}

TEST_F(OutdatedFiles, BrokenElementsAreSkippedAndTheRestIsChecked)
{
    // Elements that are not objects, that lack a member or that hold a member of the wrong type
    // are skipped one by one. Out-of-range numbers such as 1e400 still count as numbers.
    Names names = Collect(R"({"data": [
        1, "text", null, [], {},
        {"filename": "no-md5.dll", "modifytime": 1, "filesize": 1, "version": "1"},
        {"filename": 7, "modifytime": 1, "filesize": 1, "md5": "x", "version": "1"},
        {"filename": "time-text.dll", "modifytime": "1", "filesize": 1, "md5": "x", "version": "1"},
        {"filename": "size-null.dll", "modifytime": 1, "filesize": null, "md5": "x", "version": "1"},
        {"filename": "md5-number.dll", "modifytime": 1, "filesize": 1, "md5": 5, "version": "1"},
        {"filename": "version-array.dll", "modifytime": 1, "filesize": 1, "md5": "x", "version": []},
        {"filename": "good.dll", "modifytime": 1e400, "filesize": -1e400, "md5": "x", "version": "1"}
    ]})");
    EXPECT_EQ(Names{L"good.dll"}, names);
}

TEST_F(OutdatedFiles, TextThatIsNoManifestFailsAndLeavesTheListAlone)
{
    // Empty, invalid, unterminated or deeply nested text must fail, as must a top level that is
    // not an object or a "data" member that is missing or not an array.
    const std::string notManifests[] = {
        "",
        "not json",
        "{\"data\": [",
        "[]",
        "{\"data\": {}}",
        "{\"data\": \"files\"}",
        "{\"files\": []}",
        std::string(10000, '[') + std::string(10000, ']'),
        "{\"data\": [" + std::string(100000, '{'),
    };
    for (const std::string& text : notManifests) {
        // A record placed in the list beforehand must still be the only entry after a failed call;
        // Clear then deletes it.
        auto* kept = new UpdateFileRecord{};
        m_records.push_back(kept);
        WriteFileBytes(m_manifestFolder / L"update.json", text);
        EXPECT_FALSE(CollectOutdatedFiles((m_manifestFolder / L"update.json").c_str(), m_install.Path().c_str(),
                                          m_records))
            << text.substr(0, 40);
        ASSERT_EQ(1u, m_records.size());
        EXPECT_EQ(kept, m_records[0]);
        Clear();
    }
    // A manifest file that does not exist fails too.
    EXPECT_FALSE(CollectOutdatedFiles((m_manifestFolder / L"missing.json").c_str(), m_install.Path().c_str(),
                                      m_records));
}

TEST_F(OutdatedFiles, LargeManifestsAreReadWhole)
{
    std::vector<ManifestEntry> entries;
    // 10000 entries with distinct names, all missing, so all are listed; the last name shows that
    // the order held and nothing was lost.
    for (int i = 0; i < 10000; ++i)
        entries.push_back({L"files/" + std::to_wstring(i) + L".dat", "x", i, i});
    Names names = Collect(entries);
    ASSERT_EQ(10000u, names.size());
    EXPECT_EQ(L"files/9999.dat", names.back());

    // About 10 MB: one element whose version text is huge, cut to its field.
    std::string huge = ManifestJson({{L"big.dll", "x", 1, 1, std::string(10 * 1024 * 1024, 'v')}});
    // Collect deletes the 10000 earlier records first, so m_records[0] is this entry.
    EXPECT_EQ(Names{L"big.dll"}, Collect(huge));
    EXPECT_EQ(std::wstring(99, L'v'), m_records[0]->version);
}

}  // namespace
