#ifndef TARNWICK_APP_SHELL_CLOCK_H
#define TARNWICK_APP_SHELL_CLOCK_H

// Milliseconds of wall-clock time since the process started (1000 ticks per
// second), from a monotonic clock: CPU time would stand still while the
// program waits for events.
long long ClockMs();

#endif
