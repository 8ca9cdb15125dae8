#pragma once
// The one kind of fatal error: thrown where a failure is found, with a message that names what
// failed; main reports it and ends the program.
#include <stdexcept>
#include <string>

namespace posix {

class Fatal : public std::runtime_error {
public:
    explicit Fatal(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace posix
