/*
 * Exercises whole-file reading and atomic replacement against a scratch directory, covering an
 * absent file, overwriting and a failed write.
 */
#include "engine/file_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/exception.h"

namespace {

namespace fs = std::filesystem;

TEST(FileIoTest, AtomicWriteReplacesWholeContentAndLeavesNoTemporary) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("fray-fileio-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "data.bin").string();
    EXPECT_FALSE(engine::ReadWholeFile(file).has_value());
    // Ten bytes with a NUL inside, so leftovers of a longer old file would show after "2nd".
    engine::WriteFileAtomically(file, std::string("first\0long", 10));
    engine::WriteFileAtomically(file, "2nd");
    EXPECT_EQ(engine::ReadWholeFile(file), std::optional<std::string>("2nd"));
    EXPECT_FALSE(fs::exists(file + ".tmp"));
    EXPECT_THROW(engine::WriteFileAtomically((dir / "missing" / "x").string(), "x"), engine::IOException);
    EXPECT_EQ(engine::ReadWholeFile(file), std::optional<std::string>("2nd"))
        << "a failed write changes nothing";
    fs::remove_all(dir);
}

}  // namespace
