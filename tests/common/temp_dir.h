// A fresh temporary folder per test, removed with its content afterwards.
#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir() {
        std::random_device device;
        // Two random draws make a clash between parallel runs unlikely.
        m_path = std::filesystem::temp_directory_path() /
                 ("fray-test-" + std::to_string(device()) + "-" + std::to_string(device()));
        // An existing folder is no error here, so uniqueness rests on the name alone.
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ignored;
        // The error_code overload reports failure without throwing from the destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would delete the folder while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
