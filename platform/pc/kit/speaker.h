// speaker.h -- the emulated PC's speaker on the host's sound card.  The
// device is opened on a thread of its own, since opening it can take a
// tenth of a second and more (a sound library looking for a card that is
// not there), and neither a frame nor a key waits for it.
#pragma once

#include <stdint.h>

// Starts opening the sound device in the background; later calls do
// nothing.  Without a sound card the speaker stays silent.
void speaker_open();
// A square wave for timer divisor, or silence for 0, from as soon as the
// device is open.
void speaker_tone(uint16_t divisor);
// Whether the sound device is open: the speaker sounds.
bool speaker_has_device();
// The divisor last set, 0 for silence.
uint16_t speaker_divisor();
// Stops the device's thread once a tone has faded out, so that silence
// costs nothing.
void speaker_rest_if_silent();
// Silences the speaker for the end: a sounding tone fades out, for 50 ms at
// most.  Nothing waits for the device, open or opening; the process's end
// takes it, and its threads.
void speaker_let_go();
