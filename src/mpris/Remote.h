#pragma once
// The bar's remote control on Linux: MPRIS commands to a media player over the session bus.
//
// It keeps its own picture of the players on the bus (who is there, who plays, who was active last)
// from signals, so choosing a player costs no round trip, and it never waits for anyone: every call
// is asynchronous with a time-out of one second. It runs in its owner's event loop, with the bus's
// descriptor (waited on for what sd-bus asks, which changes after every call) and sd-bus's next
// deadline registered there; while no reply is awaited it has no deadline, so an idle remote never
// wakes the loop. It connects to the bus only when first used (Connect(), or the first command):
// until then it waits on nothing and libsystemd is not even loaded. Without a session bus, or once
// it has gone away, it waits on nothing again and every command is dropped.
#include <memory>
#include <string>

#include "core/Buttons.h"
#include "posix/EventLoop.h"

namespace mpris {

// The buttons' commands, as the core's button table names them.
using core::buttons::Command;

class Remote {
public:
    // playerPrefix: "" chooses automatically; "vlc" or "org.mpris.MediaPlayer2.vlc" picks the
    // players whose bus names start with it (see core/PlayerChoice.h).
    // The loop must outlive the remote.
    Remote(std::string playerPrefix, posix::EventLoop& loop);
    ~Remote();
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    // The player setting from now on, as for the constructor: the next command's choice takes it.
    void SetPlayer(std::string playerPrefix);

    // Loads sd-bus, connects and starts the first look at the bus, once; later calls do nothing, and
    // so does a missing bus. From then on the remote follows the players.
    void Connect() noexcept;

    // Connects if that has not been done, then sends the command to the chosen player and returns
    // at once; no player, nothing sent. Commands given during the first look at the bus wait, in
    // order, until the answers in hand settle the choice (core/PlayerChoice.h, ChoosePlayerNow), or
    // for a short grace at most once the names are in: never for a player's time-out.
    void Execute(Command command) noexcept;

    // The bus's descriptor, -1 when there is no bus.
    int Fd() const noexcept;

    // The bus name the next command would go to, "" for none (during the first look, once the
    // grace is over).
    std::string Target() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mpris
