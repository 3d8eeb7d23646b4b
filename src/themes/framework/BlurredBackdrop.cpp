/*
 * Holds two picture slots, the outgoing one (last_) and the incoming one (current_). Each slot has
 * a view, the name it shows and the loaded image. update loads a slot's blurred copy only when its
 * name changes, fades the incoming view by the transition factor and sizes both views by the zoom.
 * forget clears the names so the next update reloads. Until attach creates the views, show and
 * setFrame do nothing.
 */
#include "themes/framework/BlurredBackdrop.h"

#include "themes/framework/ImageStore.h"

void BlurredBackdrop::attach(scene::View &parent, const Rect &frame) {
  forget();
  last_.view = std::make_shared<scene::ImageView>(frame);
  current_.view = std::make_shared<scene::ImageView>(frame);
  // A picture of another shape than the frame's covers it, cropped, never
  // stretched.
  last_.view->setContentMode(scene::ContentMode::ScaleAspectFill);
  current_.view->setContentMode(scene::ContentMode::ScaleAspectFill);
  parent.addSubview(last_.view);
  // The incoming view is added last, so it sits above the outgoing one and fades in over it.
  parent.addSubview(current_.view);
}

void BlurredBackdrop::setFrame(const Rect &frame) {
  if (last_.view) last_.view->setFrame(frame);
  if (current_.view) current_.view->setFrame(frame);
}

void BlurredBackdrop::writeCopies(const ThemeParameter &pictures, double radius) {
  writeBlurredCopies(pictures, radius, load_);
}

void BlurredBackdrop::forget() {
  current_.name.reset();
  last_.name.reset();
}

void BlurredBackdrop::show(Slot &slot) {
  if (!slot.view) return;
  // A slot without a name gets an empty image.
  slot.image = slot.name ? load_(cachedFilename(*slot.name)) : QImage();
  slot.view->setImage(slot.image);
}

void BlurredBackdrop::reload() {
  show(current_);
  // The outgoing slot is shown only when it has a name.
  if (last_.name) show(last_);
}

void BlurredBackdrop::update(const TransitionInfo &pictures, float zoom, const Rect &bounds) {
  if (pictures.current) {
    const QString name = pictures.current->toString();
    if (name != current_.name) {
      current_.name = name;
      show(current_);
    }
  }
  if (pictures.previous) {
    const QString name = pictures.previous->toString();
    if (name != last_.name) {
      last_.name = name;
      show(last_);
    }
  }
  if (current_.view) current_.view->setAlpha(pictures.factor);
  // For example, zoom 1.1 on a 1000x500 frame gives 1100x550 bounds. Both views get the same
  // bounds.
  const Rect zoomed(0, 0, zoom * bounds.width, zoom * bounds.height);
  if (current_.view) current_.view->setBounds(zoomed);
  if (last_.view) last_.view->setBounds(zoomed);
}
