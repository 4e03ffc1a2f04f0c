// The timetable of one slide inside a show: when a timed slide's time is up and how dark the
// fade overlay is at a moment of the slide's time. A slide fades in from black during its
// fade-in, shows for its show time, then fades out to black during its fade-out; a slide in
// mode 1 stays (it is never left and never fades out).
#pragma once

struct SlideTimes {
  int mode = 0;
  float fadeIn = 1.0f;
  float fadeOut = 1.0f;
  float showTime = 10.0f;
};

// True when the show leaves a timed slide after `elapsed` seconds (strictly past fade-in, show
// and fade-out).
bool SlideTimeIsUp(const SlideTimes& times, double elapsed);

// Alpha of the black overlay at `elapsed` seconds of the slide: (fadeIn - e) / fadeIn while
// fading in, (e - (fadeIn + showTime)) / fadeOut while fading out, else 0. Always within 0..1:
// times before the slide began give 1, a NaN time or NaN result gives 0, a fade-out of 0 jumps
// straight to black.
float SlideFadeAlpha(const SlideTimes& times, double elapsed);
