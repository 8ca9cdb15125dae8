#pragma once
// The bar's remote control on Linux: MPRIS commands to a media player over the session bus.
//
// It keeps its own picture of the players on the bus (who is there, who plays, who was active last)
// from signals, so choosing a player costs no round trip, and it never waits for anyone: every call
// is asynchronous with a time-out of one second. The owner's poll() loop drives it:
//
//     pollfd p{remote.Fd(), remote.Events(), 0};     // read all three afresh before every poll()
//     poll(&p, 1, remote.TimeoutMs());               // with the bar's other descriptors
//     if (p.revents || timed out) remote.Process();
//
// TimeoutMs() is -1 while no reply is awaited, so an idle remote never wakes the loop. It connects to
// the bus only when first used (Connect(), or the first command): until then Fd() is -1 and
// libsystemd is not even loaded. Without a session bus, or once it has gone away, Fd() stays -1 and
// every command is dropped.
#include <memory>
#include <string>

#include "core/Buttons.h"

namespace mpris {

// The buttons' commands, as the core's button table names them.
using buttons::Command;

class Remote {
public:
    // playerPrefix: "" chooses automatically; "vlc" or "org.mpris.MediaPlayer2.vlc" picks the
    // players whose bus names start with it (see core/PlayerChoice.h).
    explicit Remote(std::string playerPrefix);
    ~Remote();
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    // Loads sd-bus, connects and starts the first look at the bus, once; later calls do nothing, and
    // so does a missing bus. From then on the remote follows the players.
    void Connect() noexcept;

    // Connects if that has not been done, then sends the command to the chosen player and returns
    // at once; no player, nothing sent. A command given before the first look at the bus has been
    // answered waits for that answer.
    void Execute(Command command) noexcept;

    int Fd() const noexcept;         // -1 when there is no bus
    short Events() const noexcept;   // poll() events to wait for on Fd()
    int TimeoutMs() const noexcept;  // -1 when nothing is pending
    void Process() noexcept;         // after poll() says Fd() is ready or the timeout passed

    // The bus name the next command would go to, "" for none.
    std::string Target() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mpris
