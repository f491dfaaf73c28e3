// tone.cpp -- the speaker's square wave, faded in and out.
#include "platform/pc/kit/tone.h"

#include "platform/common/timer_chip.h"

bool fill_tone(ToneWave* wave, uint16_t divisor, float* out, int count) {
    constexpr float fade_step = tone_volume / tone_fade_samples;
    float target = divisor != 0 ? tone_volume : 0.0f;
    // After a tone the wave keeps its frequency while it fades out.
    if (divisor != 0) wave->step = static_cast<double>(pit_hz) / divisor / tone_sample_rate;
    for (int i = 0; i < count; ++i) {
        if (wave->level < target)
            wave->level = wave->level + fade_step > target ? target : wave->level + fade_step;
        else if (wave->level > target)
            wave->level = wave->level - fade_step < target ? target : wave->level - fade_step;
        wave->phase += wave->step;
        if (wave->phase >= 1.0) wave->phase -= 1.0;
        out[i] = wave->phase < 0.5 ? wave->level : -wave->level;
    }
    return wave->level == 0.0f && target == 0.0f;
}
