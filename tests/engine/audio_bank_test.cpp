/*
 * Checks which audio banks are accepted and which are refused. Valid() builds a bank that passes,
 * and a Fault spoils a fresh one, after which Validate() has to throw an ArgumentException whose
 * message holds the expected fragment. Two plain tests cover the rest: the unspoiled bank passes
 * and tells its snapshot from its event, and JSON text read as a data asset becomes an AudioBank
 * or ends in a DataError.
 */
#include "engine/audio_bank.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/data_asset_reader.h"
#include "engine/data_error.h"
#include "engine/exception.h"

namespace {

using engine::AudioBank;
using engine::AudioEventDefinition;
using engine::AudioParameterTarget;

// The faults index into this layout: events[0] is a sampled event with one pitch parameter,
// events[1] a snapshot, buses[0] the bus both refer to. Reordering these or dropping the parameter
// would make a fault spoil the wrong element or reach past the end.
std::unique_ptr<AudioBank> Valid() {
    auto owned = std::make_unique<AudioBank>();
    AudioBank& bank = *owned;
    AudioEventDefinition hit;
    hit.path = "event:/SFX/Hit";
    hit.samples = {"Audio/hit.wav"};
    hit.bus = "bus:/SFX";
    hit.parameters = {{"Speed", 0.0f, 2.0f, 1.0f, AudioParameterTarget::Pitch, 0.5f, 1.5f}};
    AudioEventDefinition snapshot;
    snapshot.path = "snapshot:/Pause";
    snapshot.snapshotBuses = {{"bus:/SFX", 0.2f}};
    bank.events = {hit, snapshot};
    bank.buses = {{"bus:/SFX", 0.8f}};
    return owned;
}

// The name becomes the suffix of the test's name, so it must be unique and made of letters, digits
// or underscores. The message is only a fragment, enough to tell the intended refusal from another
// one.
struct Fault {
    const char* name;
    std::function<void(AudioBank&)> spoil;
    const char* message;
};

class AudioBankFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(AudioBankFaults, AreRefusedWithTheirReason) {
    auto bank = Valid();
    // Spoils a bank built for this case alone, so faults do not add up from one case to the next.
    GetParam().spoil(*bank);
    try {
        bank->Validate();
        // Reached only when Validate() did not throw; without it an accepted bank would pass the
        // test.
        FAIL() << "accepted";
    } catch (const engine::ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Audio, AudioBankFaults,
    ::testing::Values(
        Fault{"PathWithoutScheme", [](auto& b) { b.events[0].path = "SFX/Hit"; }, "starts with neither"},
        Fault{"DuplicatePath", [](auto& b) { b.events[1] = b.events[0]; }, "defined twice"},
        Fault{"SampleOutsideTheAssets", [](auto& b) { b.events[0].samples = {"../secret.wav"}; },
              "sample '../"},
        Fault{"AbsoluteSample", [](auto& b) { b.events[0].samples = {"/etc/passwd"}; }, "sample '/etc"},
        Fault{"MaxBelowMin",
              [](auto& b) {
                  // Both distances are set, so the fault does not depend on their defaults.
                  b.events[0].minDistance = 5.0f;
                  b.events[0].maxDistance = 1.0f;
              },
              "maxDistance"},
        Fault{"ZeroPitch", [](auto& b) { b.events[0].pitch = 0.0f; }, "pitch must be above 0"},
        Fault{"NegativeFade", [](auto& b) { b.events[0].fadeOut = -1.0f; }, "fadeOut"},
        Fault{"BusWithoutScheme", [](auto& b) { b.events[0].bus = "SFX"; }, "does not start with bus:/"},
        Fault{"ParameterRangeEmpty", [](auto& b) { b.events[0].parameters[0].maximum = 0.0f; },
              "minimum below"},
        Fault{"ParameterDefaultOutside", [](auto& b) { b.events[0].parameters[0].defaultValue = 3.0f; },
              "default outside"},
        Fault{"PitchFactorZero", [](auto& b) { b.events[0].parameters[0].from = 0.0f; }, "pitch to 0"},
        Fault{"EventScalingBuses",
              [](auto& b) {
                  b.events[0].snapshotBuses = {{"bus:/", 0.5f}};
              },
              "only snapshots"},
        Fault{"DuplicateBus", [](auto& b) { b.buses.push_back(b.buses[0]); },
              "bus 'bus:/SFX' is defined twice"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioBank, AValidBankPassesAndTellsSnapshots) {
    auto bank = Valid();
    EXPECT_NO_THROW(bank->Validate());
    EXPECT_FALSE(bank->events[0].isSnapshot());
    EXPECT_TRUE(bank->events[1].isSnapshot());
}

TEST(AudioBank, ReadsFromDataAndRefusesInvalidFiles) {
    const char* text = R"({"$type": "AudioBank",
        "buses": [{"path": "bus:/Music", "volume": 0.5}],
        "events": [{"path": "event:/Music/Theme", "samples": ["Audio/theme.wav"], "oneShot": false,
                    "bus": "bus:/Music", "playlist": "Random",
                    "parameters": [{"name": "Intensity", "target": "Volume", "from": 0.2, "to": 1}]}]})";
    auto asset = engine::ReadDataAsset(nlohmann::json::parse(text), "Audio/Main.asset.json");
    auto* bank = dynamic_cast<AudioBank*>(asset.get());
    // Stops here if the reader built another type, before the null pointer is used below.
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->events.size(), 1u);
    EXPECT_FALSE(bank->events[0].oneShot);
    EXPECT_EQ(bank->events[0].playlist, engine::AudioPlaylistMode::Random);
    EXPECT_EQ(bank->events[0].parameters[0].target, AudioParameterTarget::Volume);

    // The raw string keeps both backslashes and JSON reads them as one, so the refused sample path
    // is a\b.wav.
    const char* bad = R"({"$type": "AudioBank", "events": [{"path": "event:/X", "samples": ["a\\b.wav"]}]})";
    EXPECT_THROW(engine::ReadDataAsset(nlohmann::json::parse(bad), "Audio/Bad.asset.json"),
                 engine::DataError);
}

}  // namespace
