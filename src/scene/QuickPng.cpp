#include "scene/QuickPng.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace scene {

namespace {

// zlib's level 2: most of what a higher level would save on a blur is left
// to the row filter anyway.
constexpr int kLevel = 2;

void append(png_structp png, png_bytep data, png_size_t length) {
  auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->append(reinterpret_cast<const char *>(data), static_cast<qsizetype>(length));
  } catch (const std::bad_alloc &) {
    appended = false;
  }
  // Outside the handler: png_error does not return.
  if (!appended) png_error(png, "out of memory");
}

void flush(png_structp) {}

// libpng's messages are not the user's: a failure is an empty result.
void quiet(png_structp, png_const_charp) {}

// Everything libpng may jump out of lives in this frame's callers; nothing
// here has a destructor to skip.
bool encode(png_structp png, png_infop info, const QImage &picture, bool alpha) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width()),
               static_cast<png_uint_32>(picture.height()), 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kLevel);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  // Pixels are 32-bit words 0xAARRGGBB, in memory B, G, R, A (little
  // endian) or A, R, G, B (big endian).
  if (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
  } else {
    if (alpha)
      png_set_swap_alpha(png);
    else
      png_set_filler(png, 0, PNG_FILLER_BEFORE);
  }
  for (int y = 0; y < picture.height(); ++y)
    png_write_row(png, const_cast<png_bytep>(reinterpret_cast<const png_byte *>(picture.constScanLine(y))));
  png_write_end(png, info);
  return true;
}

}  // namespace

QByteArray quickPng(const QImage &picture) {
  const bool alpha = picture.format() == QImage::Format_ARGB32;
  if (picture.isNull() || (!alpha && picture.format() != QImage::Format_RGB32)) return QByteArray();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet, quiet);
  if (!png) return QByteArray();
  png_infop info = png_create_info_struct(png);
  QByteArray out;
  bool done = false;
  if (info) {
    png_set_write_fn(png, &out, append, flush);
    done = encode(png, info, picture, alpha);
  }
  png_destroy_write_struct(&png, info ? &info : nullptr);
  return done ? out : QByteArray();
}

}  // namespace scene
