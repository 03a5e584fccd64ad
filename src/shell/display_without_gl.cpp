#include "shell/display_without_gl.h"

#include <dlfcn.h>
#include <gio/gio.h>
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

// Where GLib looks for the session bus: the address given, the user's runtime folder, or a bus that
// dbus-launch starts (tried only when it is there to try: without it there is nothing to start).
bool session_bus_to_be_found() {
  if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given && *given) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    gchar* socket = g_build_filename(runtime, "bus", nullptr);
    const bool there = g_file_test(socket, G_FILE_TEST_EXISTS);
    g_free(socket);
    if (there) return true;
  }
  gchar* launcher = g_find_program_in_path("dbus-launch");
  if (!launcher) return false;
  g_free(launcher);
  GError* error = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  const bool found = address != nullptr;
  if (error) g_error_free(error);
  g_free(address);
  return found;
}

}  // namespace

const std::vector<std::pair<std::string, std::optional<std::string>>>& user_environment() {
  return saved_user_environment();
}

bool init_display_without_gl() {
  // Called before the process starts any thread of its own: setenv is safe here. The EGL override is
  // gone again before WebKit starts its processes (which inherit the environment); the web processes
  // keep the others (see the header).
  if (saved_user_environment().empty()) {
    set_for_web_processes("GDK_GL", "disable");
    set_for_web_processes("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    // No session bus to be found (none given, none in the runtime folder, none that dbus-launch could
    // start): every library that asks for one (GTK's accessibility bridge, WebKit, the application's
    // registration) would try to start one again, each forking a helper and waiting for it, on the way
    // to the first page. An address that cannot be connected to says at once that there is none.
    if (!session_bus_to_be_found()) set_for_web_processes("DBUS_SESSION_BUS_ADDRESS", kNoSessionBus);
  }
  EnvironmentOverride no_egl_driver("__EGL_VENDOR_LIBRARY_FILENAMES", "/dev/null");
  set_up_egl_dispatch_now();
  int argc = 0;
  char** argv = nullptr;
  return gtk_init_check(&argc, &argv);
}

}  // namespace brenquist::shell
