#pragma once
// Folders a test makes for the game to save into. They go when the test passes; a failing
// test keeps its folder and names it, so the files it left can be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace testfolders {

inline std::vector<std::filesystem::path>& madeByThisTest() {
    static std::vector<std::filesystem::path> folders;
    return folders;
}

class RemoveWhenPassed : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const bool passed = !info.result()->Failed();
        for (const auto& folder : std::exchange(madeByThisTest(), {})) {
            if (!passed) {
                std::cerr << "kept for a look: " << folder.string() << "\n";
                continue;
            }
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        }
    }
};

// An empty folder of the test's own (any earlier one of the same name removed first),
// removed again at the end of the test when it passes.
inline std::filesystem::path fresh(const std::string& name) {
    static const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new RemoveWhenPassed);
        return true;
    }();
    (void)listening;
    const auto folder = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(folder);
    madeByThisTest().push_back(folder);
    return folder;
}

}  // namespace testfolders
