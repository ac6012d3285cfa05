/*
 * Builds a uniquely numbered base folder with an assets folder and a sibling inside it, and points
 * the resource loader at the assets folder for the object's lifetime. The root is set through
 * static calls, so two live instances would displace each other's root.
 */
#include "engine/support/temp_assets.h"

#include <fstream>
#include <random>

#include "engine/resources.h"

namespace enginetest {

TempAssets::TempAssets() {
    std::random_device device;
    base_ = std::filesystem::temp_directory_path() / ("fray-assets-" + std::to_string(device()));
    root_ = base_ / "assets";
    outside_ = base_ / "outside";
    std::filesystem::create_directories(root_);
    std::filesystem::create_directories(outside_);
    engine::Resources::SetRoot(root_);
}

// Drops the loaded resources and the root before deleting the files. The error_code overload keeps
// a failed removal from throwing out of the destructor.
TempAssets::~TempAssets() {
    engine::Resources::UnloadAll();
    engine::Resources::SetRoot({});
    std::error_code ignored;
    std::filesystem::remove_all(base_, ignored);
}

std::filesystem::path TempAssets::Write(const std::string& relative, const std::string& text) const {
    const auto file = root_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

void TempAssets::Link(const std::string& relative, const std::filesystem::path& target) const {
    const auto link = root_ / relative;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(target, link);
}

// Depth 1 gives {"nodes": [{"name": "n", "children": [{"name": "n"}]}]}; depth 0 gives the root
// alone.
std::string NestedScene(int depth) {
    std::string text = R"({"nodes": [{"name": "n")";
    for (int i = 0; i < depth; ++i) text += R"(, "children": [{"name": "n")";
    for (int i = 0; i < depth; ++i) text += "}]";
    return text + "}]}";
}

}  // namespace enginetest
