#include "posix/Slim.h"

#include <malloc.h>

namespace Slim {

void TrimWorkingSet() noexcept { malloc_trim(0); }

}  // namespace Slim
