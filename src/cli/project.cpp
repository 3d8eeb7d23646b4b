// quorrel project list | save NAME | load NAME | delete NAME
// Named projects without a window: the same store, folders and name list the
// application's projects screen uses.
#include <QFileInfo>
#include <cstdio>

#include "cli/Command.h"
#include "persistence/ProjectStore.h"
#include "persistence/WorkingState.h"
#include "scene/Geometry.h"
#include "themes/framework/ThemeManager.h"

namespace {

const char *kName = "project";

void print(const QString &line) {
  std::printf("%s\n", line.toLocal8Bit().constData());
}

QString themeName(int id) {
  return ThemeManager::getNameForTheme(id).value_or(QString("theme %1").arg(id));
}

// The work as the application last left it: the saved working state's theme
// and values (Horizon with its defaults when there is none), its pictures,
// and the imported song when there is one.
bool currentWork(ProjectWork *work, QString *error) {
  int themeId = 0;
  std::optional<QByteArray> parameters;
  if (auto state = WorkingState::getState()) {
    themeId = WorkingState::themeIdOf(*state);
    parameters = WorkingState::parametersOf(*state);
  }
  // The theme itself knows which of its values are pictures.
  ThemePtr theme = ThemeManager::createThemeByIndex(themeId, nullptr, Rect(0, 0, 400, 225),
                                                    parameters ? &*parameters : nullptr, error);
  if (!theme) return false;
  work->themeId = themeId;
  work->parameters = theme->serialize();
  work->imageNames = theme->getImageList();
  return true;
}

// One name per line: a line break or a backslash in a name is written as
// "\n" or "\\", so each line is one name.
QString oneLine(const QString &name) {
  QString out = name;
  out.replace('\\', "\\\\").replace('\n', "\\n").replace('\r', "\\r");
  return out;
}

int list() {
  for (const QString &name : ProjectStore::getProjectNames()) print(oneLine(name));
  return 0;
}

int save(const QString &name) {
  if (!ProjectStore::isUsableName(name))
    return cli::fail(kName, "'" + name + "' cannot be a project name (empty, '.', '..' or with a '/')", 2);
  ProjectWork work;
  QString error;
  if (!currentWork(&work, &error)) return cli::fail(kName, error);
  if (!ProjectStore::saveNamed(name, work, &error))
    return cli::fail(kName, "the project '" + name + "' was not saved: " + error);
  const QString folder = ProjectStore::getProjectPath(name);
  print(QString("saved project '%1' (theme %2 \"%3\", %4) in %5")
            .arg(name)
            .arg(work.themeId)
            .arg(themeName(work.themeId))
            .arg(QFileInfo::exists(folder + "audio.wav") ? "imported song" : "demo song")
            .arg(folder));
  return 0;
}

int load(const QString &name) {
  if (!ProjectStore::isUsableName(name))
    return cli::fail(kName, "'" + name + "' cannot be a project name (empty, '.', '..' or with a '/')", 2);
  QString error;
  const auto loaded = ProjectStore::openNamed(name, &error);
  if (!loaded) return cli::fail(kName, "the project '" + name + "' was not loaded: " + error);
  // The store wrote the project's theme as the working state, in the same
  // step: the next start (and every command) continues from the project.
  print(QString("loaded project '%1' (theme %2 \"%3\", %4)")
            .arg(name)
            .arg(loaded->themeId)
            .arg(themeName(loaded->themeId))
            .arg(loaded->songPath.isEmpty() ? "demo song" : loaded->songPath));
  return 0;
}

int remove(const QString &name) {
  if (!ProjectStore::isUsableName(name))
    return cli::fail(kName, "'" + name + "' cannot be a project name (empty, '.', '..' or with a '/')", 2);
  QString error;
  if (!ProjectStore::deleteNamed(name, &error)) return cli::fail(kName, error);
  print("deleted project '" + name + "'");
  return 0;
}

int run(const QStringList &args) {
  const QString action = args.value(0);
  if (action == "list" && args.size() == 1) return list();
  if (args.size() == 2) {
    if (action == "save") return save(args[1]);
    if (action == "load") return load(args[1]);
    if (action == "delete") return remove(args[1]);
  }
  return cli::fail(kName, "usage: quorrel project list | save NAME | load NAME | delete NAME", 2);
}

cli::Command::Register reg({kName, "list, save, load or delete named projects",
                            "usage: quorrel project list | save NAME | load NAME | delete NAME\n\n"
                            "Projects are the application's: folders projects/NAME in the writable folder\n"
                            "holding the song, the theme with its values and pictures, and the settings.\n\n"
                            "  list         the project names, most recently saved first\n"
                            "  save NAME    saves the current work (the working state's theme and values,\n"
                            "               the imported song, the pictures, the settings) as NAME,\n"
                            "               replacing an older project of that name\n"
                            "  load NAME    makes NAME the current work: its song, pictures and settings\n"
                            "               replace the working ones, its theme becomes the working state\n"
                            "  delete NAME  removes the project\n\n"
                            "A project that cannot be read or written leaves everything as it was\n"
                            "(exit status 1). `quorrel render --project NAME` renders a project without\n"
                            "loading it.",
                            run});

}  // namespace
