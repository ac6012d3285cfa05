// A throw-away assets folder for tests that need files of their own (hostile data, symbolic links):
// made under the system's temporary folder, set as the resource root, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace enginetest {

class TempAssets {
public:
    TempAssets();
    ~TempAssets();
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    const std::filesystem::path& root() const { return root_; }
    /// Writes `text` to `relative` below the root, creating folders.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const;
    /// Makes `relative` a symbolic link to `target`.
    void Link(const std::string& relative, const std::filesystem::path& target) const;
    /// A folder next to the root (outside it), removed with it.
    const std::filesystem::path& outside() const { return outside_; }

private:
    std::filesystem::path base_, root_, outside_;
};

/// A scene file whose single root has `depth` levels of children below it.
std::string NestedScene(int depth);

}  // namespace enginetest
