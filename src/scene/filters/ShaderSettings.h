#pragma once
// The settings of the kaleidoscope filters: a fixed list of named numbers a
// theme sets every frame, named by the filter's own enum (Setting, values 0
// to N - 1). Each is kept twice: the double as the theme gave it (what
// value() reads back) and the float uniform of the same name that the
// shading reads and that setFloat() also reaches (setFloat leaves the double
// as it was). Also whether the filter's units follow the output's shape.
#include <array>

#include "scene/filters/Filter.h"

namespace scene {

template <class Setting, int N>
class ShaderSettings : public Filter {
 public:
  void set(Setting setting, double value) {
    values_[index(setting)] = value;
    uniforms_[index(setting)] = static_cast<float>(value);
  }
  double value(Setting setting) const { return values_[index(setting)]; }

  // Units from the output's shape rather than fixed 16:9 units, so that the
  // pattern stays round in a square or upright output (the filters say how).
  void setFollowShape(bool on) { followShape_ = on; }
  bool followsShape() const { return followShape_; }

 protected:
  // One input picture; the settings' uniform names and first values, in the
  // order of the filter's Setting enum.
  ShaderSettings(const std::array<const char *, N> &names, const std::array<double, N> &defaults)
      : Filter(1) {
    for (size_t i = 0; i < static_cast<size_t>(N); ++i) {
      declareUniform(names[i], &uniforms_[i], 1);
      set(static_cast<Setting>(i), defaults[i]);
    }
  }
  float uniform(Setting setting) const { return uniforms_[index(setting)]; }

 private:
  static size_t index(Setting setting) { return static_cast<size_t>(setting); }
  bool followShape_ = false;
  std::array<double, N> values_{};
  std::array<float, N> uniforms_{};
};

}  // namespace scene
