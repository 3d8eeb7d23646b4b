#pragma once
// Our small view toolkit: a tree of rectangles drawn back to front into a
// bitmap. It stands in for the phone's view/layer classes the themes were
// designed around, and keeps Qt out of the theme code apart from the bitmaps
// themes paint themselves (QImage + QPainter).
//
// Geometry follows the usual view rules:
//  - frame: the rectangle in the parent's coordinates;
//  - bounds: the view's own coordinate system, origin (0, 0) unless changed;
//    changing the bounds size keeps the view's centre where it is (so a
//    picture shown scaled-to-fill grows about its centre: the themes' zoom);
//  - children are drawn in order, later ones on top, clipped to the parent's
//    bounds when the parent clips.
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "scene/Drawing.h"
#include "scene/Geometry.h"

class QPainter;

namespace scene {

class View;
using ViewPtr = std::shared_ptr<View>;

// How a view composites onto what lies below it.
enum class BlendMode { Normal, Multiply, Screen, Plus, Difference, Overlay };

// A drop shadow: the view's drawn shape (its alpha, children included),
// blurred with a Gaussian whose standard deviation is `radius`, filled with
// `colour` at `opacity` and moved by `offset` before the view is drawn over it.
// Offsets are in our top-left-origin coordinates: a positive y moves the
// shadow down (so the default (0, -3) casts it upwards, as on the phone).
struct Shadow {
  Colour colour{0, 0, 0, 1};
  Size offset{0, -3};
  double radius = 3;
  float opacity = 0;  // 0: no shadow
};

// A picture derived from a view's state (a tinted copy, rendered text),
// kept for the next draw under a key that names what it was made from. One
// cache is shared by a view and its snapshots, which may be rendered on
// several threads at once: hold the lock while reading or filling it.
struct RenderedCache {
  std::mutex mutex;
  QString key;
  qint64 number = 0;
  QImage image;
};

// A picture resampled once onto the device's pixel grid where a view shows
// it, kept while the view shows the same picture at the same place (shared
// like RenderedCache); the pixels it covers whole are blended from the copy. The copy is made the second time
// the same place is asked for: a view that moves every frame never pays for one.
struct PlacedCache {
  std::mutex mutex;
  qint64 picture = 0;
  QRectF place;
  int hints = -1;
  QImage image;
};

// The pixels of a picture with an alpha channel that are all fully opaque:
// the rectangle about its middle, kept under the picture's cache key (shared
// like RenderedCache). A blurred picture fades out only at its edges.
struct OpaqueCore {
  std::mutex mutex;
  qint64 picture = 0;
  QRect rect;
};

// The size of a label's laid-out text, kept under a key naming what it was
// measured from, shared like RenderedCache.
struct MeasuredText {
  std::mutex mutex;
  QString key;
  Size size;
};

class View {
 public:
  View();
  explicit View(const Rect &frame);
  virtual ~View();
  View &operator=(const View &) = delete;

  // --- geometry
  virtual void setFrame(const Rect &frame);
  Rect frame() const;
  // Sets the bounds; the frame is recomputed so that the centre stays put.
  void setBounds(const Rect &bounds);
  Rect bounds() const { return bounds_; }
  Point center() const { return center_; }
  void setCenter(const Point &c) { center_ = c; }
  // Rotation in radians about the centre (applied when drawing).
  void setRotation(double radians) { rotation_ = radians; }
  double rotation() const { return rotation_; }

  // --- appearance
  void setAlpha(double alpha) { alpha_ = alpha; }
  double alpha() const { return alpha_; }
  void setBackgroundColor(std::optional<Colour> c) { background_ = c; }
  std::optional<Colour> backgroundColor() const { return background_; }
  void setOpaque(bool o) { opaque_ = o; }
  bool isOpaque() const { return opaque_; }
  void setHidden(bool h) { hidden_ = h; }
  bool isHidden() const { return hidden_; }
  void setClipsToBounds(bool c) { clips_ = c; }
  bool clipsToBounds() const { return clips_; }
  void setCornerRadius(double r) { cornerRadius_ = r; }
  double cornerRadius() const { return cornerRadius_; }
  void setBorder(double width, const Colour &colour) {
    borderWidth_ = width;
    borderColour_ = colour;
  }
  double borderWidth() const { return borderWidth_; }
  Colour borderColor() const { return borderColour_; }
  void setShadow(const Shadow &s) { shadow_ = s; }
  const Shadow &shadow() const { return shadow_; }
  Shadow &shadow() { return shadow_; }
  // Cuts the view (content and children) to the alpha of a picture stretched
  // over the bounds. A null image removes the mask.
  void setMask(const QImage &alphaMask) { mask_ = alphaMask; }
  const QImage &mask() const { return mask_; }
  void setBlendMode(BlendMode m) { blendMode_ = m; }
  BlendMode blendMode() const { return blendMode_; }

  // --- tree
  void addSubview(const ViewPtr &child);
  void insertSubview(const ViewPtr &child, size_t index);
  void removeFromSuperview();
  const std::vector<ViewPtr> &subviews() const { return children_; }
  View *superview() const { return parent_; }

  // --- drawing
  // Draws this view and its children; the painter is in the parent's
  // coordinates.
  void render(QPainter &painter) const;
  // Renders the view's tree into a bitmap of the bounds size (one point is
  // one pixel). Opaque bitmaps start black; others transparent. The bitmap
  // is `canvas` (whatever it holds) when that is a 32-bit picture of this size
  // that nothing else shares, so a caller rendering frame after frame can
  // hand the last one back instead of paging in a new one; else a new one.
  QImage renderToImage(bool opaque = true, QImage canvas = QImage()) const;

  // A copy of the whole tree as it is now, to be rendered later (on another
  // thread) while this tree goes on changing: the views are copied, pictures
  // and drawings are shared (they are never changed in place), and caches of
  // what was rendered are shared too (they lock). Rendering the copy gives
  // the same pixels as rendering this tree would have.
  ViewPtr snapshot() const;

 protected:
  // Copies the view's own appearance: no children, no parent.
  View(const View &other);
  // A copy of this one view (its own class, see the copy constructor).
  // Subclasses that draw content of their own override it; the others are
  // copied as plain views, which draw the same.
  virtual ViewPtr copySelf() const;
  // Draws the view's own content (after its background, before its children),
  // in its bounds coordinates. The default draws nothing.
  virtual void drawContent(QPainter &painter) const;
  // Whether drawContent draws anything at the moment (used to skip offscreen
  // groups when only one thing is drawn).
  virtual bool hasContent() const { return false; }
  // The rectangle drawContent may paint, in bounds coordinates (the bounds
  // unless content overflows them, as an aspect-filled picture does).
  virtual Rect contentExtent() const { return bounds_; }
  // A rectangle (bounds coordinates) every pixel of which drawContent paints
  // fully opaque, so nothing drawn under it shows; empty when there is none.
  virtual QRectF opaqueContentRect() const { return QRectF(); }
  // The picture drawContent draws through `painter` as it is (no tint, no
  // drawing) and where it lands (bounds coordinates); null when the content
  // is anything else.
  virtual QImage plainPicture(const QPainter &, QRectF *) const { return QImage(); }

 private:
  // Draws the view in its own bounds coordinates (the painter already carries
  // the view's placement): alpha, blend mode, shadow and mask included.
  void renderSelf(QPainter &painter) const;
  // Background, content, children and border, in bounds coordinates.
  void drawLayers(QPainter &painter) const;
  // Where the view and its children may paint, in bounds coordinates.
  QRectF visualExtent() const;
  // Maps the view's bounds coordinates into its parent's coordinates.
  QTransform placement() const;
  // Whether drawing the view leaves every pixel of `area` (parent
  // coordinates) opaque whatever lay there, drawn as a plain layer.
  bool coversOpaquely(const QRectF &area) const;
  // The last child that hides all the view shows (its bounds, when it clips)
  // drawn through `toDevice` as a plain layer; none when no child does.
  std::optional<size_t> coveringChild(const QTransform &toDevice) const;
  // Draws the children from `first` on that each paint one picture or fill
  // over the whole bitmap in one pass over its pixels (see CoveringLayers.h);
  // returns the index of the first child not drawn (`first` when it drew
  // nothing).
  size_t composeCoveringRun(QPainter &painter, size_t first) const;

  Point center_;
  Rect bounds_;
  double rotation_ = 0;
  double alpha_ = 1;
  std::optional<Colour> background_;
  bool opaque_ = false;
  bool hidden_ = false;
  bool clips_ = false;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Colour borderColour_;
  Shadow shadow_;
  QImage mask_;
  BlendMode blendMode_ = BlendMode::Normal;
  std::vector<ViewPtr> children_;
  View *parent_ = nullptr;
};

// How an image view fits its picture into its bounds.
enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class ImageView : public View {
 public:
  using View::View;
  // Pictures in other formats than ARGB32_Premultiplied / RGB32 are converted
  // once at their first draw (and cached), not at every frame; filter results
  // shown pixel for pixel are drawn as they are.
  void setImage(const QImage &image) {
    image_ = image;
    drawing_.reset();
  }
  // Shows a picture painted later, when the view is first rendered (see
  // Drawing). Replaces the image.
  void setDrawing(DrawingPtr drawing) {
    image_ = QImage();
    drawing_ = std::move(drawing);
  }
  const DrawingPtr &drawing() const { return drawing_; }
  // The picture shown: the image, or the drawing's picture (painted now if
  // it was not yet).
  const QImage &image() const { return drawing_ ? drawing_->picture() : image_; }
  void setContentMode(ContentMode m) { mode_ = m; }
  ContentMode contentMode() const { return mode_; }
  // Draws the picture as a template: its alpha channel filled with the colour.
  void setTintColor(std::optional<Colour> c);
  std::optional<Colour> tintColor() const { return tint_; }

 protected:
  void drawContent(QPainter &painter) const override;
  bool hasContent() const override { return drawing_ || !image_.isNull(); }
  Rect contentExtent() const override;
  QRectF opaqueContentRect() const override;
  QImage plainPicture(const QPainter &p, QRectF *target) const override;
  ViewPtr copySelf() const override;
  ImageView(const ImageView &other) = default;

 private:
  // The picture's size, without painting a pending drawing.
  QSize pictureSize() const;
  // Where the picture is drawn in bounds coordinates, by the content mode.
  QRectF imageRect() const;
  // The picture drawn: the image, its tinted copy or its copy converted for
  // drawing (made once and kept).
  QImage pictureToDraw(const QPainter &p) const;
  // Whether the picture lands on the painter's pixels one to one.
  bool drawnPixelForPixel(const QPainter &p) const;
  // Draws a resampled picture through its copy on the device's pixel grid
  // (see PlacedCache) when that gives the same pixels; false when it drew
  // nothing.
  bool drawPlaced(QPainter &p, const QRectF &target, const QImage &picture) const;
  QImage image_;
  DrawingPtr drawing_;
  // The picture tinted with tint_ or converted for drawing, shared with the
  // view's snapshots.
  std::shared_ptr<RenderedCache> converted_ = std::make_shared<RenderedCache>();
  // A picture shown resampled at the same place frame after frame (an album
  // cover) is resampled once.
  std::shared_ptr<PlacedCache> placed_ = std::make_shared<PlacedCache>();
  std::shared_ptr<OpaqueCore> opaqueCore_ = std::make_shared<OpaqueCore>();
  ContentMode mode_ = ContentMode::ScaleToFill;
  std::optional<Colour> tint_;
};

// Text alignment values as the themes store them.
enum TextAlignment { TextAlignmentLeft = 0, TextAlignmentCenter = 1, TextAlignmentRight = 2 };

class Label : public View {
 public:
  using View::View;
  void setText(const std::optional<QString> &text) { text_ = text; }
  const std::optional<QString> &text() const { return text_; }
  void setFont(const QFont &font) { font_ = font; }
  const QFont &font() const { return font_; }
  void setTextColor(const Colour &c) { colour_ = c; }
  Colour textColor() const { return colour_; }
  void setTextAlignment(int alignment) { alignment_ = alignment; }
  int textAlignment() const { return alignment_; }
  // 0: as many lines as needed (word-wrapped to the width); 1: a single line
  // (cut with an ellipsis when wider than the bounds); n: wrapped, at most n
  // lines. The text block is centred vertically in the bounds.
  void setNumberOfLines(int n) { lines_ = n; }
  int numberOfLines() const { return lines_; }

  // Size of the text laid out with the font, wrapped to maxWidth (lines are
  // broken at word boundaries; unlimited height).
  static Size measureText(const QString &text, const QFont &font, double maxWidth);

  // The text as it is laid out. Laying out costs with the text's length, and
  // wrapping an unbroken run with the square of the run's length, so no more
  // than kMaxLaidOutCharacters are laid out (more never fit a frame), and
  // when `wrapping`, a run longer than kMaxUnbrokenRun characters gets an
  // invisible break opportunity (U+200B) after every kMaxUnbrokenRun.
  static constexpr int kMaxLaidOutCharacters = 4096;
  static constexpr int kMaxUnbrokenRun = 32;
  static QString textForLayout(const QString &text, bool wrapping);

 protected:
  void drawContent(QPainter &painter) const override;
  bool hasContent() const override;
  Rect contentExtent() const override;
  ViewPtr copySelf() const override;
  Label(const Label &other) = default;

 private:
  // Draws the text block straight onto the painter (bounds coordinates).
  void drawText(QPainter &painter) const;
  // The size of the text block as contentExtent lays it out.
  Size textBlockSize() const;

  std::optional<QString> text_;
  QFont font_;
  Colour colour_{0, 0, 0, 1};
  int alignment_ = TextAlignmentLeft;
  int lines_ = 1;
  // The rendered text of the last draw, reused while nothing that shapes it
  // changes (text, font, colour, layout, size, sub-pixel position): labels are
  // drawn for every frame but change rarely. Shared with the label's
  // snapshots, so frames rendered side by side reuse it too.
  std::shared_ptr<RenderedCache> rendered_ = std::make_shared<RenderedCache>();
  // The text block's size of the last measure. Qt keeps a font's metrics per
  // thread, and a label's font is shared with snapshots drawn on other
  // threads, so measuring anew looked the font up again for every frame.
  std::shared_ptr<MeasuredText> measured_ = std::make_shared<MeasuredText>();
};

}  // namespace scene
