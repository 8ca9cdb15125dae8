#include <cstdio>

#include "skin/Console.h"

namespace skin::console {

std::vector<std::string> Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void Print(std::string_view text) noexcept { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace skin::console
