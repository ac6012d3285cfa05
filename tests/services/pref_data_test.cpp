/*
 * Exercises a key and value store that parses text lines, scrambles them with a key and keeps them
 * in a file under the application's data directory. The fixture redirects that directory to a
 * temporary folder, so a test can save with one PrefData object and read the same file back with
 * another of the same name. Two objects understand each other when both name and personal key
 * match, and the key has to be set before Load. Default text is used when there is no file yet,
 * which is why several tests delete the file to get back to the defaults.
 */
#include "services/pref_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "common/log_capture.h"
#include "common/temp_dir.h"
#include "core/detail/utf16_text.h"
#include "engine/application.h"
#include "engine/exception.h"
#include "engine/resources.h"

namespace {

// Gives each test its own data directory and puts the environment variable back afterwards.
// Objects local to a test body are destroyed before TearDown, so a save made on their destruction
// still lands in the temporary folder.
class PrefDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = std::getenv("FRAY_DATA_DIR");
        // Copied at once, because the later setenv may invalidate the pointer that getenv
        // returned.
        if (previous != nullptr) m_previous = previous;
        m_hadPrevious = previous != nullptr;
        setenv("FRAY_DATA_DIR", dir.path().c_str(), 1);
        // A fatal failure here keeps the test body from running, so no test writes to a directory
        // other than the temporary one.
        ASSERT_EQ(engine::Application::persistentDataPath(), dir.path().string());
    }
    void TearDown() override {
        // An unset variable and an empty one are different states, hence the separate flag instead
        // of a check for an empty string.
        if (m_hadPrevious) {
            setenv("FRAY_DATA_DIR", m_previous.c_str(), 1);
        } else {
            unsetenv("FRAY_DATA_DIR");
        }
    }
    std::string FileBytes(const PrefData& data) {
        std::ifstream in(data.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The defaults must be assigned before Load, which falls back to them when no file of that
    // name exists. A leftover file from an earlier object would win over them.
    std::unique_ptr<PrefData> Loaded(const std::string& defaults, const std::string& name = "prefs") {
        auto data = std::make_unique<PrefData>(name);
        data->defaultData = defaults;
        data->Load();
        return data;
    }

    testsupport::TempDir dir;
    testsupport::LogCapture log;

private:
    std::string m_previous;
    bool m_hadPrevious = false;
};

// One input text with its expected entries; keys[i] belongs to values[i].
struct ParseCase {
    const char* text;
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

TEST_F(PrefDataTest, LineFormatSplitsAtColonsAndBlanks) {
    // The first two pieces of a line become key and value and further pieces are dropped: "name:
    // two words" splits into three and keeps "name" and "two". Carriage returns, blank lines and
    // blanks around the colon leave no trace.
    const std::vector<ParseCase> cases = {
        {"name: two words\n", {"name"}, {"two"}},
        {"lonely\nx:y\n", {"x"}, {"y"}},
        {"a: 1\r\nb :  2 \r\n\n", {"a", "b"}, {"1", "2"}},
        {"k: \nk2:\nv: 1\n", {"v"}, {"1"}},  // fewer than two pieces: no entry
        {"p: 50%\n", {"p"}, {"50%"}},
    };
    for (const auto& c : cases) {
        auto data_ = Loaded(c.text, "parse");
        auto& data = *data_;
        EXPECT_EQ(data.keyList, c.keys) << c.text;
        EXPECT_EQ(data.valueList, c.values) << c.text;
        const std::string file = data.path();
        data_.reset();  // saved on unload, then removed so the next case starts from its defaults
        std::filesystem::remove(file);
    }
}

TEST_F(PrefDataTest, DuplicateKeyKeepsFirstAndWarnsWithLineNumber) {
    const auto data_ = Loaded("a: 1\na: 2\n");
    const auto& data = *data_;
    EXPECT_EQ(data.GetInt("a"), 1);
    EXPECT_EQ(log.Warnings(), std::vector<std::string>{"Duplicate Key @ line 1: a"});
}

TEST_F(PrefDataTest, FileIsScrambledAndRoundTripsAnyText) {
    auto data_ = Loaded("");
    auto& data = *data_;
    data.SetString("greeting", "hello there: friend");
    data.SetString("名字", "Zoë 😀 l'été");
    data.SetString("empty", "");
    data.SetInt("count", -42);
    data.SetFloat("speed", 6.1f);
    // Saved explicitly, because the first object is still alive when the second one reads the
    // file.
    data.Save();
    const std::string bytes = FileBytes(data);
    EXPECT_EQ(bytes.find("greeting"), std::string::npos);

    PrefData again("prefs");
    again.Load();
    EXPECT_EQ(again.GetString("greeting"), "hello there: friend");
    EXPECT_EQ(again.GetString("名字"), "Zoë 😀 l'été");
    // A line needs a key and a value: an empty value is not kept by the file (it reads as absent,
    // which GetString answers with the same empty text).
    EXPECT_FALSE(again.HasKey("empty"));
    EXPECT_EQ(again.GetString("empty"), "");
    EXPECT_EQ(again.GetInt("count"), -42);
    // Exact equality: the stored text has to carry enough digits to give back the same float.
    EXPECT_EQ(again.GetFloat("speed"), 6.1f);
    // Order of insertion survives the file; "empty" drops out and the others close up.
    EXPECT_EQ(again.keyList, (std::vector<std::string>{"greeting", "名字", "count", "speed"}));
}

TEST_F(PrefDataTest, SpecialFloatValuesRoundTrip) {
    auto data_ = Loaded("");
    auto& data = *data_;
    const float infinity = std::numeric_limits<float>::infinity();
    data.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    data.SetFloat("inf", infinity);
    data.SetFloat("-inf", -infinity);
    data.SetFloat("max", std::numeric_limits<float>::max());
    data.Save();
    PrefData again("prefs");
    again.Load();
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this one.
    EXPECT_TRUE(std::isnan(again.GetFloat("nan")));
    EXPECT_EQ(again.GetFloat("inf"), infinity);
    EXPECT_EQ(again.GetFloat("-inf"), -infinity);
    EXPECT_EQ(again.GetFloat("max"), std::numeric_limits<float>::max());
    // Only the written spellings are special values; others stay refused.
    for (const char* text : {"inf", "nan", "infinity", "1e999"}) {
        // SetString takes the text as it is; the refusal comes from GetFloat. "1e999" has the form
        // of a number but is beyond the range of a float.
        again.SetString("x", text);
        EXPECT_THROW(again.GetFloat("x"), engine::FormatException) << text;
    }
}

TEST_F(PrefDataTest, AnotherPersonalKeyCannotReadTheFile) {
    auto data_ = Loaded("");
    auto& data = *data_;
    data.SetString("a", "secretless");
    data.Save();
    PrefData other("prefs");
    // Set before Load, since the file is unscrambled there. A wrong key may give garbage text or
    // bytes that do not decode, and the test accepts both.
    other.personalKey = "z";
    try {
        other.Load();
        EXPECT_NE(other.GetString("a"), "secretless");
    } catch (const engine::IOException&) {
        // Equally acceptable: the bytes are no valid text under the wrong key.
    }
}

TEST_F(PrefDataTest, ScrambleHandlesUnitsInTheSurrogateRange) {
    PrefData data("units");
    data.personalKey = "\xEF\xBF\xBF";  // U+FFFF makes many scrambled units surrogates
    const std::string text = "a: \xF0\x9F\x98\x80 mixed \xE4\xB8\xAD\n";
    const std::string cipher = data.Encrypt(text);
    EXPECT_EQ(data.Decrypt(cipher), text);
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this input must be refused rather
    // than turned into text.
    EXPECT_THROW(data.Decrypt("\xFF\xFE"), engine::IOException);
}

// The stored form is fixed: files written by earlier runs must still read. Each unit moves up by
// D[i mod |D|] x K[i mod |K|] mod 65536, over key material of high units too.
TEST_F(PrefDataTest, ScrambleAddsTheKeyProductModulo65536) {
    PrefData data("units");
    data.personalKey = "\xE4\xB8\xAD\xEF\xBF\xBF";  // U+4E2D U+FFFF
    const std::u16string device = core_detail::Utf8ToUtf16(PrefData::GetDeviceKey());
    const std::u16string key = u"\u4E2D\uFFFF";
    const std::u16string plain = u"ab: 1\n";
    // The scrambled units may include lone surrogates, so they are read back with DecodeUnits and
    // compared as units, not as text.
    const auto cipher = core_detail::DecodeUnits(data.Encrypt(core_detail::Utf16ToUtf8(plain)));
    ASSERT_TRUE(cipher.has_value());
    ASSERT_EQ(cipher->size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Both factors are widened to 32 bits unsigned first. 0xFFFF x 0xFFFF is 4294836225, which
        // fits there but would overflow the int that 16-bit units are promoted to.
        const std::uint32_t mix =
            std::uint32_t{device[i % device.size()]} * std::uint32_t{key[i % key.size()]};
        // The cast to 16 bits is the modulo. The key unit 0xFFFF counts as -1 modulo 65536, so at
        // odd i the plain unit moves down by the device unit.
        EXPECT_EQ(static_cast<std::uint16_t>((*cipher)[i]), static_cast<std::uint16_t>(plain[i] + mix)) << i;
    }
}

TEST_F(PrefDataTest, SettersKeepPositionOrAppend) {
    auto data_ = Loaded("a: 1\nb: 2\n");
    auto& data = *data_;
    data.SetInt("a", 5);
    data.SetString("c", "3");
    EXPECT_EQ(data.keyList, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(data.GetInt("a"), 5);
    // A missing key answers with zero or empty text, while a present value that is not a number
    // throws.
    EXPECT_EQ(data.GetInt("missing"), 0);
    EXPECT_EQ(data.GetFloat("missing"), 0.0f);
    EXPECT_EQ(data.GetString("missing"), "");
    data.SetString("bad", "x1");
    EXPECT_THROW(data.GetInt("bad"), engine::FormatException);
    EXPECT_THROW(data.GetFloat("bad"), engine::FormatException);
    EXPECT_THROW(data.SetString("", "v"), engine::ArgumentException);
}

TEST_F(PrefDataTest, ClearAndSaveAsDefaultRestoreEntries) {
    auto data_ = Loaded("only: default\n");
    auto& data = *data_;
    EXPECT_TRUE(std::filesystem::exists(data.path()));  // the defaults were written
    data.SetString("only", "changed");
    data.Save();
    // Clear goes back to the default text even though the changed value had already been saved.
    data.Clear();
    EXPECT_EQ(data.GetString("only"), "default");

    data.SetString("extra", "kept value");
    // The current entries become the new default text, so Load can rebuild both of them after the
    // file is removed.
    data.SaveAsDefault();
    std::filesystem::remove(data.path());
    data.Load();
    EXPECT_EQ(data.GetString("extra"), "kept value");
    EXPECT_EQ(data.GetString("only"), "default");
}

TEST_F(PrefDataTest, LoadedAsADataAssetAndSavedOnUnload) {
    testsupport::TempDir assets;
    std::filesystem::create_directories(assets.path() / "Data");
    std::ofstream(assets.File("Data/Settings.asset.json"))
        << R"({"$type": "PrefData", "personalKey": "k7", "defaultData": "volume: 3\n"})";
    engine::Resources::SetRoot(assets.path());
    auto* prefs = engine::Resources::Load<PrefData>("Data/Settings");
    ASSERT_NE(prefs, nullptr);
    // The file is named after the last part of the asset path, "Settings", without the "Data"
    // folder.
    EXPECT_EQ(prefs->path(), dir.File("Settings"));
    EXPECT_EQ(prefs->GetInt("volume"), 3);
    prefs->SetInt("volume", 8);
    // No Save was called: the new volume reaches the file through this unload. The prefs pointer
    // must not be used after it.
    engine::Resources::UnloadAll();

    PrefData reread("Settings");
    reread.personalKey = "k7";
    reread.Load();
    EXPECT_EQ(reread.GetInt("volume"), 8);
    // The root is cleared while the assets folder still exists, so later tests do not look into a
    // deleted directory.
    engine::Resources::SetRoot({});
}

TEST_F(PrefDataTest, NameMustBePlainFileName) {
    for (const char* name : {"../escape", "a/b", "", ".."}) {
        // Construction accepts the bad name; the check comes with Load.
        PrefData data(name);
        EXPECT_THROW(data.Load(), engine::ArgumentException) << name;
    }
}

}  // namespace
