// Wheel turns as zoom steps (functions).
#pragma once
// Wheel turns as zoom steps: a mouse reports 120 per notch, a touchpad smaller pieces.
namespace shell {

// Adds delta to pending and returns the whole notches completed (signed: + away from the
// user); what is left of a notch stays pending for the next turn.
int wheelSteps(int& pending, int delta);

}  // namespace shell
