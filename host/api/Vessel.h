// The host's interface object for one vessel. The host owns every instance;
// modules get them from oapiGetVesselInterface / oapiGetFocusInterface. No
// virtual functions: two fields, 8 bytes on the 32-bit host.
#pragma once

#include "HostTypes.h"

// The host's own vessel; module code never sees inside it.
class Vessel;

// The host returns some handles as `const OBJHANDLE`: no meaning for the
// caller, but part of the Microsoft decoration of those functions.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wignored-qualifiers"
#endif

class OAPIFUNC VESSEL {
 public:
  VESSEL(const OBJHANDLE hVessel, int fmodel = 1);

  const OBJHANDLE GetHandle() const;
  char* GetName() const;
  char* GetClassName() const;

  // Masses, kg.
  double GetMass() const;
  double GetEmptyMass() const;
  double GetFuelMass() const;
  double GetMaxFuelMass() const;

  // State, global frame (m, m/s); relative queries give this vessel's state
  // minus that of the reference object.
  const OBJHANDLE GetGravityRef() const;
  void GetGlobalPos(VECTOR3& pos) const;
  void GetGlobalVel(VECTOR3& vel) const;
  void GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const;
  void GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const;

  // Attitude: the matrix turns vessel-frame vectors into the global frame;
  // angular velocity is in the vessel frame, rad/s (x pitch, y yaw, z bank).
  void GetRotationMatrix(MATRIX3& R) const;
  void GetAngularVel(VECTOR3& avel) const;

  // Docking ports and attachment points (empty handles past the last index).
  UINT DockCount() const;
  DOCKHANDLE GetDockHandle(UINT n) const;
  OBJHANDLE GetDockStatus(DOCKHANDLE hDock) const;
  DWORD AttachmentCount(bool toparent) const;
  ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;
  OBJHANDLE GetAttachmentStatus(ATTACHMENTHANDLE attachment) const;

  // Thrusters. ISP is an exhaust velocity, m/s; thrust in N.
  DWORD GetThrusterCount() const;
  DWORD GetGroupThrusterCount(THGROUP_HANDLE thg) const;
  DWORD GetGroupThrusterCount(THGROUP_TYPE thgt) const;
  THRUSTER_HANDLE GetGroupThruster(THGROUP_HANDLE thg, DWORD idx) const;
  THRUSTER_HANDLE GetGroupThruster(THGROUP_TYPE thgt, DWORD idx) const;
  double GetThrusterMax0(THRUSTER_HANDLE th) const;
  double GetThrusterIsp0(THRUSTER_HANDLE th) const;
  double GetThrusterLevel(THRUSTER_HANDLE th) const;
  void SetThrusterGroupLevel(THGROUP_HANDLE thg, double level) const;
  void SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const;
  double GetThrusterGroupLevel(THGROUP_HANDLE thg) const;
  double GetThrusterGroupLevel(THGROUP_TYPE thgt) const;

 private:
  Vessel* vessel;
  short flightmodel;
  short version;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
