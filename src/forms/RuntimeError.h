#pragma once
// The one kind of fatal error: thrown where a failure is found, with a message that names what
// failed; WinMain reports it and ends the program.
#include <stdexcept>
#include <string>

namespace forms {

class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace forms
