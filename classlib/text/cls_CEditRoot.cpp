/*
 * Holds the parts of a code editor together under one root object. Text, cursor and renderer are
 * made with the root, styles and formats only when first read. Each getter and setter runs link()
 * first, so the three built-in parts know their PARENT before a caller can use or replace them,
 * and can then reach each other through the root.
 */
#include "classlib/Library.h"
#include "classlib/text/cls_CEdit.h"

namespace zrv::stavik {

ZRV_CLASS(cls_CEdit, kLibrary, ClassKind::Creatable, "") {
  using C = cls_CEdit;
  c.propSet("TEXT", &C::TEXT, &C::setTEXT);
  c.propSet("CURSOR", &C::CURSOR, &C::setCURSOR);
  c.propSet("STYLES", &C::STYLES, &C::setSTYLES);
  c.propSet("FORMATS", &C::FORMATS, &C::setFORMATS);
  c.propSet("RENDER", &C::RENDER, &C::setRENDER);
  c.propSet("DEVICE", &C::DEVICE, &C::setDEVICE);
}

cls_CEdit::cls_CEdit()
    : text_(make<cls_CEditText>()), cursor_(make<cls_CEditCursor>()), render_(make<cls_CEditRender>()) {}

// A constructor cannot hand out a reference to the object it makes, so the three parts made
// with the root learn their PARENT at the first reach of the root, before anything could
// replace them.
void cls_CEdit::link() {
  if (linked_) return;
  // Set before the calls below, so that a setPARENT reaching back into the root returns at once
  // from link() instead of recursing.
  linked_ = true;
  auto self = selfAs<cls_CEdit>();
  if (text_) text_->setPARENT(self);
  if (cursor_) cursor_->setPARENT(self);
  if (render_) render_->setPARENT(self);
}

// Assigning an empty reference resets the part: the next read finds it missing and makes a new
// one.
Ref<cls_CEditText> cls_CEdit::TEXT() {
  link();
  if (!text_) text_ = make<cls_CEditText>();
  return text_;
}
void cls_CEdit::setTEXT(const Ref<cls_CEditText>& pValue) {
  link();
  text_ = pValue;
}

Ref<cls_CEditCursor> cls_CEdit::CURSOR() {
  link();
  if (!cursor_) cursor_ = make<cls_CEditCursor>();
  return cursor_;
}
void cls_CEdit::setCURSOR(const Ref<cls_CEditCursor>& pValue) {
  link();
  cursor_ = pValue;
}

Ref<cls_CEditStyles> cls_CEdit::STYLES() {
  link();
  if (!styles_) styles_ = make<cls_CEditStyles>();
  return styles_;
}
void cls_CEdit::setSTYLES(const Ref<cls_CEditStyles>& pValue) {
  link();
  styles_ = pValue;
}

Ref<cls_CEditFormats> cls_CEdit::FORMATS() {
  link();
  if (!formats_) formats_ = make<cls_CEditFormats>();
  return formats_;
}
void cls_CEdit::setFORMATS(const Ref<cls_CEditFormats>& pValue) {
  link();
  formats_ = pValue;
}

Ref<cls_CEditRender> cls_CEdit::RENDER() {
  link();
  if (!render_) render_ = make<cls_CEditRender>();
  return render_;
}
void cls_CEdit::setRENDER(const Ref<cls_CEditRender>& pValue) {
  link();
  render_ = pValue;
}

// No device is made on demand, so callers must be ready for an empty reference.
ObjectRef cls_CEdit::DEVICE() {
  link();
  return device_;
}
void cls_CEdit::setDEVICE(const ObjectRef& pValue) {
  link();
  device_ = pValue;
}

}  // namespace zrv::stavik
