#include "host/desktop/DesktopLaunch.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace desktop {

namespace {

bool Fail(GError* error, std::string* out) {
  if (out != nullptr) *out = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return false;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool OpenWithDefault(const std::string& path, std::string* error) {
  GFile* file = g_file_new_for_path(path.c_str());
  gchar* uri = g_file_get_uri(file);
  g_object_unref(file);
  GError* failure = nullptr;
  const gboolean ok = g_app_info_launch_default_for_uri(uri, nullptr, &failure);
  g_free(uri);
  return ok != 0 || Fail(failure, error);
}

bool IsTrustedLauncher(const std::string& path) {
  if (!EndsWith(path, ".desktop")) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return st.st_uid == ::getuid() && (st.st_mode & S_IXUSR) != 0;
}

bool Activate(const std::string& path, std::string* error) {
  if (!IsTrustedLauncher(path)) return OpenWithDefault(path, error);
  GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(path.c_str());
  if (app == nullptr) return OpenWithDefault(path, error);  // not a launcher after all
  GError* failure = nullptr;
  const gboolean ok = g_app_info_launch(G_APP_INFO(app), nullptr, nullptr, &failure);
  g_object_unref(app);
  return ok != 0 || Fail(failure, error);
}

std::vector<AppChoice> AppsFor(const std::string& path) {
  std::vector<AppChoice> apps;
  GFile* file = g_file_new_for_path(path.c_str());
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                      G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  g_object_unref(file);
  if (info == nullptr) return apps;
  const char* type = g_file_info_get_content_type(info);
  auto add = [&apps](GAppInfo* app) {
    const char* id = g_app_info_get_id(app);
    if (id == nullptr) return;
    for (const AppChoice& known : apps) {
      if (known.id == id) return;
    }
    apps.push_back(AppChoice{id, g_app_info_get_name(app)});
  };
  if (type != nullptr) {
    // The default comes from mimeapps.list; the others from the applications' own types,
    // which an application folder without its cache does not list.
    if (GAppInfo* preferred = g_app_info_get_default_for_type(type, FALSE)) {
      add(preferred);
      g_object_unref(preferred);
    }
    GList* all = g_app_info_get_all_for_type(type);
    for (GList* it = all; it != nullptr; it = it->next) add(G_APP_INFO(it->data));
    g_list_free_full(all, g_object_unref);
  }
  g_object_unref(info);
  return apps;
}

bool OpenWith(const std::string& appId, const std::string& path, std::string* error) {
  GDesktopAppInfo* app = g_desktop_app_info_new(appId.c_str());
  if (app == nullptr) {
    if (error != nullptr) *error = "no application " + appId;
    return false;
  }
  GFile* file = g_file_new_for_path(path.c_str());
  GList* files = g_list_append(nullptr, file);
  GError* failure = nullptr;
  const gboolean ok = g_app_info_launch(G_APP_INFO(app), files, nullptr, &failure);
  g_list_free(files);
  g_object_unref(file);
  g_object_unref(app);
  return ok != 0 || Fail(failure, error);
}

LauncherInfo ReadLauncher(const std::string& path) {
  LauncherInfo info;
  GKeyFile* file = g_key_file_new();
  if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_KEEP_TRANSLATIONS, nullptr)) {
    const char* group = G_KEY_FILE_DESKTOP_GROUP;
    if (gchar* name = g_key_file_get_locale_string(file, group, G_KEY_FILE_DESKTOP_KEY_NAME,
                                                   nullptr, nullptr)) {
      info.name = name;
      g_free(name);
    }
    if (gchar* icon = g_key_file_get_locale_string(file, group, G_KEY_FILE_DESKTOP_KEY_ICON,
                                                   nullptr, nullptr)) {
      info.icon = icon;
      g_free(icon);
    }
  }
  g_key_file_free(file);
  return info;
}

}  // namespace desktop
