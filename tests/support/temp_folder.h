#pragma once
// A fresh folder under the system temporary folder, removed with its content
// when the test ends.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace vexo_test {

class TempFolder {
public:
    TempFolder()
    {
        std::random_device seed;
        std::mt19937_64 random(seed());
        const auto base = std::filesystem::temp_directory_path();
        do
            m_path = base / ("vexo_test_" + std::to_string(random()));
        while (std::filesystem::exists(m_path));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder's text followed by the relative name.
    std::string operator/(const std::string& relative) const { return m_path.string() + "/" + relative; }

    // Writes a file (and its folders) with the given bytes.
    void Write(const std::string& relative, const std::string& bytes) const
    {
        const auto file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path m_path;
};

// Runs the test body inside a folder and restores the working folder.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::filesystem::path& path) : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~WorkingFolder() { std::filesystem::current_path(m_old); }

private:
    std::filesystem::path m_old;
};

} // namespace vexo_test

namespace vexo_test {

// A file or folder name under the system temporary folder that no other test
// process running at the same time uses.
inline std::filesystem::path UniqueTempPath(const std::string& prefix)
{
    std::random_device seed;
    return std::filesystem::temp_directory_path() / (prefix + "_" + std::to_string(seed()) + std::to_string(seed()));
}

// The runtime folder (XDG_RUNTIME_DIR) that every test of a process gives
// the game. The window registry chooses its folder once per process, as it
// does in the game, whose surroundings never change: a folder of each test's
// own, removed when that test ended, left the next test's windows publishing
// into a folder that was gone. Removed when the process ends.
inline const std::filesystem::path& ProcessRuntimeFolder()
{
    static const TempFolder folder;
    return folder.path();
}

} // namespace vexo_test
