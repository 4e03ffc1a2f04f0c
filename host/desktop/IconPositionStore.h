// Where the icon view's icons are: file name -> the item's top-left in root coordinates, kept
// in $XDG_STATE_HOME/glimvane/desktop-icons.json (~/.local/state when unset) for every
// instance of every monitor. Changes are made under an exclusive flock on a lock file beside
// it, applied to what the file holds at that moment (another instance may have written since
// we read) and written atomically, so readers never see half a file. UI thread only.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};
using PositionMap = std::map<std::string, Point>;

class IconPositionStore {
 public:
  explicit IconPositionStore(std::string path = DefaultPath());
  static std::string DefaultPath();
  const std::string& Path() const { return path_; }

  // Re-reads the file; a missing or unreadable file reads as empty. False when unreadable.
  bool Reload();
  const PositionMap& Positions() const { return positions_; }
  std::optional<Point> Find(const std::string& name) const;

  // Sets the given entries and drops `remove`, under the lock; true when the file was written.
  bool Update(const PositionMap& set, const std::vector<std::string>& remove = {});
  // Moves the entry of `from` to `to`: false (nothing changed) when `from` has none or `to`
  // already has one.
  bool Rename(const std::string& from, const std::string& to);

 private:
  template <class F>
  bool Change(F&& change);

  std::string path_;
  PositionMap positions_;
};

// Reads and writes the store's JSON text (exposed for tests).
PositionMap ParsePositions(const std::string& json, bool* ok = nullptr);
std::string WritePositions(const PositionMap& positions);

}  // namespace desktop
