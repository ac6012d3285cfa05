// The development peer's script: one directive per line, '#' starts a comment.
//   listen <login|gate|race-tcp|race-udp> <port>
//   greet  <role> <cmd-id> [body hex]          sent to every new connection of the role
//   on     <role> <cmd-id> reply <cmd-id> [body hex]
//   pings  <answer|ignore>
// Ids are hexadecimal (0x prefix optional); a body is hex digits, spaces allowed between bytes.
#pragma once

#include <string>

#include "dev_peer.h"

namespace fray::devpeer {

/// Applies a script to the peer; false with a message naming the line on the first bad directive.
/// Listening ports are reported through `report` as "<role> <port>".
bool ApplyScript(DevPeer& peer, const std::string& text, std::string& error,
                 const std::function<void(const std::string&)>& report);

}  // namespace fray::devpeer
