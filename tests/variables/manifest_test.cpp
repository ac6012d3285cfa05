// The exported-variables manifest: ids, counts per table type, and the generator's refusal of bad ids.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>
#include <utility>

namespace {

// The source directory is a compile-time macro, so the tests find the manifest whatever directory
// they are started from.
const std::string kManifest =
    std::string(FRAY_SOURCE_DIR) + "/src/variables/manifest/exported_variables.json";

// Each call parses the file again and returns an independent document, which a test may modify
// without affecting the others.
nlohmann::json Manifest() {
    std::ifstream in(kManifest);
    return nlohmann::json::parse(in);
}

TEST(Manifest, IdsAreUniqueAndWellFormed) {
    // An id has one of two shapes: exactly 11 letters or digits, or a decimal of 7 to 10 digits
    // without a leading zero. The lengths differ, so no id can match both.
    const std::regex base62("^[0-9A-Za-z]{11}$"), decimal("^[1-9][0-9]{6,9}$");
    std::set<std::string> ids;
    int base62Count = 0, decimalCount = 0;
    const nlohmann::json manifest = Manifest();
    for (const auto& t : manifest["tables"]) {
        for (const auto& m : t["members"]) {
            const std::string id = m["id"];
            // The set spans all tables, so an id must be unique in the whole manifest and not just
            // within its own table.
            EXPECT_TRUE(ids.insert(id).second) << "duplicate " << id;
            if (std::regex_match(id, base62)) {
                // The pattern is tested first, so the conversion sees digits only. Ten digits can
                // exceed 32 bits, for example 9999999999, hence the 64-bit parse before the limit
                // is applied.
                ++base62Count;
            } else if (std::regex_match(id, decimal) && std::stoll(id) <= 2147483647LL) {
                ++decimalCount;
            } else {
                ADD_FAILURE() << "malformed id " << id;
            }
        }
    }
    EXPECT_EQ(base62Count, 531);
    EXPECT_EQ(decimalCount, 161);
}

TEST(Manifest, CountsPerTableType) {
    // Adding or removing an exported member means changing its table's count here as well as the
    // totals further down; the counts in this map add up to 692.
    const std::map<std::string, int> expected = {
        {"GameVT", 15},
        {"LogicUnit", 41},
        {"Actor", 103},
        {"BasePlayerActor", 88},
        {"Fighter_Actor", 14},
        {"Shooter_Actor", 21},
        {"Avril_Actor", 36},
        {"Violet_Actor", 43},
        {"Lilith_Actor", 50},
        {"LilithPuppet_Actor", 5},
        {"Logan_Actor", 68},
        {"Doctor_Actor", 33},
        {"Bullet", 16},
        {"SimpleBullet", 8},
        {"Avril_AttackBullet", 2},
        {"Violet_AttackBullet", 1},
        {"Avril_StunGrenade", 15},
        {"Violet_Mine", 10},
        {"Lilith_Soulblast", 7},
        {"Logan_Quake", 1},
        {"Building", 7},
        {"HealPort", 7},
        {"BreakableWall", 2},
        {"Doctor_SmokeBomb", 3},
        {"ControlPoint", 7},
        {"DPControlPoint", 5},
        {"ResLoadGameMode", 8},
        {"SinglePointGameMode", 5},
        {"CriticalTime", 6},
        {"PlayerPPManager", 2},
        {"ActorEquipManager", 3},
        {"BaseActorEquipSO", 3},
        {"CommonActorEquipSO", 1},
        {"Actor_ApplyDamage", 7},
        {"Actor_ReceiveDamage", 6},
        {"Actor_ReceiveHeal", 3},
        {"Building_ReceiveDamage", 5},
        {"PlayerScore_Kill", 7},
        {"BaseUnitCollisionEnter", 1},
        {"Unit_CollisionActorEnter", 1},
        {"Unit_CollisionBulletEnter", 1},
        {"Unit_CollisionBuildingEnter", 1},
        {"Unit_CollisionObstacleEnter", 1},
        {"Unit_CollisionActorExit", 1},
        {"Unit_CollisionBulletExit", 1},
        {"Unit_CollisionBuildingExit", 1},
        {"Unit_CollisionObstacleExit", 1},
        {"AnimatorVariable", 4},
        {"HitTestAction", 2},
        {"ColliderListener", 1},
        {"ListenColliderAction", 1},
        {"InjuryTask", 1},
        {"SpawnUnitTask", 1},
        {"ActionPlayer.SetTableInstantTask", 1},
        {"TestVTA", 5},
        {"TestVTB", 1},
        {"TestSingletonVT", 1},
        {"TestGameEvent", 1},
    };
    std::map<std::string, int> kinds;
    int total = 0, readOnly = 0, writeOnly = 0, statics = 0, properties = 0, readWriteProperties = 0;
    std::set<std::string> seen;
    const nlohmann::json manifest = Manifest();
    for (const auto& t : manifest["tables"]) {
        const std::string type = t["type"];
        // Unknown types fail at the lookup below, so comparing the sizes afterwards is enough to
        // reveal a type that is listed here but absent from the manifest.
        seen.insert(type);
        ++kinds[t["kind"].get<std::string>()];
        auto it = expected.find(type);
        // This has to be an assertion that stops the test, because the iterator is dereferenced
        // right after it.
        ASSERT_NE(it, expected.end()) << type;
        EXPECT_EQ(static_cast<int>(t["members"].size()), it->second) << type;
        for (const auto& m : t["members"]) {
            ++total;
            // The comparison adds 0 or 1. A missing "access" key means the member can be both read
            // and written.
            readOnly += m.value("access", "") == "read";
            writeOnly += m.value("access", "") == "write";
            // A member counts as static through its own flag or through the kind of its table, and
            // only once if both apply.
            statics += m.value("static", false) || t["kind"] == "static";
            const bool property = m.value("member", "field") == "property";
            properties += property;
            readWriteProperties += property && !m.contains("access");
            if (!property) {
                EXPECT_FALSE(m.contains("access")) << type << "." << m["name"] << ": fields are read-write";
            }
        }
    }
    EXPECT_EQ(seen.size(), expected.size());
    // The totals check one another: 531 base-62 and 161 decimal ids make 692 members, and the 29,
    // 22 and 7 tables by kind make the 58 listed types.
    EXPECT_EQ(total, 692);
    EXPECT_EQ(kinds["instance"], 29);
    EXPECT_EQ(kinds["singleton"], 22);
    EXPECT_EQ(kinds["static"], 7);
    EXPECT_EQ(readOnly, 76);
    EXPECT_EQ(writeOnly, 1);
    EXPECT_EQ(statics, 16);
    EXPECT_EQ(properties, 128);
    // Only properties may restrict access, so the 128 properties are the 76 read-only ones, the
    // single write-only one and these 51.
    EXPECT_EQ(readWriteProperties, 51);
}

// Searches the tables in order and returns null when the type or the name is not found. The result
// points into the manifest passed in, so callers keep that document in a local variable for as
// long as they use the pointer.
const nlohmann::json* Member(const nlohmann::json& manifest, const std::string& type,
                             const std::string& name) {
    for (const auto& t : manifest["tables"]) {
        if (t["type"] != type) continue;
        for (const auto& m : t["members"])
            if (m["name"] == name) return &m;
    }
    return nullptr;
}

TEST(Manifest, PropertiesWithEffectsAreProperties) {
    // Setters that clamp, raise the filter update or run an operation must be called, not bypassed.
    const std::pair<const char*, const char*> members[] = {
        {"LogicUnit", "hp"},
        {"LogicUnit", "maxHp"},
        {"LogicUnit", "team"},
        {"LogicUnit", "Physics_CollideWall"},
        {"LogicUnit", "hpScale"},
        {"LogicUnit", "Physics_LinearVelocity"},
        {"Actor", "Friction"},
        {"Actor", "Func_FreezeFrameBeHit"},
        {"Actor", "PPBonusScale"},
        {"Lilith_Actor", "Skill0_Const_Duration"},
        {"Lilith_Actor", "State_Skill2_Ghost"},
        {"Bullet", "Physics_IsSolidBullet"},
        {"SimpleBullet", "penetrateThinWallCount"},
        {"Building", "NavMeshObstacleEnable"},
        {"ControlPoint", "active"},
        {"DPControlPoint", "active"},
    };
    const nlohmann::json manifest = Manifest();
    for (const auto& [type, name] : members) {
        const nlohmann::json* m = Member(manifest, type, name);
        ASSERT_NE(m, nullptr) << type << "." << name;
        EXPECT_EQ(m->value("member", "field"), "property") << type << "." << name;
        // No "access" key means the property has a setter as well as a getter.
        EXPECT_FALSE(m->contains("access")) << type << "." << name;
    }
    // A counterexample: a plain member must not be marked as a property. A missing "member" key
    // also counts as a field.
    const nlohmann::json* field = Member(manifest, "LogicUnit", "receiveDamageScale");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->value("member", "field"), "field");
}

// These ids are pinned literally, so a regenerated id fails here even if it is unique and well
// formed.
TEST(Manifest, IdsGivenByTheOtherSubsystemsAreKept) {
    const struct {
        const char* type;
        const char* name;
        const char* id;
    } given[] = {
        {"HitTestAction", "hitResult", "p5ny0pBeXy9"},
        {"HitTestAction", "hitTarget", "F7e9H4Zz7o0"},
        {"ListenColliderAction", "currentTarget", "PUSiRLFoCDa"},
        {"ColliderListener", "hitResult", "h8v7JFIInN0"},
        {"AnimatorVariable", "MoveParamter", "xjRLt9l0ZTa"},
        {"AnimatorVariable", "MoveTypeParamter", "jSAobtepK79"},
        {"AnimatorVariable", "MoveXParamter", "PaWMkk3ZE47"},
        {"AnimatorVariable", "MoveYParamter", "5P6uUKXg736"},
        {"ActionPlayer.SetTableInstantTask", "parentTable", "1PEYeyUY4d6"},
    };
    const nlohmann::json manifest = Manifest();
    for (const auto& g : given) {
        const nlohmann::json* m = Member(manifest, g.type, g.name);
        ASSERT_NE(m, nullptr) << g.type << "." << g.name;
        EXPECT_EQ((*m)["id"], g.id) << g.type << "." << g.name;
    }
}

// Writes the given manifest to a temporary directory, runs the generator on it in check mode and
// returns the raw status of the command. Callers distinguish only zero from nonzero. Error output
// is dropped because most callers expect a refusal.
int RunGenerator(const nlohmann::json& manifest, const std::string& name) {
    const auto dir = std::filesystem::temp_directory_path() / ("vargen_" + name);
    std::filesystem::create_directories(dir);
    const auto file = dir / "manifest.json";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the generator opens it.
    std::ofstream(file) << manifest.dump();
    const std::string cmd = "python3 " + std::string(FRAY_SOURCE_DIR) + "/tools/vargen/vargen.py " +
                            file.string() + " --check 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    std::filesystem::remove_all(dir);
    return rc;
}

// The generated accessors of one table type, as text.
std::string GeneratedAccessors(const std::string& table) {
    // The process id in the name keeps test processes that run at the same time from overwriting
    // each other's output.
    const auto file =
        std::filesystem::temp_directory_path() / ("vargen_table_" + std::to_string(::getpid()) + ".cpp");
    const std::string cmd = "python3 " + std::string(FRAY_SOURCE_DIR) + "/tools/vargen/vargen.py " +
                            kManifest + " --accessors " + file.string() + " --table " + table;
    // A failed run is recorded but does not stop the function; the caller then searches whatever
    // text could be read.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(file);
    // The extra parentheses around the first iterator are needed, since without them the line
    // would declare a function instead of a string.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return text;
}

TEST(Manifest, GeneratedAccessorsCallPropertiesAndWriteFields) {
    const std::string units = GeneratedAccessors("LogicUnit");
    for (const char* expected : {"variables::As<LogicUnit>(table)->set_hp(std::move(value))",
                                 "variables::As<LogicUnit>(table)->hp()",
                                 "variables::As<LogicUnit>(table)->set_team(std::move(value))",
                                 "variables::As<LogicUnit>(table)->receiveDamageScale = std::move(value)"})
        EXPECT_NE(units.find(expected), std::string::npos) << expected;
    // Finding the setter call does not rule out a direct assignment elsewhere in the text, so its
    // absence is checked separately. A direct write would skip what the setter does.
    EXPECT_EQ(units.find("->hp = "), std::string::npos);
    const std::string game = GeneratedAccessors("GameVT");
    // A singleton's member is reached through instance(), whereas the LogicUnit accessors above
    // use the table they are handed.
    EXPECT_NE(game.find("variables::AsInstance<GameVT>(GameVT::instance())->team1Score"), std::string::npos);
    EXPECT_NE(game.find("namespace variables {"), std::string::npos);
}

// Only an instance field is named by its address (so that references read it in place); a property,
// a handle and a singleton's member are reached through the accessor alone.
TEST(Manifest, GeneratedAccessorsNameTheAddressOfInstanceFieldsOnly) {
    const std::string units = GeneratedAccessors("LogicUnit");
    for (const char* expected : {"UseFieldRecords(variables::detail::kPlainField<float, "
                                 "decltype(&LogicUnit::receiveDamageScale)>, true, "
                                 "true)",
                                 "variables::detail::FieldOf<float>(&LogicUnit::receiveDamageScale, "
                                 "variables::As<LogicUnit>(table))"})
        EXPECT_NE(units.find(expected), std::string::npos) << expected;
    // hp is a property, so there is no member address to take, and the text must not try to form
    // one.
    EXPECT_EQ(units.find("&LogicUnit::hp"), std::string::npos);
    const std::string game = GeneratedAccessors("GameVT");
    EXPECT_EQ(game.find("UseFieldRecords"), std::string::npos);
    EXPECT_EQ(game.find("FieldAddress"), std::string::npos);
}

// Works like GeneratedAccessors but selects by build instead of by table, so members of one table
// can end up in different outputs.
std::string GeneratedBuild(const std::string& build) {
    const auto file =
        std::filesystem::temp_directory_path() / ("vargen_build_" + std::to_string(::getpid()) + ".cpp");
    const std::string cmd = "python3 " + std::string(FRAY_SOURCE_DIR) + "/tools/vargen/vargen.py " +
                            kManifest + " --accessors " + file.string() + " --build " + build;
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);
    return text;
}

// A pointer is boxed only where its class is complete: the global table's hero lives in the
// variables library, below the units, so its accessor is built with the units.
TEST(Manifest, AMemberBuiltApartFromItsTableIsGeneratedWhereItsClassIsWhole) {
    // The checks run in both directions: team1Score appears only in the lower build and myPlayer
    // only in the battle build. Neither accessor is lost or generated twice between the two.
    const std::string lower = GeneratedBuild("variables");
    EXPECT_NE(lower.find("GameVT::instance())->team1Score"), std::string::npos);
    EXPECT_EQ(lower.find("->myPlayer"), std::string::npos);
    const std::string battle = GeneratedBuild("battle");
    EXPECT_NE(battle.find("variables::AsInstance<GameVT>(GameVT::instance())->myPlayer"), std::string::npos);
    // The battle output needs both headers: one completes the pointed-to class, the other declares
    // the table that holds the pointer.
    EXPECT_NE(battle.find("#include \"units/actor.h\""), std::string::npos);
    EXPECT_NE(battle.find("#include \"variables/game_vt.h\""), std::string::npos);
    EXPECT_EQ(battle.find("GameVT::instance())->team1Score"), std::string::npos);
}

TEST(Manifest, GeneratorRefusesDuplicateAndMalformedIds) {
    nlohmann::json m = Manifest();
    // The unchanged manifest must pass first. Otherwise a generator that cannot run at all would
    // also return nonzero and look like a correct refusal.
    ASSERT_EQ(RunGenerator(m, "ok"), 0);
    nlohmann::json duplicate = m;
    auto& members = duplicate["tables"][0]["members"];
    // Gives the second member the first one's id, which needs a first table with at least two
    // members. The id stays well formed, so duplication is the only reason to refuse it.
    members[1]["id"] = members[0]["id"];
    EXPECT_NE(RunGenerator(duplicate, "dup"), 0);
    // Each text misses one rule: too few characters, six digits instead of seven, one above
    // 2147483647, a leading zero, and eleven characters of which one is a hyphen.
    for (const char* bad : {"short", "123456", "2147483648", "0123456", "abc-defghij"}) {
        // A fresh copy for each case means the generator meets a single bad id at a time, so no
        // case can pass because of an earlier one.
        nlohmann::json malformed = m;
        malformed["tables"][0]["members"][0]["id"] = bad;
        EXPECT_NE(RunGenerator(malformed, "bad"), 0) << bad;
    }
}

}  // namespace
