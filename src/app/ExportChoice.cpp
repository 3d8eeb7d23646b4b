/*
 * Turns the stored export choice into a target and frame-rate override, and reads and writes it
 * through SettingsStore; unknown target names and unsupported rates fall back to the default
 * target and to 30.
 */
#include "app/ExportChoice.h"

#include "persistence/SettingsStore.h"

namespace {

const char *kTargetKey = "exportTarget";
const char *kRateKey = "exportFramesPerSecond";
// Written by the quality setting; its presence marks a user from before.
const char *kQualityKey = "outputQuality";

}  // namespace

ExportTarget ExportChoice::exportTarget() const {
  if (std::optional<ExportTarget> t = findExportTarget(target)) return *t;
  return *findExportTarget(defaultExportTargetName());
}

TargetOverrides ExportChoice::overrides() const {
  TargetOverrides o;
  // Only a rate that differs from the target's own becomes an override, so choosing 30 fps for a
  // 30 fps target leaves the overrides empty.
  if (framesPerSecond != exportTarget().framesPerSecond) o.framesPerSecond = framesPerSecond;
  return o;
}

ExportChoice ExportChoice::load() {
  ExportChoice choice;
  const QVariant stored = SettingsStore::getStoredValue(kTargetKey);
  // A stored name this build does not know falls through to the quality check below, as if none
  // were stored.
  if (stored.isValid() && findExportTarget(stored.toString()))
    choice.target = findExportTarget(stored.toString())->name();
  else if (SettingsStore::getStoredValue(kQualityKey).isValid())
    choice.target = QStringLiteral("master");
  else
    choice.target = defaultExportTargetName();
  const int fps = SettingsStore::getStoredValue(kRateKey, 30).toInt();
  choice.framesPerSecond = isSupportedFrameRate(fps) ? fps : 30;
  return choice;
}

bool ExportChoice::save() const {
  return SettingsStore::setStoredValue(kTargetKey, exportTarget().name()) &&
         SettingsStore::setStoredValue(kRateKey, isSupportedFrameRate(framesPerSecond) ? framesPerSecond : 30);
}
