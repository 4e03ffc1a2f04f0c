// QSettings behind the settings file's narrow interface.
#include "platform/settings/SettingsFile.h"

#include <QSettings>
#include <QString>

#include "platform/settings/IniFormat.h"

namespace platform {

namespace {

// Joins the parts with exactly one slash: "Monitor0" and "x" give "Monitor0/x", and so does
// "Monitor0/". An empty group gives the bare name, so top-level values get no leading slash.
QString Key(std::string_view group, std::string_view name) {
  QString key = QString::fromUtf8(group.data(), static_cast<qsizetype>(group.size()));
  if (!key.isEmpty() && !key.endsWith('/')) key += '/';
  return key + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

}  // namespace

std::string SettingsFile::DefaultPath() {
  QSettings settings(ini::Format(), QSettings::UserScope, "Tessavo", "Glimvane");
  return settings.fileName().toStdString();
}

SettingsFile::SettingsFile(const std::string& path)
    : path_(path),
      settings_(std::make_unique<QSettings>(QString::fromStdString(path), ini::Format())) {}

SettingsFile::~SettingsFile() = default;

std::optional<std::string> SettingsFile::Read(std::string_view group,
                                              std::string_view name) const {
  const QVariant value = settings_->value(Key(group, name));
  // An invalid variant means the key is absent; a value stored as empty text is valid and comes
  // back as "".
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

bool SettingsFile::Write(std::string_view group, std::string_view name,
                         std::string_view value) {
  settings_->setValue(Key(group, name),
                      QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  // setValue only changes memory, so the status says whether the file was written only after this
  // sync.
  settings_->sync();
  return settings_->status() == QSettings::NoError;
}

size_t SettingsFile::CountValues(std::string_view group) const {
  // The open group is state of the shared settings_ object and would prefix every later key, so
  // endGroup must follow before returning.
  settings_->beginGroup(QString::fromUtf8(group.data(), static_cast<qsizetype>(group.size())));
  const auto count = static_cast<size_t>(settings_->childKeys().size());
  settings_->endGroup();
  return count;
}

void SettingsFile::Reload() { settings_->sync(); }

}  // namespace platform
