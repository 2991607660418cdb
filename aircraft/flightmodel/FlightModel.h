// The flight model's motion, all of it: the fast step and its force step, ground contact
// with bounce and crash, the attitude and velocity integration, the double-precision
// aerodynamics by aircraft type, and the engine and fuel model. All of it works on
// gFlightModelState on the main thread, once per fast step.
//
// Everything outside the flight model is reached through app/services: the world's flags
// through gWorld, the panel's engine levers and stops through svc::Cockpit, the engine
// voices and the touchdown and crash sounds through svc::EngineSound, the weather through
// svc::Weather, the camera views through svc::Scenery and ATC through svc::Atc.
#pragma once

#include "aircraft/flightmodel/AeroForces.h"
#include "aircraft/flightmodel/Attitude.h"
#include "aircraft/flightmodel/EngineModel.h"
#include "aircraft/flightmodel/FlightModelStep.h"
#include "aircraft/flightmodel/GroundContact.h"
