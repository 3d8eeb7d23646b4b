#pragma once
// The blurred picture behind a theme's graphics. An image parameter with a
// list names the pictures along the song; each is shown as a blurred copy
// written once to the writable folder ("blr_" + name), so frames only load
// files. Two views hold the picture being left and the one being reached,
// which fades in over it; both breathe with the zoom setting.
//
// A theme holds one as a member, adds its views first (they lie under
// everything else) and hands it the marker lookup of its picture parameter
// every frame.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "parameters/ThemeParameter.h"
#include "parameters/Timeline.h"
#include "scene/View.h"

class BlurredBackdrop {
 public:
  // Reads a picture by name (a theme's getImageWithFilename); a null picture
  // when there is none.
  using PictureLoader = std::function<QImage(const QString &name)>;

  explicit BlurredBackdrop(PictureLoader load) : load_(std::move(load)) {}

  // Makes both views at `frame` and adds them to `parent`, the one being left
  // first. Forgets the names shown, so the next update loads both.
  void attach(scene::View &parent, const Rect &frame);
  // Gives both views the frame (a theme's layoutScene).
  void setFrame(const Rect &frame);
  // Writes the blurred copies of the parameter's own picture and of every
  // list entry, blurred by `radius`; a picture that can't be loaded writes
  // nothing.
  void writeCopies(const ThemeParameter &pictures, double radius);
  // Forgets the names shown: the next update loads both pictures again.
  void forget();
  // Loads both copies again under the names shown (after they were
  // rewritten); the one being left only when it has a name.
  void reload();
  // One frame: loads a copy only when the name for its view changed, fades
  // the picture reached in over the one left by the lookup's factor, and
  // zooms both about the centre of `bounds`.
  void update(const TransitionInfo &pictures, float zoom, const Rect &bounds);

  const std::optional<QString> &currentName() const { return current_.name; }
  const std::optional<QString> &lastName() const { return last_.name; }
  const QImage &currentImage() const { return current_.image; }
  const QImage &lastImage() const { return last_.image; }
  const std::shared_ptr<scene::ImageView> &currentView() const { return current_.view; }
  const std::shared_ptr<scene::ImageView> &lastView() const { return last_.view; }

 private:
  struct Slot {
    std::optional<QString> name;
    QImage image;
    std::shared_ptr<scene::ImageView> view;
  };
  // Loads the blurred copy of the slot's picture into the slot and its view
  // (no picture without a name).
  void show(Slot &slot);

  PictureLoader load_;
  Slot current_, last_;
};
