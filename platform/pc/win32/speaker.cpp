// speaker.cpp -- the emulated PC's speaker as a square wave through
// waveOut: a thread of its own opens the device and keeps a few short
// buffers of the shared wave (kit/tone.h) queued while it sounds, and
// queues none while it is silent.  Without a sound device the show is
// silent.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>

#include "platform/pc/kit/tone.h"
#include "platform/pc/win32/win32_host.h"

namespace {

// Four buffers of 512 samples: some 40 ms between a tone asked for and
// heard, and room enough for a late wake of the thread.
constexpr int buffer_count = 4;
constexpr int buffer_samples = 512;
// How long a sounding tone may take to fade at the end.
constexpr DWORD fade_wait_ms = 100;

struct Speaker {
    std::atomic<uint16_t> divisor;
    std::atomic<bool> quit;
    HANDLE wake;    // a new tone, or the end
    HANDLE thread;
    ToneWave wave;  // the thread's only
};
Speaker g_speaker;

struct Buffer {
    WAVEHDR header;
    int16_t samples[buffer_samples];
};

// Fills and queues every buffer the device has done with; whether the wave
// has fallen silent.
bool feed(HWAVEOUT device, Buffer* buffers, bool silent) {
    for (int i = 0; i < buffer_count; ++i) {
        WAVEHDR& header = buffers[i].header;
        if ((header.dwFlags & WHDR_INQUEUE) != 0) continue;
        uint16_t divisor = g_speaker.divisor.load();
        if (divisor == 0 && silent) continue;
        float wave[buffer_samples];
        silent = fill_tone(&g_speaker.wave, divisor, wave, buffer_samples);
        for (int s = 0; s < buffer_samples; ++s) buffers[i].samples[s] = static_cast<int16_t>(wave[s] * 32767.0f);
        waveOutWrite(device, &header, sizeof header);
    }
    return silent;
}

DWORD WINAPI sound(void*) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = tone_sample_rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = tone_sample_rate * 2;
    HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HWAVEOUT device = nullptr;
    if (done == nullptr || waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done), 0,
                                       CALLBACK_EVENT) != MMSYSERR_NOERROR)
        return 0;
    static Buffer buffers[buffer_count];
    for (Buffer& buffer : buffers) {
        buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.samples);
        buffer.header.dwBufferLength = sizeof buffer.samples;
        waveOutPrepareHeader(device, &buffer.header, sizeof buffer.header);
    }
    HANDLE events[2] = {done, g_speaker.wake};
    bool silent = true;
    while (!g_speaker.quit.load()) {
        silent = feed(device, buffers, silent);
        WaitForMultipleObjects(2, events, FALSE, INFINITE);
    }
    // Let a sounding tone fade instead of cutting it with a click.
    DWORD until = GetTickCount() + fade_wait_ms;
    while (!silent && GetTickCount() < until) {
        silent = feed(device, buffers, silent);
        WaitForSingleObject(done, 10);
    }
    waveOutReset(device);
    for (Buffer& buffer : buffers) waveOutUnprepareHeader(device, &buffer.header, sizeof buffer.header);
    waveOutClose(device);
    return 0;
}

}  // namespace

void speaker_open() {
    if (g_speaker.thread != nullptr) return;
    g_speaker.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (g_speaker.wake == nullptr) return;
    g_speaker.thread = CreateThread(nullptr, 0, sound, nullptr, 0, nullptr);
}

void speaker_tone(uint16_t divisor) {
    g_speaker.divisor.store(divisor);
    if (g_speaker.wake != nullptr) SetEvent(g_speaker.wake);
}

void speaker_let_go() {
    if (g_speaker.thread == nullptr) return;
    g_speaker.divisor.store(0);
    g_speaker.quit.store(true);
    SetEvent(g_speaker.wake);
    WaitForSingleObject(g_speaker.thread, fade_wait_ms * 3);
}
