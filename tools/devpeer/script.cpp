/*
 * Reads a line-based script and carries out each directive at once, on the given peer or by
 * starting servers. ApplyScript splits off the verb, then treats pings, the server verbs and the
 * verbs that take a role in turn, using the small parsers above it for roles, ids and hex bodies.
 * Ports that were bound are passed to the report callback. The first bad line ends the run with
 * its number in the error, and whatever earlier lines set up stays in place.
 */
#include "script.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace fray::devpeer {
namespace {

bool ParseRole(const std::string& word, Role& role) {
    static const std::pair<const char*, Role> kRoles[] = {{"login", Role::Login},
                                                          {"gate", Role::Gate},
                                                          {"race-tcp", Role::RaceTcp},
                                                          {"race-udp", Role::RaceUdp}};
    for (const auto& [name, r] : kRoles) {
        if (word == name) {
            role = r;
            return true;
        }
    }
    return false;
}

bool ParseId(const std::string& word, std::uint32_t& id) {
    try {
        std::size_t used = 0;
        // Base 16 takes the id with or without 0x. stoul throws when there are no digits or the
        // value is too large, and the catch turns that into false.
        const unsigned long v = std::stoul(word, &used, 16);
        // Trailing characters are refused, as in "12g". The range test matters where unsigned long
        // has 64 bits.
        if (used != word.size() || v > 0xFFFFFFFFul) return false;
        id = static_cast<std::uint32_t>(v);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool ParseHex(std::istringstream& in, std::vector<std::uint8_t>& out) {
    std::string digits, word;
    while (in >> word) digits += word;
    if (digits.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        std::uint32_t b = 0;
        // Two hex digits exactly: the number parser alone would also take a sign such as "+f".
        if (!std::isxdigit(static_cast<unsigned char>(digits[i])) ||
            !std::isxdigit(static_cast<unsigned char>(digits[i + 1])) || !ParseId(digits.substr(i, 2), b))
            return false;
        out.push_back(static_cast<std::uint8_t>(b));
    }
    return true;
}

}  // namespace

bool ApplyScript(DevPeer& peer, const std::string& text, std::string& error,
                 const std::function<void(const std::string&)>& report, ScriptServers* servers) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so the number in an error matches the script as an
        // editor shows it.
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string verb, roleWord;
        if (!(in >> verb)) continue;
        // Always returns false, so a caller can set the error and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (verb == "pings") {
            std::string mode;
            in >> mode;
            if (mode != "answer" && mode != "ignore") return fail("pings takes answer or ignore");
            peer.AnswerPings(mode == "answer");
            continue;
        }
        if (verb == "race-server" || verb == "lockstep" || verb == "devmatch") {
            if (servers == nullptr) return fail(verb + " is not available here");
            std::vector<int> numbers;
            int n = 0;
            while (in >> n) numbers.push_back(n);
            // The loop ends at the end of the line or at a word that is no number. In "2 x" it
            // stops at the x before the end, which is how the mistake shows.
            if (!in.eof()) return fail(verb + " takes whole numbers");
            if (verb == "race-server") {
                // The limit of 255 players makes 254 the highest seat. Seats travel as one byte,
                // and the race server reads 255 as the client's own seat.
                if (numbers.size() < 2 || numbers.size() > 3 || numbers[0] < 1 || numbers[1] < numbers[0] ||
                    numbers[1] > 255)
                    return fail(
                        "race-server takes <clients> <players> [end-frame], 1 <= clients <= players <= 255");
                RaceServerOptions options;
                options.clients = numbers[0];
                options.players = numbers[1];
                if (numbers.size() == 3) options.endFrame = numbers[2];
                auto server = std::make_unique<RaceServer>(options);
                if (!server->Listen()) return fail("race-server cannot listen");
                std::string line = "race-server";
                // The ports are known only after Listen. They appear in seat order, one for each
                // client, so a race with 2 clients prints two numbers.
                for (std::int32_t port : server->ports()) line += " " + std::to_string(port);
                if (report) report(line);
                server->Start();
                // Moving the unique_ptr leaves the server itself where it is, which its polling
                // thread and callback contexts depend on.
                servers->race.push_back(std::move(server));
            } else {
                // Shared by lockstep and devmatch, which both need a lockstep server. They part
                // further down, where lockstep is done after reporting its port.
                if (numbers.empty() || numbers.size() > 3 || numbers[0] < 1 ||
                    (numbers.size() > 1 && numbers[1] < 1))
                    return fail(verb + " takes <clients> [report-interval >= 1] [end-frame]");
                LockstepServerOptions options;
                options.clients = numbers[0];
                if (numbers.size() > 1) options.reportInterval = numbers[1];
                if (numbers.size() > 2) options.endFrame = numbers[2];
                DevMatchSettings settings;
                try {
                    settings = DevMatchSettings::Load();
                } catch (const std::exception& e) {
                    return fail(e.what());
                }
                DevMatchSettings lockstepSettings = settings;
                if (verb == "devmatch") lockstepSettings.port = 0;  // beside the match server
                auto server = std::make_unique<LockstepServer>(lockstepSettings, options);
                const std::int32_t port = server->Listen();
                if (port < 0)
                    return fail(verb + " cannot listen on " + settings.bind + ":" +
                                std::to_string(lockstepSettings.port));
                // Running before the match server exists, so a match result never names a server
                // that isn't polling yet.
                server->Start();
                servers->lockstep.push_back(std::move(server));
                if (verb == "lockstep") {
                    if (report) report("lockstep " + std::to_string(port));
                    continue;
                }
                MatchServerOptions matchOptions;
                // A match is made of exactly as many peers as the lockstep server was set up for.
                matchOptions.matchCount = options.clients;
                matchOptions.lockstepIp = settings.bind;
                matchOptions.lockstepPort = port;
                matchOptions.lockstepKey = settings.connectKey;
                // Takes the unchanged settings and so listens on the configured port, while
                // matchOptions carries the port the lockstep server really got.
                auto match = std::make_unique<MatchServer>(settings, matchOptions);
                const std::int32_t matchPort = match->Listen();
                if (matchPort < 0)
                    return fail("devmatch cannot listen on " + settings.bind + ":" +
                                std::to_string(settings.port));
                match->Start();
                servers->match.push_back(std::move(match));
                if (report) report("devmatch " + std::to_string(matchPort) + " " + std::to_string(port));
            }
            continue;
        }
        Role role{};
        if (!(in >> roleWord) || !ParseRole(roleWord, role)) return fail("unknown role '" + roleWord + "'");
        if (verb == "listen") {
            int port = -1;
            // Port 0 is allowed, which is why the bound port is reported below and not the one
            // asked for.
            if (!(in >> port) || port < 0 || port > 65535) return fail("listen needs a port");
            const std::int32_t bound = peer.Listen(role, "127.0.0.1", port);
            if (bound < 0) return fail("cannot listen on port " + std::to_string(port));
            if (report) report(roleWord + " " + std::to_string(bound));
        } else if (verb == "greet" || verb == "on") {
            std::string idWord;
            std::uint32_t id = 0;
            if (!(in >> idWord) || !ParseId(idWord, id)) return fail("bad command id '" + idWord + "'");
            std::uint32_t replyId = 0;
            // In "on gate 10 reply 20 0a 0b" the ids are 0x10 and 0x20 and the body is the bytes
            // 10 and 11. A greet line has no reply part, so its body follows the first id.
            if (verb == "on") {
                std::string reply, replyWord;
                if (!(in >> reply) || reply != "reply") return fail("on needs 'reply <cmd-id>'");
                if (!(in >> replyWord) || !ParseId(replyWord, replyId))
                    return fail("bad reply id '" + replyWord + "'");
            }
            std::vector<std::uint8_t> body;
            if (!ParseHex(in, body)) return fail("bad body hex");
            if (verb == "greet") {
                peer.Greet(role, MakePacket(id, body));
            } else {
                peer.Reply(role, id, MakePacket(replyId, body));
            }
        } else {
            return fail("unknown directive '" + verb + "'");
        }
    }
    return true;
}

}  // namespace fray::devpeer
