// Starts the real Rewrix.exe from the build folder and finds its main window.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TempFolder.h"
#include "UiDriver.h"
#include "app/resource.h"
#include "common/Encoding.h"

class RewrixWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::make_unique<RunningProgram>(TestProgramFolder() + L"Rewrix.exe");
        ASSERT_TRUE(m_program->Started());
        m_window = m_program->WaitForMainWindow();
        ASSERT_NE(nullptr, m_window);
        Settle(m_window);
    }

    // Waits for a control to show the text; on failure says what it shows.
    void ExpectItemText(int id, const std::wstring& expected, DWORD timeoutMs = 10000)
    {
        bool shown = WaitUntil([&] { return ItemText(m_window, id) == expected; }, timeoutMs);
        EXPECT_TRUE(shown) << "control " << id << " shows \"" << Narrow(ItemText(m_window, id)) << "\"";
    }

    static std::string Narrow(const std::wstring& text) { return WideToUtf8(text.c_str()); }

    std::unique_ptr<RunningProgram> m_program;
    HWND m_window = nullptr;
};
