// The focus vessel's data for the client (answer to "02").
#pragma once

#include <cstdint>

#include "host/api/HostApi.h"
#include "xml/XmlDocument.h"

class BurnwiseCore;

// One snapshot of the focus vessel; lives for one answer. Vectors are in the
// exchanged frame (host x, host z, host y), relative to the gravity reference.
struct VesselData {
  const char* name;      // the host's name string, not copied
  double emptyMass;      // kg: own empty mass plus everything docked or attached
  double fuelMass;       // kg: own propellant only
  double mainEngineISP;  // m/s: main group's total thrust over its propellant flow; 0 without one
  double mainEngineThrust;  // N: sum over the main-engine group
  VECTOR3 initialPosition;  // m
  VECTOR3 initialVelocity;  // m/s
  double epoch;             // s since MJD 0
  std::int32_t celBodyId;   // index of the gravity reference in the body list
};

// Snapshot of the focus vessel at mjd; binds it as the controlled vessel.
// False, with the binding kept, when the host has no focus vessel.
bool TakeVesselSnapshot(BurnwiseCore& core, double mjd, VesselData& data);
// The main-engine group: summed maximum thrust (N) and the exhaust velocity
// (m/s) of the group burning together, total thrust over total propellant
// flow; with one exhaust velocity in the group, that one. 0 and 0 without
// main engines.
struct MainEngines {
  double thrust = 0.0;
  double isp = 0.0;
};
MainEngines MainEngineGroup(const VESSEL& v);
// Summed mass of everything docked to v, not walking back into from
// (nullptr at the top call); each vessel is counted once even in a ring.
double DockedMass(const VESSEL& v, const VESSEL* from);
// Summed mass of everything attached to v as a child, followed down.
double AttachedMass(const VESSEL& v);
// The VesselData element, built in doc's pool.
XmlNode* VesselDataElement(const VesselData& data, XmlDocument& doc);
