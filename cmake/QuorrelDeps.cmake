# Third-party libraries, all from Debian packages (scripts/install-deps).
find_package(Qt6 REQUIRED COMPONENTS Core Gui)
if(QUORREL_BUILD_UI)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Svg DBus Network)
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavutil libswresample libswscale)
pkg_check_modules(KISSFFT REQUIRED IMPORTED_TARGET kissfft-float)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
# Google Highway: portable SIMD for the per-pixel filters.
pkg_check_modules(HWY REQUIRED IMPORTED_TARGET libhwy)
# libpng: the quick PNG writer of the pictures written at every start.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
# aubio: onset detection functions for the beat analysis.
pkg_check_modules(AUBIO REQUIRED IMPORTED_TARGET aubio)
