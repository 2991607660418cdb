// The user's side of plan files: the name proposed for a plan, the plans folder, and the
// open and save-as dialogs over the world's plan.
#pragma once

#include <string>

#include "navigation/FlightPlan.h"
#include "platform/base/WinTypes.h"

// "<first>to<last>.Pln"; "Untitled.Pln" for a plan without nodes.
std::string ProposedPlanFileName(const FlightPlan& plan);
// The region's plans folder, created when missing.
std::string EnsureFlightPlanFolder();

// Through the save dialog; 0 when cancelled or when the write failed (the user was told and
// the old file is unchanged), 1 when saved.
int SaveFlightPlanAs(plat::Hwnd owner);
// A name is a plan in the plans folder; null asks through the open dialog. A plan that does
// not load is reported and the active plan stays.
bool OpenFlightPlanFile(const char* name);
// The aircraft the plan was made for, when it is not the one flying: the new aircraft starts
// with the magnetic compass shown, the DME on N1 and the forward cockpit view.
void SwitchToPlanAircraft(FlightPlan& plan);
// The message naming a plan file that did not load and why.
void ReportPlanLoadFailure(PlanLoadResult result, const char* path);
