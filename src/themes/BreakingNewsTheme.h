#pragma once
// Breaking News: a TV-news look made of a blurred backdrop, a waveform bar
// row, a movable foreground picture with a soft shadow, two free text lines
// and a subtitle plate whose text follows its timeline.
//
// Offsets and sizes are in points of a 768 x 432 frame, measured from the
// centre and scaled by the size factor (bounds width / 768).
#include <QFont>
#include <QImage>
#include <QString>
#include <array>
#include <map>
#include <mutex>
#include <optional>

#include "scene/View.h"
#include "themes/framework/BackdropTheme.h"
#include "themes/framework/CrossFadeLabel.h"
#include "themes/framework/SubtitlePlate.h"

class BreakingNewsTheme : public BackdropTheme {
 public:
  // After the backdrop block (0-3).
  enum Param {
    kFgVisible = 4,
    kFgImage = 5,
    kFgX = 6,
    kFgY = 7,
    kFgSize = 8,
    kFgShadow = 9,
    kText1Colour = 10,
    kText1Opacity = 11,
    kText1X = 12,
    kText1Y = 13,
    kText1 = 14,
    kText1Size = 15,
    kText1Font = 16,
    kText2Colour = 17,
    kText2Opacity = 18,
    kText2X = 19,
    kText2Y = 20,
    kText2 = 21,
    kText2Size = 22,
    kText2Font = 23,
    kSubtitles = 24,
    kSubtitlesColour = 25,
    kSubtitlesX = 26,
    kSubtitlesY = 27,
    kSubtitlesWidth = 28,
    kSubtitlesFont = 29,
    kSubtitlesFontSize = 30,
    kSubtitlesBkgAutoresize = 31,
    kSubtitlesBkgColour = 32,
    kSubtitlesBkgTransparency = 33,
    kWaveColour = 34,
    kWaveOpacity = 35,
    kWaveSensitivity = 36,
    kWaveLineThickness = 37,
    kWaveSmoothing = 38,
    kWaveDrawUps = 39,
    kWaveDrawDowns = 40,
    kWaveX = 41,
    kWaveY = 42,
    kWaveWidth = 43,
  };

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
    scene::ViewPtr copySelf() const override;
    ForegroundView(const ForegroundView &other) = default;

   private:
    bool hasDropShadow() const;
    int shadowMargin() const;
    // The blurred shape at the view's size plus the margin on each side.
    QImage shade() const;

    scene::Shadow dropShadow_;
    struct ShadeKey {
      qint64 image = 0;
      int width = 0, height = 0;
      double radius = -1;
      Colour colour;
      bool operator==(const ShadeKey &) const = default;
    };
    // The last shade and what it was made of, shared with the view's
    // snapshots (rendered on the exporter's threads).
    struct Shade {
      std::mutex mutex;
      ShadeKey key;
      QImage image;
    };
    std::shared_ptr<Shade> shade_ = std::make_shared<Shade>();
  };

  static constexpr int kBars = 512;
  static constexpr int kSamples = 1536;  // three samples per bar, the first one read

  ParameterTable parameterTable() const override;
  void initScene() override;
  bool multiplierFollowsFrame() const override { return true; }
  void layoutScene() override;
  // Clears the bars' peak memory, so a movie starts from silence whatever the
  // preview showed last.
  void reset() override;
  void drawForTime(float t) override;
  void imageChangedAtParamIndex(int index) override;

  // Fonts, frames, colours and texts of the two text lines and the caption
  // strip for lastTime.
  void updateTexts() override;
  // Takes the foreground picture from the parameter's own value and sets up
  // its shadow, then places it for lastTime.
  void syncFGImage();
  // Picture, visibility, shadow and frame of the foreground for lastTime.
  void setFGImageParams();

  // The decaying peak per bar position and the wave's upper and lower ends,
  // after the last frame.
  const std::array<float, 1024> &heldLevels() const { return fftValues_; }
  const std::array<Point, 1024> &upperOutline() const { return upperPositions_; }
  const std::array<Point, 1024> &lowerOutline() const { return lowerPositions_; }
  // Bars stroked in the last waveform bitmap (every fourth position).
  int drawnBars() const { return drawnBars_; }
  // The foreground picture as decoded, before it is scaled for display.
  const QImage &foregroundImage() const { return fgImage_; }
  // The song time of the last drawn frame.
  float lastDrawnTime() const { return lastTime_; }

 private:
  float lastTime_ = 0;
  // Decaying peak of the waveform at each bar position.
  std::array<float, 1024> fftValues_{};
  std::array<Point, 1024> upperPositions_{};
  std::array<Point, 1024> lowerPositions_{};
  int drawnBars_ = 0;

  QImage fgImage_;

  std::shared_ptr<ForegroundView> fgImageView_;
  CrossFadeLabelPtr text1_, text2_;
  SubtitlePlatePtr subtitle_;

  // The foreground picture of a name, decoded once and kept until the
  // picture parameter changes.
  QImage foregroundPicture(const QString &name);
  void layoutText(CrossFadeLabel &label, int colourParam, int opacityParam, int xParam, int yParam,
                  int textParam, int sizeParam, int fontParam, size_t fontSlot);
  void drawWaveform(float t, const std::vector<float> &samples);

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
