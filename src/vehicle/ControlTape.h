#pragma once
// A tape of the controls a car takes at each fixed step: recording one drive, or playing it back
// in place of the driver. A car asks the engine's tape (a service, when there is one) at every
// step, just before it drives; a played-back drive with the same start is the same drive, to the bit.

#include "vehicle/CarControls.h"

namespace vehicle {

class CarController;

class ControlTape {
public:
    virtual ~ControlTape() = default;
    // Called by `car` at each fixed step with the controls it is about to use; a player of a tape
    // replaces them.
    virtual void step(const CarController& car, CarControls& controls) = 0;
};

}  // namespace vehicle
