// Entry point: start-up, the message loop, and the one place where fatal errors are reported.
#include <windows.h>

#include "forms/Forms_win.h"
#include "forms/RuntimeError.h"
#include "win/gen_brivel.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    gen_brivel::Program program;
    try {
        gen_brivel::Main(program);
        return forms::RunMessageLoop();
    } catch (const forms::RuntimeError& error) {
        // The bar goes first, so that no timer runs under the report and no bar is left showing.
        program.Form.reset();
        forms::MsgBox(error.what(), MB_OK | MB_ICONSTOP);
        return 1;
    }
}
