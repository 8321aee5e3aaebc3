#pragma once

namespace tessel {

// Makes AcquireMixer open the SDL audio device (44100 Hz, 16-bit stereo). The program calls
// it once at start-up, before the sound front end is created.
void UseSdlAudio();

}  // namespace tessel
