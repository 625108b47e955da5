// Common base of everything the host hands out as an object handle.
#pragma once

#include <string>

#include "host/world/Vec3.h"

namespace simhost {

enum class ObjectKind { Body, Vessel };

class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() = default;

  ObjectKind Kind() const { return kind_; }
  const std::string& Name() const { return name_; }
  virtual double Mass() const = 0;    //!< [kg]
  virtual double Radius() const = 0;  //!< [m] mean radius (bodies) or size (vessels)
  // Global frame at the world's current time. [m], [m/s]
  virtual Vec3 GlobalPos() const = 0;
  virtual Vec3 GlobalVel() const = 0;

 protected:
  Object(ObjectKind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

 private:
  ObjectKind kind_;
  std::string name_;
};

}  // namespace simhost
