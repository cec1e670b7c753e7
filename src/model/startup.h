// Start-up values of the program state.
#pragma once

namespace zolka {

struct ProgramState;

// The planet's start position: far away, where it has no effect. A planet
// left there is no planet of the model, whatever its q.
constexpr float parkedxpl = 10000;
constexpr float parkedypl = -10000;
// True when the model has a planet: q > 0 and not at the start position.
bool has_planet(const ProgramState& s);

// Sets the model, planet, correction, prior and fit-control start values.
void initparms();
// Marks the x,y and u,a maps as out of date; called after every command that
// can change the model or the data.
void needs();
// Start-up of the state without the plot styles: data and file names emptied,
// initparms, needs, white background. The command loop's initzolka adds the
// sites' plot symbols and colours.
void initstate();
// Empties the whole state and sets the start values (tests use it).
void reset_state();

}  // namespace zolka
