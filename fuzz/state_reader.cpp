// A state file as the commands read it: a project's state dictionary or bare
// parameter array data, laid over the parameters of the theme it names.
#include <vector>

#include "FuzzSupport.h"
#include "Invariants.h"
#include "parameters/ParameterCodec.h"
#include "persistence/StateFile.h"
#include "themes/framework/ThemeManager.h"

namespace {

// Each theme's parameter records as the theme builds them.
std::vector<ParameterList> g_themes;

ParameterList copyOf(const ParameterList &list) {
  ParameterList copy;
  for (const ThemeParameterPtr &p : list) copy.push_back(std::make_shared<ThemeParameter>(*p));
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  for (int id = 0; id < ThemeManager::getNumThemes(); ++id) {
    ThemePtr theme = ThemeManager::createThemeByIndex(id, nullptr, Rect(0, 0, 160, 90), nullptr);
    g_themes.push_back(theme ? copyOf(theme->parameters) : ParameterList{});
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  StateFile state;
  QString error;
  if (!parseStateData(bytes, "fuzz", &state, &error)) {
    fuzz::require(!error.isEmpty());
    return 0;
  }
  const int64_t id = state.themeId.value_or(0);
  if (id < 0 || id >= int64_t(g_themes.size())) return 0;  // the commands refuse it
  ParameterList list = copyOf(g_themes[size_t(id)]);
  if (deserializeParameterList(list, state.parameters, &error)) {
    for (const ThemeParameterPtr &p : list) fuzz::checkThemeRecord(*p);
  } else {
    fuzz::require(!error.isEmpty());
  }
  return 0;
}
