// Compares two folders of PNG pictures pixel by pixel (see frames-check.sh).
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>

// Lists the PNG names in DIR_A and compares each with the picture of the same name in DIR_B; names
// found only in DIR_B are never looked at. Exits with 0 only when DIR_A holds at least one PNG and
// no picture failed.
int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: frames_compare DIR_A DIR_B\n");
    return 2;
  }
  const QDir a(QString::fromLocal8Bit(argv[1])), b(QString::fromLocal8Bit(argv[2]));
  const QStringList names = a.entryList({"*.png"}, QDir::Files, QDir::Name);
  int failed = 0;
  // Starts at 1.0, so a run in which every picture is missing prints a worst of 100 %.
  double worst = 1.0;
  for (const QString &name : names) {
    // Converting to ARGB32 gives four bytes per pixel, which the channel loop below relies on.
    const QImage x = QImage(a.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    const QImage y = QImage(b.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    if (x.isNull() || y.isNull() || x.size() != y.size()) {
      std::printf("%-28s missing or different size\n", qPrintable(name));
      ++failed;
      continue;
    }
    long long close = 0;
    int maxDiff = 0;
    for (int row = 0; row < x.height(); ++row) {
      const auto *p = reinterpret_cast<const uchar *>(x.constScanLine(row));
      const auto *q = reinterpret_cast<const uchar *>(y.constScanLine(row));
      for (int col = 0; col < x.width(); ++col) {
        int d = 0;
        // A pixel's difference is its largest channel difference: (10,200,30,255) against
        // (11,198,30,255) gives 2, which is not close.
        for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(p[4 * col + c] - q[4 * col + c]));
        maxDiff = std::max(maxDiff, d);
        if (d <= 1) ++close;
      }
    }
    const double share = double(close) / (double(x.width()) * x.height());
    worst = std::min(worst, share);
    // At 1920 x 1080 (2 073 600 pixels), a picture passes with up to 2 073 pixels that are not
    // close.
    if (share < 0.999) ++failed;
    std::printf("%-28s %8.4f %% within 1/255, largest difference %d\n", qPrintable(name),
                100.0 * share, maxDiff);
  }
  std::printf("%lld pictures, worst %.4f %%, %d below 99.9 %%\n", static_cast<long long>(names.size()),
              100.0 * worst, failed);
  return failed == 0 && !names.isEmpty() ? 0 : 1;
}
