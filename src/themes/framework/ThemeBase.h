#pragma once
// Base class of all themes. A theme is a view tree that redraws itself for a
// song time; the base keeps the parameters (and their stored form), reads
// them for the themes, draws the fade and hands frames to the exporter and
// parameters to the editors.
//
// ThemeBase::create<T>(engine, frame, state) builds a theme in a fixed order
// once it is fully constructed, so virtual calls reach it: setFrame,
// populateParameters, deserialize, initScene, then the fade overlay.
#include <QByteArray>
#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>

#include "audio/AudioEngine.h"
#include "audio/FrameTarget.h"
#include "export/VideoFrameProviderDelegate.h"
#include "parameters/ThemeParameter.h"
#include "parameters/Timeline.h"
#include "scene/View.h"
#include "themes/framework/ParameterTable.h"
#include "themes/framework/ThemeSettings.h"

class CrossFadeLabel;

// What the editing panel needs of a theme.
class ParameterProvider {
 public:
  virtual ~ParameterProvider() = default;
  virtual int getNumParameters() = 0;
  virtual ThemeParameterPtr getParameterWithIndex(int index) = 0;
  // value: a number, bool, string (file or font name) or colour; none clears
  // an image that may be cleared.
  virtual void setParameterValue(const std::optional<Value> &value, int index) = 0;
  virtual void imageChangedAtParamIndex(int index) = 0;
  virtual void updatePlayerAtFactor(float factor) = 0;
};

class ThemeBase : public scene::View,
                  public FrameTarget,
                  public VideoFrameProviderDelegate,
                  public ParameterProvider {
 public:
  template <class T>
  static std::shared_ptr<T> create(const std::shared_ptr<AudioEngine> &engine, const Rect &frame,
                                   const QByteArray *state) {
    auto theme = std::make_shared<T>();
    theme->initWithAudioEngine(engine, frame, state);
    return theme;
  }

  ThemeBase();
  ~ThemeBase() override;

  // bounds width / 400
  float scaleRatio = 1;
  std::weak_ptr<AudioEngine> audioEngine;
  ParameterList parameters;
  scene::ViewPtr fadeView;

  // --- overridden by themes
  // The theme's parameters, one row each (see ParameterTable.h).
  virtual ParameterTable parameterTable() const { return {}; }
  // Builds `parameters` from the table.
  virtual void populateParameters();
  virtual void initScene() {}
  // Takes the new size, lays the scene out and then the texts.
  void setFrame(const Rect &frame) override;
  // Whether setFrame takes the new frame's width scale (multiplier_) before
  // laying the scene out; otherwise the theme takes it itself.
  virtual bool multiplierFollowsFrame() const { return false; }
  virtual void layoutScene() {}
  // Lays the theme's texts out for its frame and fills them for the last
  // drawn time. The base calls it after every new frame and every edit;
  // themes call it while drawing too. Does nothing before the scene exists.
  virtual void updateTexts() {}
  // Clears the smoothing memories of earlier frames.
  void reset() override {}
  // Themes draw their frame and then call ThemeBase::drawForTime (the fade).
  virtual void drawForTime(float t);
  // One frame as the player, the export and the command line draw it: takes
  // one snapshot of the settings, then drawForTime(t) reads only that.
  void drawFrame(float t) override;
  // The settings to draw with: inside drawFrame the frame's snapshot, outside
  // it a fresh copy from the installed source on every call.
  const ThemeSettings &settings();

  // --- starting a movie part-way (a part of a long song rendered on its own)
  // Brings the theme's ordered state (smoothing memories, particles) to where
  // drawing every frame of the movie from its start would have left it just
  // before frame `first` of a movie of `fps` frames per second, so the frames
  // drawn from there on match. The default draws the frames of the last
  // kWarmUpSeconds before `first`: the themes' smoothing memories keep at
  // most 0.95 of themselves per frame (0.95^120 < 1/255) and the slowest
  // falling glow (Cover 2) drops 0.01 a frame (gone after 100 frames), so
  // after four seconds at 30 frames per second what came before no longer
  // shows. A theme whose state reaches further back overrides this.
  static constexpr float kWarmUpSeconds = 4.0f;
  virtual void warmUpBefore(int64_t first, int fps);

  // --- frame provider
  float getTotalTime() override;
  QImage frameForTime(float t, Size size) override;
  // Draws the frame for t (the ordered part) and returns the rendering of a
  // snapshot of the view tree (see scene::View::snapshot): the pictures the
  // theme left to Drawings and the composition of the tree are painted only
  // when the function runs, on whichever thread runs it.
  FrameRaster captureFrame(float t, Size size) override;
  QString pathForAudioFile() override;
  // The theme's tree rendered into an opaque bitmap of its bounds size (the
  // preview's picture; the same code renders an export's snapshots).
  QImage getUIImage();
  // A view tree (the theme or a snapshot of it) rendered into an opaque
  // bitmap of its bounds size (into `canvas` when it fits, see
  // scene::View::renderToImage).
  static QImage renderOpaque(const scene::View &root, QImage canvas = QImage());

  // --- parameter provider
  int getNumParameters() override;
  ThemeParameterPtr getParameterWithIndex(int index) override;
  // Applies an edited value to its record (a picture's new name also through
  // imageChangedAtParamIndex), then tells the theme through parameterChanged
  // and updates its texts. It does not draw: whoever edits redraws once
  // afterwards.
  void setParameterValue(const std::optional<Value> &value, int index) final;
  // After an edited value was applied: themes rebuild what they keep derived
  // from it (a layout, blurred copies, a gradient). Never draws.
  virtual void parameterChanged(int) {}
  // A picture parameter's picture changed (new name, or the file under the
  // name was replaced): themes reload it. Never draws.
  void imageChangedAtParamIndex(int) override {}
  void updatePlayerAtFactor(float factor) override;

  // --- pictures: derived pictures kept in memory (ImageStore) first, then
  // resources, then the writable folder; null when none.
  QImage getImageWithFilename(const std::optional<QString> &name);
  QStringList getImageList();

  // --- stored form of the parameter values
  QByteArray serialize();
  bool deserialize(const QByteArray &data, QString *error = nullptr);

  // --- how themes read their parameters. Own values ignore the timeline;
  // the timeline readers use the user's transition factor (and, for numbers,
  // the user's curve unless Linear is asked for). An index out of range reads
  // as nothing: 0, off, a zero colour, an empty text.
  enum class Easing { UserCurve, Linear };
  float number(int index, float fallback = 0);
  bool switchOn(int index);
  Colour colour(int index);
  QString text(int index);
  float timelineValue(int index, float t, Easing easing = Easing::UserCurve);
  // The current colour, blended from the previous one during a transition.
  Colour timelineColour(int index, float t);
  // The text that holds at time t without a blend: the one being left until
  // the next marker is reached (captions, pictures that switch at once).
  QString timelineText(int index, float t);
  // A cross-fading text layer's two texts and blend at time t.
  void showTimelineText(CrossFadeLabel &label, int index, float t);
  // The raw marker lookup (picture lists that load on a change of name).
  TransitionInfo timelinePosition(int index, float t);

  std::shared_ptr<AudioEngine> engine() const override { return audioEngine.lock(); }

  void initWithAudioEngine(const std::shared_ptr<AudioEngine> &engine, const Rect &frame,
                           const QByteArray *state);

  // The fade overlay's alpha at song time t for a fade time F and song length
  // T: fading in from the fade colour over the first F seconds, out into it
  // over the last F; the fade-out wins where both apply. 0 when F <= 0.
  static float fadeAlpha(float t, float fadeTime, float totalTime);

  // Whether expensive work that only matters on screen may run: true while
  // the application is in the foreground, and always while a frame is being
  // rendered for a movie (an export never skips frames because the window
  // went to the background).
  bool mayDoForegroundWork();

  // The rate the theme is drawn at: 30 frames per second (the preview, and
  // the rate every smoothing and motion step was tuned for) unless set to
  // 60 for a movie. Per-frame steps advance by frameSteps() so motion keeps
  // its speed per second at either rate.
  void setFramesPerSecond(int fps) override;
  int framesPerSecond() const { return framesPerSecond_; }
  static constexpr int kTunedFramesPerSecond = 30;

  // Why the stored values given at creation were not applied (the theme then
  // shows its defaults); empty when they were applied or none were given.
  const QString &stateError() const { return stateError_; }

 protected:
  // How many 30 fps frames one drawn frame stands for: 1 at 30 fps, 0.5 at 60.
  float frameSteps() const { return float(kTunedFramesPerSecond) / float(framesPerSecond_); }
  // A level that keeps `keep` of itself per 30 fps frame (a decay) keeps
  // this much per drawn frame.
  float keptPerFrame(float keep) const;
  // How much later than a 30 fps frame the previous drawn frame lies (0 at
  // 30 fps, 1/60 s at 60): a look-ahead tuned from "the previous frame's
  // time" subtracts it to read the same song moment at either rate.
  float previousFrameLag() const {
    return 1.0f / float(kTunedFramesPerSecond) - 1.0f / float(framesPerSecond_);
  }
  // A follower that moves `share` of the way to its target per 30 fps frame
  // (x += share * (target - x)) moves this share per drawn frame.
  float followPerFrame(float share) const;

  // bounds width / 768: the scale the themes' sizes were tuned at (a frame
  // 768 wide draws at 1).
  float widthScale() const { return widthScale(bounds().width); }
  static float widthScale(double width) { return static_cast<float>(width / 768.0); }
  // The width scale as the theme last took it (when it builds its scene, for
  // a new frame, or when it draws); its sizes and blurs are multiplied by it.
  float multiplier_ = 0;
  // A cross-fading text layer over the whole bounds, its text centred, added
  // on top of the views there are.
  std::shared_ptr<CrossFadeLabel> addTextLayer();

  // The size of the bitmap a theme paints its graphics into: the frame's, at
  // least 1 x 1.
  QSize frameBitmapSize() const;
  // Shows in `view` a bitmap of frameBitmapSize() that `paint` fills later
  // (see scene::Drawing): the frame's painting leaves the ordered part of
  // the frame, so an export paints several frames at once. paint gets a
  // transparent premultiplied ARGB bitmap and must capture by value all it
  // reads. Returns the drawing (a theme that feeds a frame's picture into the
  // next one keeps it). reach: the pixels paint may leave other than
  // transparent, when the theme knows them (see scene::Drawing).
  scene::DrawingPtr paintLater(scene::ImageView &view, scene::Drawing::Paint paint,
                               std::optional<QRect> reach = std::nullopt);
  // The pictures' zoom at song time t: breathing between 1 and 1.4 when the
  // zoom setting is on, else 1.
  float pictureZoom(float t);
  // The full path of a file in the writable folder (see fileInFolder).
  QString writableFile(const QString &name);

 private:
  // The user's timeline settings every timeline reader uses.
  float userTransitionFactor() { return settings().transitionFactor; }
  int userTransitionCurve() { return settings().transitionCurve; }

  int framesPerSecond_ = kTunedFramesPerSecond;
  bool renderingFrame_ = false;
  bool inFrame_ = false;
  ThemeSettings settings_;
  QString stateError_;
};

using ThemePtr = std::shared_ptr<ThemeBase>;
