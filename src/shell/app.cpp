#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "lib/bridge_message.h"
#include "lib/config.h"
#include "lib/plugins.h"
#include "shell/display_without_gl.h"
#include "shell/pixbuf_image.h"
#include "shell/shell.h"
#ifdef BRENQUIST_HAS_KV
#include "kv/kv_module.h"
#endif

extern "C" {
extern const char brenquist_media_js[];  // src/shell/media_sources.js
}

namespace brenquist::shell {

namespace {

// The wood table's colour under the loading view (the interface's board palette, light and dark).
constexpr const char* kLightTable = "#e6d0a8";
constexpr const char* kDarkTable = "#3d2414";

// Dark when the user chose it, or when following a system whose GTK theme is dark.
bool boot_is_dark(const std::string& theme) {
  if (theme != "system") return theme == "dark";
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return false;
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
  bool dark = prefer_dark;
  if (name) {
    gchar* lower = g_ascii_strdown(name, -1);
    dark = dark || std::strstr(lower, "dark") != nullptr;
    g_free(lower);
    g_free(name);
  }
  return dark;
}

constexpr const char* kBridgeHandler = "brenquist";

#ifdef BRENQUIST_TEST_BUILD
constexpr bool kTestBuild = true;
#else
constexpr bool kTestBuild = false;
#endif
#if defined(BRENQUIST_TEST_BUILD) || !defined(NDEBUG)
constexpr bool kDeveloperTools = true;
#else
constexpr bool kDeveloperTools = false;
#endif

struct Shell {
  const GeneratedContext& context;
  ShellRuntime& rt;
  std::unique_ptr<PluginRouter> router;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* web_context = nullptr;
  bool shown = false;         // the window was shown by the first activation
  // The stored preferences as they were at start, for the first page only (see drop_start_values).
  WebKitUserScript* start_values = nullptr;
  int loads_started = 0;
  gint64 last_input_us = 0;   // when the user last clicked or pressed a key in the window (monotonic)
  std::string test_out;       // test builds: where the page hook reports
};

// ---- the built-in asset scheme ----

void finish_with_error(WebKitURISchemeRequest* request, int code, const std::string& message) {
  GError* error = g_error_new_literal(g_quark_from_static_string("brenquist-assets"), code, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  std::string uri = webkit_uri_scheme_request_get_uri(request);
  if (!config::is_builtin_url(uri)) {
    finish_with_error(request, 404, "not a built-in page: " + uri);
    return;
  }
  std::optional<AssetTable::Served> served;
  try {
    served = shell->context.assets.serve(config::builtin_path(uri));
  } catch (const std::exception& e) {
    finish_with_error(request, 500, e.what());
    return;
  }
  if (!served) {
    finish_with_error(request, 404, "not found: " + uri);
    return;
  }
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  std::string mime = served->content_type.substr(0, served->content_type.find(';'));
  webkit_uri_scheme_response_set_content_type(response, mime.c_str());
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->content_type.c_str());
  soup_message_headers_append(headers, "Cache-Control", cache_control_for(served->key).c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  // The page's own fetches of built-in files go through the scheme's CORS checks.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", std::string(config::kOrigin).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// ---- local profile: the loopback data server ----

#ifdef BRENQUIST_DEV_CA_PEM
// The web view does not use the build's built-in roots, so its own requests to the local data server
// would fail. The server's certificate is trusted for a loopback host only after checking that the
// development CA signed it for that host and that it is in date; nothing else changes.
void trust_local_data_server(WebKitWebContext* web_context) {
  std::string cert_path = BRENQUIST_DEV_SERVER_CERT;
#ifdef BRENQUIST_TEST_BUILD
  if (const char* p = std::getenv("BRENQUIST_TEST_DEV_SERVER_CERT"); p && *p) cert_path = p;
#endif
  GError* error = nullptr;
  GTlsCertificate* ca = g_tls_certificate_new_from_file(BRENQUIST_DEV_CA_PEM, &error);
  GTlsCertificate* server = ca ? g_tls_certificate_new_from_file(cert_path.c_str(), &error) : nullptr;
  if (!server) {
    std::fprintf(stderr, "brenquist: the local data server's certificate is not trusted by the web view: %s\n",
                 error ? error->message : "unreadable");
    if (error) g_error_free(error);
    if (ca) g_object_unref(ca);
    return;
  }
  for (const char* host : {BRENQUIST_DEV_LOOPBACK_HOSTS}) {
    GSocketConnectable* identity = g_network_address_new(host, 0);
    GTlsCertificateFlags flags = g_tls_certificate_verify(server, identity, ca);
    g_object_unref(identity);
    if (flags == 0)
      webkit_web_context_allow_tls_certificate_for_host(web_context, server, host);
    else
      std::fprintf(stderr, "brenquist: %s is not a certificate of the development CA for %s (0x%x)\n",
                   cert_path.c_str(), host, static_cast<unsigned>(flags));
  }
  g_object_unref(server);
  g_object_unref(ca);
}
#endif

// ---- the URL opener ----

std::string launch_uri(const std::string& url) {
#ifdef BRENQUIST_TEST_BUILD
  // Test builds may record the URL instead of starting the system browser.
  if (const char* log = std::getenv("BRENQUIST_TEST_OPENER_LOG"); log && *log) {
    std::ofstream out(log, std::ios::app);
    out << url << "\n";
    return out ? "" : "cannot write the opener log";
  }
#endif
  // The program opened gets the user's environment, not what the host set for its web view.
  GAppLaunchContext* launch = g_app_launch_context_new();
  for (const auto& [name, value] : user_environment()) {
    if (value)
      g_app_launch_context_setenv(launch, name.c_str(), value->c_str());
    else
      g_app_launch_context_unsetenv(launch, name.c_str());
  }
  GError* error = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(url.c_str(), launch, &error);
  g_object_unref(launch);
  if (!launched) {
    std::string text = error ? error->message : "unknown error";
    if (error) g_error_free(error);
    return "failed to open " + url + ": " + text;
  }
  return "";
}

// ---- navigation policy: only built-in pages; web and mail links go to the opener ----

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;  // responses: the default
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  std::string uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && config::is_builtin_url(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // A web or mail link goes to the system's opener only when the user followed it (a click or a key):
  // a page script cannot send the user out of the application by itself.
  const bool by_user = webkit_navigation_action_is_user_gesture(action);
  if (!config::is_builtin_url(uri) && config::opener_scope_allows(uri) && by_user) {
    std::string error = launch_uri(uri);
    if (!error.empty()) std::fprintf(stderr, "brenquist: %s\n", error.c_str());
  } else if (!config::is_builtin_url(uri)) {
    std::fprintf(stderr, "brenquist: navigation refused%s: %s\n", by_user ? "" : " (not started by the user)",
                 uri.c_str());
  }
  return TRUE;
}

// A click or a key press in the web view: what lets a page open a URL outside the application.
gboolean on_view_input(GtkWidget*, GdkEvent* event, gpointer data) {
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_KEY_PRESS:
    case GDK_TOUCH_END:
      static_cast<Shell*>(data)->last_input_us = g_get_monotonic_time();
      break;
    default:
      break;
  }
  return FALSE;
}

// The input counts for a few seconds (as a web page's transient activation does) and opens one URL.
bool take_user_gesture(Shell& shell) {
  constexpr gint64 kWindowUs = 5 * G_USEC_PER_SEC;
  const bool recent = shell.last_input_us != 0 && g_get_monotonic_time() - shell.last_input_us <= kWindowUs;
  if (recent) shell.last_input_us = 0;
  return recent;
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// ---- the bridge ----

void reply_to_page(WebKitScriptMessageReply* reply, JSCContext* jsc, const Reply& r) {
  json out = r.ok ? json{{"ok", true}, {"value", r.value}} : json{{"ok", false}, {"error", r.error}};
  std::string text = out.dump(-1, ' ', false, json::error_handler_t::replace);
  JSCValue* value = jsc_value_new_string(jsc, text.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

gboolean on_bridge_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  JSCContext* jsc = jsc_value_get_context(value);
  const char* page = webkit_web_view_get_uri(shell->view);
  std::string page_url = page ? page : "";
  BridgeMessage message{{}, {}, std::string(kForeignCallRefusal)};
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    message = read_bridge_message(text, shell->context.bridge_token);
    g_free(text);
  }
  if (!message.ok()) {
    reply_to_page(reply, jsc, Reply::fail(message.error));
    return TRUE;
  }
  if (!config::is_builtin_url(page_url)) {
    reply_to_page(reply, jsc, Reply::fail("bridge call refused: only built-in pages may call"));
    return TRUE;
  }
  const std::string cmd = std::move(message.cmd);
  const json args = std::move(message.args);
  webkit_script_message_reply_ref(reply);
  g_object_ref(jsc);
  auto done = [reply, jsc](Reply r) {
    reply_to_page(reply, jsc, r);
    webkit_script_message_reply_unref(reply);
    g_object_unref(jsc);
  };
  if (cmd.rfind("plugin:", 0) == 0)
    shell->router->call(cmd, args, config::kMainWindow.label, page_url, done);
  else
    shell->rt.dispatcher.dispatch(cmd, args, done);
  return TRUE;
}

void deliver_event(Shell* shell, const std::string& event, const json& payload, const std::vector<std::int64_t>& ids) {
  // Every piece is JSON text, so nothing from the payload can break out of its literal.
  auto lit = [](const json& j) { return j.dump(-1, ' ', true, json::error_handler_t::replace); };
  std::string script = "window.__BRENQUIST_EVENT__&&window.__BRENQUIST_EVENT__(" + lit(event) + "," + lit(payload) +
                       "," + lit(json(ids)) + ");";
  webkit_web_view_evaluate_javascript(shell->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

// The stored values handed to the first page are not handed to a page loaded later (a reload): the page
// may have changed them since.
void drop_start_values(Shell* shell) {
  if (!shell->start_values) return;
  webkit_user_content_manager_remove_script(webkit_web_view_get_user_content_manager(shell->view),
                                            shell->start_values);
  webkit_user_script_unref(shell->start_values);
  shell->start_values = nullptr;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    // A page that goes away takes its event handlers with it.
    shell->rt.events.clear();
    // A second load before the first one finished: the first page may have written already.
    if (shell->loads_started++ > 0) drop_start_values(shell);
  }
  // The first page's scripts at document start have run once its load has finished.
  if (event == WEBKIT_LOAD_FINISHED) drop_start_values(shell);
}

// ---- window, web view and image services of the plugins ----

json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geo, work;
  gdk_monitor_get_geometry(monitor, &geo);
  gdk_monitor_get_workarea(monitor, &work);
  int scale = gdk_monitor_get_scale_factor(monitor);
  const char* model = gdk_monitor_get_model(monitor);
  return {{"name", model ? json(model) : json(nullptr)},
          {"size", {{"width", geo.width * scale}, {"height", geo.height * scale}}},
          {"position", {{"x", geo.x * scale}, {"y", geo.y * scale}}},
          {"workArea",
           {{"size", {{"width", work.width * scale}, {"height", work.height * scale}}},
            {"position", {{"x", work.x * scale}, {"y", work.y * scale}}}}},
          {"scaleFactor", scale}};
}

Reply window_call(Shell* shell, const std::string& plugin, const std::string& command, const json& args) {
  GtkWindow* win = GTK_WINDOW(shell->window);
  int scale = gtk_widget_get_scale_factor(shell->window);
  if (args.is_object() && args.contains("label") && args["label"].is_string() &&
      args["label"] != config::kMainWindow.label)
    return Reply::fail("window not found");
  GdkWindow* gdk = gtk_widget_get_window(shell->window);
  GdkWindowState state = gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
  GdkDisplay* display = gtk_widget_get_display(shell->window);
  if (plugin == "webview") {
    if (command == "get_all_webviews")
      return Reply::of(json::array({{{"label", "main"}, {"windowLabel", "main"}}}));
    if (command == "webview_position") return Reply::of({{"x", 0}, {"y", 0}});
    if (command == "webview_size") {
      GtkAllocation a;
      gtk_widget_get_allocation(GTK_WIDGET(shell->view), &a);
      return Reply::of({{"width", a.width * scale}, {"height", a.height * scale}});
    }
    if (command == "internal_toggle_devtools") {
      WebKitWebInspector* inspector = webkit_web_view_get_inspector(shell->view);
      if (webkit_web_inspector_get_web_view(inspector))
        webkit_web_inspector_close(inspector);
      else
        webkit_web_inspector_show(inspector);
      return Reply::of();
    }
    return Reply::fail("webview." + command + " not found");
  }
  if (command == "get_all_windows") return Reply::of(json::array({"main"}));
  if (command == "scale_factor") return Reply::of(scale);
  if (command == "inner_position" || command == "outer_position") {
    int x = 0, y = 0;
    gtk_window_get_position(win, &x, &y);
    return Reply::of({{"x", x * scale}, {"y", y * scale}});
  }
  if (command == "inner_size") {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(shell->view), &a);
    return Reply::of({{"width", a.width * scale}, {"height", a.height * scale}});
  }
  if (command == "outer_size") {
    int w = 0, h = 0;
    gtk_window_get_size(win, &w, &h);
    return Reply::of({{"width", w * scale}, {"height", h * scale}});
  }
  if (command == "is_fullscreen") return Reply::of((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
  if (command == "is_minimized") return Reply::of((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
  if (command == "is_maximized") return Reply::of(gtk_window_is_maximized(win) != 0);
  if (command == "is_focused") return Reply::of(gtk_window_is_active(win) != 0);
  if (command == "is_decorated") return Reply::of(gtk_window_get_decorated(win) != 0);
  if (command == "is_resizable" || command == "is_maximizable") return Reply::of(gtk_window_get_resizable(win) != 0);
  if (command == "is_minimizable") return Reply::of(true);
  if (command == "is_closable") return Reply::of(gtk_window_get_deletable(win) != 0);
  if (command == "is_visible") return Reply::of(gtk_widget_get_visible(shell->window) != 0);
  if (command == "is_enabled") return Reply::of(gtk_widget_get_sensitive(shell->window) != 0);
  if (command == "is_always_on_top") return Reply::of((state & GDK_WINDOW_STATE_ABOVE) != 0);
  if (command == "title") return Reply::of(std::string(gtk_window_get_title(win) ? gtk_window_get_title(win) : ""));
  if (command == "current_monitor")
    return Reply::of(monitor_json(gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr));
  if (command == "primary_monitor") return Reply::of(monitor_json(gdk_display_get_primary_monitor(display)));
  if (command == "available_monitors") {
    json out = json::array();
    for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
      out.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    return Reply::of(out);
  }
  if (command == "monitor_from_point") {
    double x = args.value("x", 0.0), y = args.value("y", 0.0);
    return Reply::of(monitor_json(gdk_display_get_monitor_at_point(display, int(x / scale), int(y / scale))));
  }
  if (command == "cursor_position") {
    GdkSeat* seat = gdk_display_get_default_seat(display);
    int x = 0, y = 0;
    if (seat) gdk_device_get_position(gdk_seat_get_pointer(seat), nullptr, &x, &y);
    return Reply::of({{"x", x * scale}, {"y", y * scale}});
  }
  if (command == "theme") {
    gboolean dark = FALSE;
    gchar* theme = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name", &theme,
                 nullptr);
    bool is_dark = dark || (theme && g_strrstr(theme, "dark"));
    g_free(theme);
    return Reply::of(is_dark ? "dark" : "light");
  }
  if (command == "activity_name" || command == "scene_identifier")
    return Reply::fail("window." + command + " is not supported on this platform");
  if (command == "internal_toggle_maximize") {
    if (gtk_window_get_resizable(win)) {
      if (gtk_window_is_maximized(win))
        gtk_window_unmaximize(win);
      else
        gtk_window_maximize(win);
    }
    return Reply::of();
  }
  return Reply::fail("window." + command + " not found");
}

// ---- the native open-file dialog ----

void open_dialog(Shell* shell, const json& options, std::function<void(Reply)> done) {
  bool directory = options.value("directory", false);
  bool multiple = options.value("multiple", false);
#ifdef BRENQUIST_TEST_BUILD
  // Test builds may answer a folder dialog with the folder named in the environment ("" as cancelled).
  if (const char* chosen = std::getenv("BRENQUIST_TEST_FOLDER_CHOICE"); chosen && directory) {
    done(Reply::of(*chosen ? json(chosen) : json(nullptr)));
    return;
  }
#endif
  std::string title = options.contains("title") && options["title"].is_string() ? options["title"].get<std::string>()
                                                                                 : std::string();
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.empty() ? nullptr : title.c_str(), GTK_WINDOW(shell->window),
      directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (options.contains("filters") && options["filters"].is_array()) {
    for (const auto& f : options["filters"]) {
      if (!f.is_object()) continue;
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.value("name", std::string("Files")).c_str());
      if (f.contains("extensions") && f["extensions"].is_array())
        for (const auto& ext : f["extensions"])
          if (ext.is_string()) {
            std::string pattern = "*." + ext.get<std::string>();
            if (ext == "*") pattern = "*";
            // Match extensions whatever their letter case.
            std::string ci;
            for (char c : pattern) {
              if (g_ascii_isalpha(c)) {
                ci += '[';
                ci += g_ascii_tolower(c);
                ci += g_ascii_toupper(c);
                ci += ']';
              } else {
                ci += c;
              }
            }
            gtk_file_filter_add_pattern(filter, ci.c_str());
          }
      gtk_file_chooser_add_filter(chooser, filter);
    }
  }
  if (options.contains("defaultPath") && options["defaultPath"].is_string()) {
    std::string path = options["defaultPath"].get<std::string>();
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR))
      gtk_file_chooser_set_current_folder(chooser, path.c_str());
    else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
      gtk_file_chooser_set_filename(chooser, path.c_str());
  }
  struct Pending {
    std::function<void(Reply)> done;
    bool multiple;
  };
  auto* pending = new Pending{std::move(done), multiple};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                     auto* p = static_cast<Pending*>(data);
                     json result = nullptr;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                       json list = json::array();
                       for (GSList* l = files; l; l = l->next) {
                         list.push_back(static_cast<char*>(l->data));
                         g_free(l->data);
                       }
                       g_slist_free(files);
                       if (p->multiple)
                         result = list;
                       else if (!list.empty())
                         result = list[0];
                     }
                     p->done(Reply::of(result));
                     delete p;
                     g_object_unref(d);
                   }),
                   pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// ---- folder inputs ----
// The web view's own chooser picks files only. A file input that asks for the type "inode/directory" (the
// interface's folder inputs do) gets a folder dialog instead; the web view then lists the chosen folder's
// files itself, each with its path relative to the folder (the folder's own name first). Only that one
// folder reaches the page; how much of it is read is the interface's limit.

bool asks_for_folder(WebKitFileChooserRequest* request) {
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  for (; types && *types; ++types)
    if (g_strcmp0(*types, "inode/directory") == 0) return true;
  return false;
}

void answer_folder(WebKitFileChooserRequest* request, const char* folder) {
  if (!folder || !g_file_test(folder, G_FILE_TEST_IS_DIR)) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  const gchar* files[] = {folder, nullptr};
  webkit_file_chooser_request_select_files(request, files);
}

gboolean on_run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer data) {
  if (!asks_for_folder(request)) return FALSE;
  auto* shell = static_cast<Shell*>(data);
#ifdef BRENQUIST_TEST_BUILD
  // Test builds may answer with the folder named in the environment ("" answers as a cancelled dialog).
  if (const char* chosen = std::getenv("BRENQUIST_TEST_FOLDER_CHOICE")) {
    answer_folder(request, *chosen ? chosen : nullptr);
    return TRUE;
  }
#endif
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(nullptr, GTK_WINDOW(shell->window),
                                                             GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  g_object_ref(request);
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint response, gpointer data) {
                     auto* request = static_cast<WebKitFileChooserRequest*>(data);
                     gchar* folder =
                         response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d)) : nullptr;
                     answer_folder(request, folder);
                     g_free(folder);
                     g_object_unref(request);
                     g_object_unref(d);
                   }),
                   request);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  return TRUE;
}

// ---- test builds: the page hook ----

#ifdef BRENQUIST_TEST_BUILD
// A press and release of the first button at (x, y) of the web view, as the pointer would send them: a
// page script cannot open a file chooser by itself, a person's click can.
void synthesize_click(Shell* shell, double x, double y) {
  GtkWidget* widget = GTK_WIDGET(shell->view);
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(widget)));
  for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(window));
    event->button.send_event = TRUE;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = x;
    event->button.y = y;
    event->button.button = 1;
    gdk_event_set_device(event, pointer);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

void on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  json message = json::parse(text ? text : "", nullptr, false);
  if (!shell->test_out.empty()) {
    std::ofstream out(shell->test_out, std::ios::app);
    out << (text ? text : "") << "\n";
  }
  g_free(text);
  if (message.is_object() && message.value("type", "") == "quit") gtk_widget_destroy(shell->window);
  if (message.is_object() && message.value("type", "") == "click")
    synthesize_click(shell, message.value("x", 0.0), message.value("y", 0.0));
}
#endif

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ShellError(std::string("cannot read ") + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

void GlibMainThread::post(std::function<void()> fn) {
  auto* task = new std::function<void()>(std::move(fn));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

namespace {

// The web process gives memory back once its own memory passes 100 MB (what it can make again: caches,
// decoded images) and 150 MB (also unused code, with a full collection), checked every 10 s. WebKit's
// default limit follows the machine's RAM and is rarely reached. It is never killed for its size.
WebKitMemoryPressureSettings* web_process_memory_pressure() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, 250);  // MB
  webkit_memory_pressure_settings_set_strict_threshold(settings, 0.6);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.4);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  webkit_memory_pressure_settings_set_poll_interval(settings, 5);  // seconds
  return settings;
}

// Builds the one window with its web view and starts loading the index page. Done before the application
// registers on the session bus, so that the web view's processes start while the host registers; the
// window is shown at the first activation.
void build_main_window(Shell& shell) {
  const GeneratedContext& context = shell.context;
  ShellRuntime& rt = shell.rt;
  PluginServices services;
  services.open_url = launch_uri;
  services.open_dialog = [&shell](const json& options, std::function<void(Reply)> done) {
    open_dialog(&shell, options, std::move(done));
  };
  services.window_call = [&shell](const std::string& plugin, const std::string& command, const json& args) {
    return window_call(&shell, plugin, command, args);
  };
  services.decode_image = decode_image_pixbuf;
  services.image_size = image_size_pixbuf;
  services.take_user_gesture = [&shell] { return take_user_gesture(shell); };
  services.shell_version = std::to_string(webkit_get_major_version()) + "." +
                           std::to_string(webkit_get_minor_version()) + "." +
                           std::to_string(webkit_get_micro_version());
  services.developer_tools = kDeveloperTools;
  services.http_trust_pem = http_trust_pem(brenquist_builtin_roots_pem);
  shell.router = std::make_unique<PluginRouter>(rt.ctx, rt.events, std::move(services));
  rt.events.set_deliver([&shell](const std::string& event, const json& payload, const std::vector<std::int64_t>& ids) {
    deliver_event(&shell, event, payload, ids);
  });

  // The web view's own data (local storage included) lives under the application data folder.
  const auto data_root = rt.ctx.paths.app_data_dir / "webview";
  const std::string data_dir = (data_root / "data").string();
  const std::string cache_dir = (data_root / "cache").string();
  WebKitWebsiteDataManager* data_manager = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitMemoryPressureSettings* pressure = web_process_memory_pressure();
  auto* web_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager,
                                                      "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  shell.web_context = web_context;
  g_object_unref(data_manager);
  webkit_web_context_set_cache_model(web_context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

  const std::string scheme(config::kScheme);
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_scheme_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  // Not registered as local: a local scheme could display file: resources.

  // The bridge: the page script at document start in the main frame, and the message handler it calls.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* bridge = webkit_user_script_new(context.bridge_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, bridge);
  webkit_user_script_unref(bridge);
  WebKitUserScript* media = webkit_user_script_new(brenquist_media_js, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, media);
  webkit_user_script_unref(media);
  // The stored theme, known before the page loads: the window's first paint and the page's loading view
  // use it, so a dark theme never starts white or flashes from light to dark.
  const std::string theme = stored_theme_preference(rt.ctx.paths.app_data_dir);
  const std::string boot_script = "document.documentElement.dataset.bootTheme = '" + theme + "';";
  WebKitUserScript* boot = webkit_user_script_new(boot_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, boot);
  webkit_user_script_unref(boot);
#ifdef BRENQUIST_HAS_KV
  // The stored preferences, handed over before the page runs: the interface starts from them at once
  // instead of asking for each one and rendering again when the answers come.
  const std::string stored_script = kv::start_values_script(rt.ctx.paths, kv::kStartKeys);
  shell.start_values = webkit_user_script_new(stored_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, shell.start_values);
#endif
  g_signal_connect(content, "script-message-with-reply-received::brenquist", G_CALLBACK(on_bridge_message), &shell);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kBridgeHandler, nullptr);

#ifdef BRENQUIST_TEST_BUILD
  if (const char* script_path = std::getenv("BRENQUIST_TEST_SCRIPT"); script_path && *script_path) {
    std::string script = read_file(script_path);
    WebKitUserScript* hook = webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, hook);
    webkit_user_script_unref(hook);
    g_signal_connect(content, "script-message-received::brenquistTest", G_CALLBACK(on_test_message), &shell);
    webkit_user_content_manager_register_script_message_handler(content, "brenquistTest");
  }
#endif

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, kDeveloperTools);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, kTestBuild);
  // The interface draws flat screens and small animations: the web view draws them on the processor.
  // Composited (GL) drawing keeps layer buffers for every screen, about 100 MB more in the web process.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // Move sounds play as moves are shown, not only right after a click: media may start by themselves.
  webkit_settings_set_enable_media(settings, TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

  shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context, "user-content-manager",
                                            content, "settings", settings, "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(content);
  {
    GdkRGBA table{};
    gdk_rgba_parse(&table, boot_is_dark(theme) ? kDarkTable : kLightTable);
    webkit_web_view_set_background_color(shell.view, &table);
  }
  g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
  g_signal_connect(shell.view, "permission-request", G_CALLBACK(on_permission_request), &shell);
  g_signal_connect(shell.view, "run-file-chooser", G_CALLBACK(on_run_file_chooser), &shell);
  g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), &shell);
  g_signal_connect(shell.view, "event", G_CALLBACK(on_view_input), &shell);

  // The page starts loading (and the web process starting) as soon as the web view exists; what only
  // later steps need, the local data server's certificate and the window, is set up meanwhile.
  const auto& wc = config::kMainWindow;
  webkit_web_view_load_uri(shell.view, config::builtin_url(wc.start_page).c_str());
#ifdef BRENQUIST_DEV_CA_PEM
  trust_local_data_server(web_context);
#endif

  // The one window.
  shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (!shell.window) throw ShellError("the window could not be created");
  GtkWindow* win = GTK_WINDOW(shell.window);
  gtk_window_set_title(win, std::string(wc.title).c_str());
  gtk_window_set_default_size(win, wc.width, wc.height);
  gtk_window_set_resizable(win, wc.resizable);
  GdkGeometry hints{};
  hints.min_width = wc.min_width;
  hints.min_height = wc.min_height;
  gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_role(win, std::string(wc.label).c_str());
  {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(context.icon_png.data()),
                                context.icon_png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(win, icon);
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }
  gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
}

void on_activate(GtkApplication* app, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (shell->shown) {
    // A second start of the application: the running window comes to the front instead.
    gtk_window_present(GTK_WINDOW(shell->window));
#ifdef BRENQUIST_TEST_BUILD
    if (!shell->test_out.empty())
      std::ofstream(shell->test_out, std::ios::app) << R"({"type":"result","name":"activated_again","result":true})" << "\n";
#endif
    return;
  }
  shell->shown = true;
  gtk_application_add_window(app, GTK_WINDOW(shell->window));  // the application ends with its window
  gtk_widget_show_all(shell->window);
  gtk_widget_grab_focus(GTK_WIDGET(shell->view));
}

}  // namespace

bool present_running_instance() {
  GApplication* app = g_application_new(std::string(config::kIdentifier).c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  const bool remote = g_application_register(app, nullptr, &error) && g_application_get_is_remote(app);
  if (error) g_error_free(error);
  // Run on a remote instance, the application only forwards the activation (and waits until it is sent).
  if (remote) g_application_run(app, 0, nullptr);
  g_object_unref(app);
  return remote;
}

bool run_application(const GeneratedContext& context, ShellRuntime& rt) {
  g_set_prgname(std::string(config::kIdentifier).c_str());
  g_set_application_name(std::string(config::kProductName).c_str());
  if (!init_display_without_gl()) {
    const char* display = std::getenv("DISPLAY");
    throw ShellError(std::string("cannot open display: ") + (display ? display : ""));
  }

  // One instance per user: a second start hands over to the running one (through the session bus) and
  // ends. Test builds run side by side unless a test asks for the real behaviour.
  auto flags = static_cast<GApplicationFlags>(0);
#ifdef BRENQUIST_TEST_BUILD
  if (const char* single = std::getenv("BRENQUIST_TEST_SINGLE_INSTANCE"); !single || std::string(single) != "1")
    flags = G_APPLICATION_NON_UNIQUE;
#endif
  GtkApplication* app = gtk_application_new(std::string(config::kIdentifier).c_str(), flags);
  Shell shell{context, rt, nullptr, nullptr, nullptr, nullptr, false, 0, {}};
#ifdef BRENQUIST_TEST_BUILD
  if (const char* out = std::getenv("BRENQUIST_TEST_OUT")) shell.test_out = out;
#endif
  try {
    build_main_window(shell);
  } catch (const std::exception& e) {
    g_object_unref(app);
    throw ShellError(e.what());
  }
  g_signal_connect(app, "activate", G_CALLBACK(on_activate), &shell);
  int status = g_application_run(G_APPLICATION(app), 0, nullptr);
  const bool primary = g_application_get_is_registered(G_APPLICATION(app)) && !g_application_get_is_remote(G_APPLICATION(app));
  g_object_unref(app);
  if (shell.web_context) g_object_unref(shell.web_context);
  if (status != 0) throw ShellError("the application could not be started (status " + std::to_string(status) + ")");
  return primary;
}

}  // namespace brenquist::shell
