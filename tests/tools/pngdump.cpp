// By hand, not a test: PNG files as the Linux bars load them (libpng), one line each (PngDump.h).
#include "PngDump.h"

#include "posix/Files.h"
#include "posix/PngDecode.h"

int main(int argc, char** argv) { return pngdump::Run(argc, argv, &posix::ReadFile, &posix::DecodePng); }
