// xinput_stand_in.cpp -- XInput for the Windows programs' tests under wine,
// which has no pad to offer: a DLL of XInput's name (xinput1_4.dll) put
// beside a program, as Windows loads a DLL from the program's folder
// first.  Its one pad, in slot 0, is what the file pad.txt in the current
// folder says, "SEQUENCE BUTTONS LX LY" (XInput's button bits and its left
// stick, up positive); without the file no pad is plugged in.  Each
// sequence number once handed to the program is written to pad_seen.txt,
// so that the test holds a state until the program has read it, as a
// finger holds a button until the program's next look.
#include <windows.h>
#include <stdio.h>

namespace {

// XInput's own records, as its header declares them.
struct Gamepad {
    WORD buttons;
    BYTE left_trigger, right_trigger;
    SHORT left_x, left_y, right_x, right_y;
};
struct State {
    DWORD packet;
    Gamepad pad;
};

State g_last;
bool g_plugged;
DWORD g_seen;

void note_seen(DWORD sequence) {
    if (sequence == g_seen) return;
    g_seen = sequence;
    FILE* seen = fopen("pad_seen.part", "wb");
    if (seen == nullptr) return;
    fprintf(seen, "%lu\n", static_cast<unsigned long>(sequence));
    fclose(seen);
    MoveFileExA("pad_seen.part", "pad_seen.txt", MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD slot, State* state) {
    if (slot != 0) return ERROR_DEVICE_NOT_CONNECTED;
    FILE* script = fopen("pad.txt", "r");
    if (script != nullptr) {
        unsigned long sequence = 0;
        unsigned buttons = 0;
        int x = 0, y = 0;
        if (fscanf(script, "%lu %u %d %d", &sequence, &buttons, &x, &y) == 4) {
            g_last = {static_cast<DWORD>(sequence), {static_cast<WORD>(buttons), 0, 0, static_cast<SHORT>(x),
                                                      static_cast<SHORT>(y), 0, 0}};
            g_plugged = true;
        }
        fclose(script);
    } else {
        g_plugged = false;
    }
    if (!g_plugged) return ERROR_DEVICE_NOT_CONNECTED;
    *state = g_last;
    note_seen(g_last.packet);
    return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetCapabilities(DWORD, DWORD, void*) {
    return ERROR_DEVICE_NOT_CONNECTED;
}
