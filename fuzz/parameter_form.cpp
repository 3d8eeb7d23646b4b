// The stored form of parameters: one record, and a theme's whole list.
#include "FuzzSupport.h"
#include "Invariants.h"
#include "parameters/ParameterCodec.h"

namespace {

// One record of every kind the constructors make.
ParameterList everyKind() {
  return {makeNumberParameter("Image Blur", 0, 1.0f, 1.0f, 60.0f),
          makeListNumberParameter("Speed", 1, 0.3f, 0.0f, 2.0f),
          makeListTextParameter("Titles", 2, "title"),
          makeFontParameter("Font", 3, "DejaVu Sans"),
          makeSwitchParameter("Glow", 4, true),
          makeImageParameter("Pictures", 5, "image5.png", true, true, 0.5625f),
          makeOptionalImageParameter("Logo", 6, QString(), 1.0f),
          makeColourParameter("Colours", 7, Colour{1, 1, 1, 1}, true, true),
          makeTextParameter("Text", 8, "text")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzz::startApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
  // One record over a record of each kind.
  for (const ThemeParameterPtr &fresh : everyKind()) {
    ThemeParameter p = *fresh;
    if (!deserializeParameter(p, bytes)) continue;
    if (p.type == fresh->type) fuzz::checkThemeRecord(p, false);
    // What was accepted is written and read back.
    ThemeParameter again = *fresh;
    fuzz::require(deserializeParameter(again, serializeParameter(p)));
  }
  parameterFromData(&bytes);

  // A theme's whole list.
  ParameterList list = everyKind();
  if (deserializeParameterList(list, bytes)) {
    for (const ThemeParameterPtr &p : list) fuzz::checkThemeRecord(*p);
    ParameterList again = everyKind();
    fuzz::require(deserializeParameterList(again, serializeParameterList(list)));
  }
  return 0;
}
