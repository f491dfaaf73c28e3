// pad_show.cpp -- anim1 in its window, exactly as the program runs, with a
// gamepad that a script plugs in and plays: SDL's virtual game controller,
// driven by the lines of a named pipe (the first argument; the rest is
// anim1's command line):
//   attach | detach | press BUTTON | release BUTTON | axis AXIS VALUE
// with SDL's names of buttons and axes (dpleft, b, start, leftx ...).
// Each change is held until the program's SDL has taken it in, as a real
// pad's driver queues every change: SDL's virtual pad keeps only its last
// state, and a press let go before SDL looked would never have been.
#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "platform/pc/kit/program.h"
#include "platform/pc/sdl/window.h"
#include "platform/pc/term/terminal.h"
#include "sets/sets.h"

namespace {

// SDL's updates of the virtual pad, in the program's thread.
std::atomic<int> g_updates;
void updated(void*) { ++g_updates; }

// Waits until SDL has taken the change in: the update after the one under
// way (which may have read the state before the change) is over once the
// next one begins.
void taken_in() {
    int at = g_updates;
    while (g_updates < at + 2) usleep(1000);
}

[[noreturn]] void refuse(const char* line, const char* why) {
    fprintf(stderr, "pad_show: '%s': %s\n", line, why);
    fflush(stderr);
    _exit(3);
}

void play(const char* pipe_path) {
    FILE* script = fopen(pipe_path, "r");
    if (script == nullptr) refuse(pipe_path, "cannot be opened");
    SDL_Joystick* pad = nullptr;
    int device = -1;
    char line[128];
    while (fgets(line, sizeof line, script) != nullptr) {
        line[strcspn(line, "\n")] = '\0';
        char word[16] = "", name[32] = "";
        int value = 0;
        sscanf(line, "%15s %31s %d", word, name, &value);
        if (strcmp(word, "attach") == 0) {
            // The program's controllers are started at its first look for
            // input, once its window is up.
            while (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) usleep(1000);
            SDL_VirtualJoystickDesc desc{};
            desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
            desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
            desc.name = "scripted pad";
            desc.Update = updated;
            device = SDL_JoystickAttachVirtualEx(&desc);
            if (device < 0) refuse(line, SDL_GetError());
            pad = SDL_JoystickOpen(device);
            if (pad == nullptr) refuse(line, SDL_GetError());
            // Played once the program has opened it as its controller.
            while (SDL_GameControllerFromInstanceID(SDL_JoystickInstanceID(pad)) == nullptr) usleep(1000);
        } else if (pad == nullptr) {
            refuse(line, "no pad attached");
        } else if (strcmp(word, "detach") == 0) {
            SDL_JoystickClose(pad);
            pad = nullptr;
            if (SDL_JoystickDetachVirtual(device) != 0) refuse(line, SDL_GetError());
        } else if (strcmp(word, "press") == 0 || strcmp(word, "release") == 0) {
            SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name);
            if (button == SDL_CONTROLLER_BUTTON_INVALID) refuse(line, "no such button");
            SDL_JoystickSetVirtualButton(pad, button, word[0] == 'p' ? 1 : 0);
            taken_in();
        } else if (strcmp(word, "axis") == 0) {
            SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name);
            if (axis == SDL_CONTROLLER_AXIS_INVALID) refuse(line, "no such axis");
            SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(value));
            taken_in();
        } else {
            refuse(line, "not a command");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: pad_show PIPE [anim1 options]\n");
        return 2;
    }
    std::thread(play, argv[1]).detach();
    argv[1] = argv[0];
    return run_window_program("anim1", anim1_entry, argc - 1, argv + 1, sdl_window_backend, &terminal_backend);
}
