#pragma once
// Breaking News: a news-broadcast look. A blurred, slowly breathing picture
// under a coloured veil, a row of thin vertical bars drawn from the song's
// waveform, a foreground picture with a drop shadow placed anywhere on the
// frame, a headline and a credit line, and a caption strip whose text changes
// at the markers of its timeline.
//
// Positions and sizes are given in a 768 x 432 reference frame and scaled by
// multiplier_m = bounds width / 768; offsets are measured from the centre of
// the frame.
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <map>
#include <optional>

#include "scene/View.h"
#include "themes/framework/ThemeBase.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/SubtitlePlate.h"

class BreakingNewsTheme : public ThemeBase {
 public:
  // The foreground's image view. Its drop shadow (the picture's shape in the
  // shadow colour, blurred by the radius, moved by the offset and drawn at the
  // opacity below the picture) is made once per picture, size and shadow
  // setting and reused from frame to frame, instead of being blurred again at
  // every frame as a general view's shadow is.
  class ForegroundView : public scene::ImageView {
   public:
    using scene::ImageView::ImageView;
    // Opacity 0 (a new view's value) means no shadow.
    scene::Shadow &dropShadow() { return dropShadow_; }
    const scene::Shadow &dropShadow() const { return dropShadow_; }

   protected:
    void drawContent(QPainter &painter) const override;
    Rect contentExtent() const override;

   private:
    bool hasDropShadow() const;
    int shadowMargin() const;
    // The blurred shape at the view's size plus the margin on each side.
    const QImage &shade() const;

    scene::Shadow dropShadow_;
    mutable QImage shade_;
    struct ShadeKey {
      qint64 image = 0;
      int width = 0, height = 0;
      double radius = -1;
      Colour colour;
      bool operator==(const ShadeKey &) const = default;
    };
    mutable ShadeKey shadeKey_;
  };

  static constexpr int kBars = 512;
  static constexpr int kSamples = 1536;  // three samples per bar, the first one read

  void populateParameters() override;
  void initScene() override;
  void setFrame(const Rect &frame) override;
  void layoutScene() override;
  // Clears the bars' peak memory, so a movie starts from silence whatever the
  // preview showed last.
  void reset() override;
  void drawForTime(float t) override;
  void setParameterValue(const std::optional<Value> &value, int index) override;
  void imageChangedAtParamIndex(int index) override;

  // Fonts, frames, colours and texts of the two text lines and the caption
  // strip for last_time_m.
  void updateTexts();
  // Writes the blurred copies ("blr_" + name) of the background picture and
  // of every picture of its list into the writable folder.
  void updateImageCache();
  // The picture itself for a radius of 1 or less, else a Gaussian blur of that
  // radius cut back to the picture's extent.
  static QImage blurredImageWithImage(const QImage &image, float radius);
  static QString cachedFilename(const QString &name);
  // Takes the foreground picture from the parameter's own value and sets up
  // its shadow, then places it for last_time_m.
  void syncFGImage();
  // Picture, visibility, shadow and frame of the foreground for last_time_m.
  void setFGImageParams();

  // --- state (read by tests)
  float last_time_m = 0;
  float multiplier_m = 1;  // bounds width / 768
  // Decaying peak of the waveform at each bar position.
  std::array<float, 1024> fft_values{};
  std::array<Point, 1024> upperPositions{};
  std::array<Point, 1024> lowerPositions{};
  // Bars stroked in the last waveform bitmap (every fourth position).
  int drawnBars_m = 0;

  std::optional<QString> currentImageName;
  QImage currentImage;
  std::optional<QString> lastImageName;
  QImage lastImage;
  QImage fgImage;
  QImage graphics;

  std::shared_ptr<scene::ImageView> lastImageView;
  std::shared_ptr<scene::ImageView> currentImageView;
  scene::ViewPtr background;
  std::shared_ptr<scene::ImageView> graphicsContainer;
  std::shared_ptr<ForegroundView> fgImageView;
  CrossFadeLabelPtr text1, text2;
  SubtitlePlatePtr subtitle;

 private:
  // Timeline value at last_time_m with this frame's transition factor:
  // linear (curve 0) and with the user's curve.
  float tl(int index);
  float tlc(int index);
  Colour timelineColour(int index, float t);
  QString text(int index);
  // Reads the user's transition factor and curve (the settings store reads
  // its file on every query, so this happens once per frame or edit).
  void readSettings();
  // The foreground picture of a name, decoded once and kept until the
  // picture parameter changes.
  QImage foregroundPicture(const QString &name);
  void layoutText(CrossFadeLabel &label, int colourParam, int opacityParam, int xParam, int yParam, int textParam,
                  int sizeParam, int fontParam, size_t fontSlot);
  void drawWaveform(float t, const std::vector<float> &samples);

  float transitionFactor_ = 0.2f;
  int curve_ = 1;

  struct FontKey {
    QString name;
    float size = -1;
  };
  std::array<FontKey, 3> fonts_;  // text1, text2, subtitle

  // What the caption strip was last laid out for: it is measured again only
  // when one of these changes.
  struct SubtitleKey {
    QString text;
    QString font;
    float size = -1, x = 0, y = 0, width = -1;
    bool autoresize = true;
    Rect frame;
    bool operator==(const SubtitleKey &) const = default;
  };
  std::optional<SubtitleKey> subtitleKey_;

  // The foreground scaled to the size it is shown at (see displayCopy).
  QImage displayCopy(double w, double h);
  std::map<QString, QImage> fgPictures_;
  QImage fgShown_;
  qint64 fgShownKey_ = 0;
};
