#include "shell/display_without_gl.h"

#include <dlfcn.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace brenquist::shell {

namespace {

// Sets an environment variable for the life of the object, then puts back what was there.
class EnvironmentOverride {
 public:
  EnvironmentOverride(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvironmentOverride() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The EGL dispatcher (libglvnd) reads its list of drivers once, at the first EGL call of the process.
void set_up_egl_dispatch_now() {
  void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);  // loaded with WebKit, when it links it
  if (!egl) return;
  using QueryString = const char* (*)(void* display, std::int32_t name);
  constexpr std::int32_t kEglExtensions = 0x3055;
  if (auto query = reinterpret_cast<QueryString>(dlsym(egl, "eglQueryString"))) query(nullptr, kEglExtensions);
  dlclose(egl);
}

std::vector<std::pair<std::string, std::optional<std::string>>>& saved_user_environment() {
  static std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  return saved;
}

// Sets a variable for the rest of the process's life (and the processes it starts), keeping the user's value.
void set_for_web_processes(const char* name, const char* value) {
  const char* old = std::getenv(name);
  saved_user_environment().emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  setenv(name, value, 1);
}

}  // namespace

const std::vector<std::pair<std::string, std::optional<std::string>>>& user_environment() {
  return saved_user_environment();
}

bool init_display_without_gl() {
  // Called before the process starts any thread of its own: setenv is safe here. The EGL override is
  // gone again before WebKit starts its processes (which inherit the environment); the web processes
  // keep the other two (see the header).
  if (saved_user_environment().empty()) {
    set_for_web_processes("GDK_GL", "disable");
    set_for_web_processes("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
  }
  EnvironmentOverride no_egl_driver("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null");
  set_up_egl_dispatch_now();
  int argc = 0;
  char** argv = nullptr;
  return gtk_init_check(&argc, &argv);
}

}  // namespace brenquist::shell
