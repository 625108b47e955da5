// The managed runtime as the window host uses it: started once per process,
// the launcher object kept alive by a root, and its methods invoked by name.
// Every failure is one log line; no managed exception reaches native code.
#pragma once

#include <cstdint>
#include <string>

namespace Burnwise::Client {

// A garbage-collector root: keeps one managed object alive and lets native
// code reach it. Empty (0) when there is no object.
class GcRoot {
 public:
  GcRoot() = default;
  ~GcRoot() { Release(); }
  GcRoot(const GcRoot&) = delete;
  GcRoot& operator=(const GcRoot&) = delete;
  GcRoot(GcRoot&& other) noexcept : m_handle(other.m_handle) { other.m_handle = 0; }
  GcRoot& operator=(GcRoot&& other) noexcept {
    if (this != &other) {
      Release();
      m_handle = other.m_handle;
      other.m_handle = 0;
    }
    return *this;
  }

  bool Empty() const { return m_handle == 0; }
  void Release();

  // Invokes the object's public method `name` with the given arguments (or
  // none); false with a log line when the object is missing, the method is
  // not found or it throws.
  bool Invoke(const char* name, void** args, int argCount) const;

 private:
  friend GcRoot CreateLauncher(const std::string& launcherFile);
  std::uint32_t m_handle = 0;
};

// Starts the runtime (or joins the one the process already has), loads the
// launcher library and constructs a Launcher. An empty root, with a log
// line, when any step fails.
GcRoot CreateLauncher(const std::string& launcherFile);

}  // namespace Burnwise::Client
