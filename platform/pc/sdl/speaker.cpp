// speaker.cpp -- the emulated PC's speaker as an SDL audio square wave, on a
// device opened off the main thread.
#include "platform/pc/sdl/speaker.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <thread>

#include "platform/pc/sdl/quiet.h"
#include "platform/pc/kit/tone.h"

namespace {

// Shared with the opening thread and with SDL's audio thread.
std::atomic<uint16_t> g_divisor{0};
std::atomic<bool> g_silent{true};
std::atomic<SDL_AudioDeviceID> g_device{0};
ToneWave g_wave;  // SDL's audio thread only

// Main thread only.
std::thread g_opener;
bool g_open_started = false;

void fill_audio(void*, Uint8* stream, int bytes) {
    bool silent = fill_tone(&g_wave, g_divisor.load(std::memory_order_relaxed), reinterpret_cast<float*>(stream),
                            bytes / static_cast<int>(sizeof(float)));
    g_silent.store(silent, std::memory_order_relaxed);
}

int open_device() {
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

}  // namespace

void speaker_open() {
    if (g_open_started) return;
    g_open_started = true;
    g_opener = std::thread([] { with_stderr_quiet(open_device); });
}

void speaker_tone(uint16_t divisor) {
    g_divisor.store(divisor);
    SDL_AudioDeviceID device = g_device.load();
    if (divisor != 0 && device != 0) SDL_PauseAudioDevice(device, 0);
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
    if (g_opener.joinable()) g_opener.join();
    SDL_AudioDeviceID device = g_device.exchange(0);
    if (device == 0) return;
    g_divisor.store(0);
    // Let a sounding tone fade instead of cutting it with a click.
    uint64_t until = SDL_GetTicks64() + 50;
    while (!g_silent.load() && SDL_GetTicks64() < until) SDL_Delay(2);
    SDL_CloseAudioDevice(device);
}
