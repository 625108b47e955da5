// The host's interface object for one vessel. The host owns these; modules
// get them from oapiGetVesselInterface / oapiGetFocusInterface.
#pragma once

#include "host/api/HostTypes.h"

class VESSEL {
 public:
  explicit VESSEL(OBJHANDLE hVessel, int fmodel = 1);
  virtual ~VESSEL();

  OBJHANDLE GetHandle() const;
  const char* GetName() const;
  const char* GetClassName() const;

  // Masses, kg.
  double GetMass() const;
  double GetEmptyMass() const;
  double GetFuelMass() const;
  double GetMaxFuelMass() const;

  // State, global frame (m, m/s); relative queries give this vessel's state
  // minus that of the reference object.
  OBJHANDLE GetGravityRef() const;
  void GetGlobalPos(VECTOR3& pos) const;
  void GetGlobalVel(VECTOR3& vel) const;
  void GetRelativePos(OBJHANDLE hRef, VECTOR3& pos) const;
  void GetRelativeVel(OBJHANDLE hRef, VECTOR3& vel) const;

  // Attitude: the matrix turns vessel-frame vectors into the global frame;
  // angular velocity is in the vessel frame, rad/s (x pitch, y yaw, z bank).
  void GetRotationMatrix(MATRIX3& R) const;
  void GetAngularVel(VECTOR3& avel) const;

  // Docking ports and attachment points (nullptr past the last index).
  UINT DockCount() const;
  DOCKHANDLE GetDockHandle(UINT n) const;
  OBJHANDLE GetDockStatus(DOCKHANDLE hDock) const;
  DWORD AttachmentCount(bool toparent) const;
  ATTACHMENTHANDLE GetAttachmentHandle(bool toparent, DWORD i) const;
  OBJHANDLE GetAttachmentStatus(ATTACHMENTHANDLE hAttachment) const;

  // Thrusters. ISP is an exhaust velocity, m/s; thrust in N.
  DWORD GetThrusterCount() const;
  DWORD GetGroupThrusterCount(THGROUP_TYPE thgt) const;
  THRUSTER_HANDLE GetGroupThruster(THGROUP_TYPE thgt, DWORD n) const;
  double GetThrusterMax0(THRUSTER_HANDLE th) const;
  double GetThrusterIsp0(THRUSTER_HANDLE th) const;
  double GetThrusterLevel(THRUSTER_HANDLE th) const;
  void SetThrusterGroupLevel(THGROUP_TYPE thgt, double level) const;
  double GetThrusterGroupLevel(THGROUP_TYPE thgt) const;

 private:
  OBJHANDLE hVessel_;
};
