// The development peer's script: one directive per line, '#' starts a comment.
//   listen <login|gate|race-tcp|race-udp> <port>
//   greet  <role> <cmd-id> [body hex]          sent to every new connection of the role
//   on     <role> <cmd-id> reply <cmd-id> [body hex]
//   pings  <answer|ignore>
//   race-server <clients> <players> [end-frame]   a race server; one port per client, reported as
//                                                 "race-server <port> ..."
//   lockstep <clients> [report-interval] [end-frame]   the development lockstep server on the port
//                                                 and address of its settings, reported as "lockstep <port>"
//   devmatch <clients> [report-interval] [end-frame]   the match server on the settings' port and a
//                                                 lockstep server beside it, "devmatch <port> <lockstep
//                                                 port>"
// Ids are hexadecimal (0x prefix optional); a body is hex digits, spaces allowed between bytes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dev_peer.h"
#include "lockstep_server.h"
#include "match_server.h"
#include "race_server.h"

namespace fray::devpeer {

/// The servers a script started (they poll on threads of their own).
struct ScriptServers {
    std::vector<std::unique_ptr<RaceServer>> race;
    std::vector<std::unique_ptr<LockstepServer>> lockstep;
    std::vector<std::unique_ptr<MatchServer>> match;
};

/// Applies a script to the peer; false with a message naming the line on the first bad directive.
/// Listening ports are reported through `report` as "<role> <port>". Without `servers` the
/// race-server and lockstep directives are refused.
bool ApplyScript(DevPeer& peer, const std::string& text, std::string& error,
                 const std::function<void(const std::string&)>& report, ScriptServers* servers = nullptr);

}  // namespace fray::devpeer
