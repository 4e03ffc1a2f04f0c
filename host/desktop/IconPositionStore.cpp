#include "host/desktop/IconPositionStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdlib>

namespace desktop {

namespace {

// Holds an exclusive flock on `path` while it lives (no lock when the file cannot be made:
// the change then goes ahead unguarded rather than being lost).
class FileLock {
 public:
  explicit FileLock(const std::string& path)
      : fd_(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

bool ReadFile(const std::string& path, PositionMap& out) {
  QFile file(QString::fromStdString(path));
  if (!file.exists()) {
    out.clear();
    return true;
  }
  if (!file.open(QIODevice::ReadOnly)) return false;
  bool ok = false;
  PositionMap read = ParsePositions(file.readAll().toStdString(), &ok);
  if (!ok) return false;
  out = std::move(read);
  return true;
}

}  // namespace

PositionMap ParsePositions(const std::string& json, bool* ok) {
  PositionMap positions;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
  const bool parsed = error.error == QJsonParseError::NoError && doc.isObject();
  if (ok != nullptr) *ok = parsed;
  if (!parsed) return positions;
  const QJsonObject icons = doc.object().value("icons").toObject();
  for (auto it = icons.begin(); it != icons.end(); ++it) {
    const QJsonObject p = it.value().toObject();
    if (!p.value("x").isDouble() || !p.value("y").isDouble()) continue;
    positions[it.key().toStdString()] = Point{p.value("x").toInt(), p.value("y").toInt()};
  }
  return positions;
}

std::string WritePositions(const PositionMap& positions) {
  QJsonObject icons;
  for (const auto& [name, p] : positions) {
    icons.insert(QString::fromStdString(name), QJsonObject{{"x", p.x}, {"y", p.y}});
  }
  const QJsonObject root{{"version", 1}, {"icons", icons}};
  return QJsonDocument(root).toJson(QJsonDocument::Indented).toStdString();
}

IconPositionStore::IconPositionStore(std::string path) : path_(std::move(path)) {}

std::string IconPositionStore::DefaultPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/state";
  }
  return base + "/glimvane/desktop-icons.json";
}

bool IconPositionStore::Reload() { return ReadFile(path_, positions_); }

std::optional<Point> IconPositionStore::Find(const std::string& name) const {
  const auto it = positions_.find(name);
  if (it == positions_.end()) return std::nullopt;
  return it->second;
}

template <class F>
bool IconPositionStore::Change(F&& change) {
  QDir().mkpath(QFileInfo(QString::fromStdString(path_)).absolutePath());
  FileLock lock(path_ + ".lock");
  PositionMap now;
  // A file we cannot read is not overwritten: what another instance stored is kept.
  if (!ReadFile(path_, now)) return false;
  if (!change(now)) {
    positions_ = std::move(now);
    return false;
  }
  QSaveFile file(QString::fromStdString(path_));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(QByteArray::fromStdString(WritePositions(now)));
  if (!file.commit()) return false;
  positions_ = std::move(now);
  return true;
}

bool IconPositionStore::Update(const PositionMap& set, const std::vector<std::string>& remove) {
  return Change([&](PositionMap& now) {
    for (const auto& [name, p] : set) now[name] = p;
    for (const std::string& name : remove) now.erase(name);
    return true;
  });
}

bool IconPositionStore::Rename(const std::string& from, const std::string& to) {
  return Change([&](PositionMap& now) {
    const auto it = now.find(from);
    if (it == now.end() || now.count(to) != 0) return false;
    const Point p = it->second;
    now.erase(it);
    now[to] = p;
    return true;
  });
}

}  // namespace desktop
