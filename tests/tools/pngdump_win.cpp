// By hand, not a test: PNG files as the Windows bar loads them (the system's imaging component), one
// line each (PngDump.h).
#include "PngDump.h"
#include "forms/Forms_win.h"
#include "forms/PngDecode_win.h"

int main(int argc, char** argv) { return pngdump::Run(argc, argv, &forms::ReadFile, &forms::DecodePng); }
