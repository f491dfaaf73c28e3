// tone.h -- the speaker as sound samples.
#pragma once

#include <stdint.h>

// The speaker: a square wave that fades in and out over a few
// milliseconds, so that it never clicks.
constexpr int tone_sample_rate = 48000;
constexpr float tone_volume = 0.12f;                          // of full scale
constexpr int tone_fade_samples = tone_sample_rate * 4 / 1000;  // 4 ms
struct ToneWave {
    double phase;  // 0 to 1 through one period
    double step;   // per sample: the last tone's frequency / rate
    float level;
};
// count mono samples of the wave for timer divisor (0: silence); returns
// whether it has fallen silent.
bool fill_tone(ToneWave* wave, uint16_t divisor, float* out, int count);
