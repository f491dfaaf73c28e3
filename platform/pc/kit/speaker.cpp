// speaker.cpp -- the emulated PC's speaker as an SDL audio square wave, on a
// device opened off the main thread, which the end never waits for.
#include "platform/pc/kit/speaker.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

#include "platform/pc/kit/tone.h"

namespace {

// Shared with the opening thread and with SDL's audio thread.
std::atomic<uint16_t> g_divisor{0};
std::atomic<bool> g_silent{true};
std::atomic<SDL_AudioDeviceID> g_device{0};
ToneWave g_wave;  // SDL's audio thread only

// Main thread only.
bool g_open_started = false;
SDL_LogOutputFunction g_sdl_log = nullptr;
void* g_sdl_log_data = nullptr;

void fill_audio(void*, Uint8* stream, int bytes) {
    bool silent = fill_tone(&g_wave, g_divisor.load(std::memory_order_relaxed), reinterpret_cast<float*>(stream),
                            bytes / static_cast<int>(sizeof(float)));
    g_silent.store(silent, std::memory_order_relaxed);
}

// SDL's own word on its sound drivers (the file driver announces itself as
// critical) is not the program's; the rest of SDL's log goes where it went.
void sdl_log(void* data, int category, SDL_LogPriority priority, const char* message) {
    if (category == SDL_LOG_CATEGORY_AUDIO) return;
    if (g_sdl_log != nullptr) g_sdl_log(data, category, priority, message);
}

// The ALSA library tells of a machine without a sound card in eight lines
// of its own on standard error; its error handler takes them instead.
// Standard error itself stays as it is: it is the whole process's, and a
// thread that says why the program ends must be heard while the device
// opens, however long that takes.  The handler's type is the library's:
// file, line, function, error, then a printf format and its arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

void quiet_alsa() {
    // Loaded already where SDL links it; SDL gets this same library where it
    // loads it itself.  The library stays loaded.
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(alsa_quiet);
}

int open_device() {
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    SDL_AudioSpec want{};
    want.freq = tone_sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill_audio;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    g_device.store(device);
    // A tone that began while the device was opening sounds now; speaker_tone
    // starts any later one itself.
    if (g_divisor.load() != 0) SDL_PauseAudioDevice(device, 0);
    return 0;
}

void* opener(void*) {
    open_device();
    return nullptr;
}

}  // namespace

void speaker_open() {
    if (g_open_started) return;
    g_open_started = true;
    SDL_LogGetOutputFunction(&g_sdl_log, &g_sdl_log_data);
    SDL_LogSetOutputFunction(sdl_log, g_sdl_log_data);
    // Nobody joins the thread: an open that never ends (a sound server that
    // takes the connection and never answers, a file device that nobody
    // reads) is left to the process's end.  Without a thread there is no
    // sound.
    pthread_t thread;
    if (pthread_create(&thread, nullptr, opener, nullptr) == 0) pthread_detach(thread);
}

void speaker_tone(uint16_t divisor) {
    g_divisor.store(divisor);
    SDL_AudioDeviceID device = g_device.load();
    if (divisor != 0 && device != 0) SDL_PauseAudioDevice(device, 0);
}

bool speaker_has_device() {
    return g_device.load() != 0;
}

uint16_t speaker_divisor() {
    return g_divisor.load();
}

void speaker_rest_if_silent() {
    SDL_AudioDeviceID device = g_device.load();
    if (device == 0 || g_divisor.load() != 0 || !g_silent.load()) return;
    if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING) SDL_PauseAudioDevice(device, 1);
}

void speaker_let_go() {
    g_divisor.store(0);
    if (g_device.load() == 0) return;
    // Let a sounding tone fade instead of cutting it with a click.  The
    // device is not closed: that waits for SDL's audio thread, which a sound
    // server that stopped answering holds for good.  It goes with the
    // process, as the window does.
    uint64_t until = SDL_GetTicks64() + 50;
    while (!g_silent.load() && SDL_GetTicks64() < until) SDL_Delay(2);
}
