// The property bag: named values kept as one block of bytes.
//
// Controls keep their settings in property bags, PACKANY writes any value into one under
// "Any_Content", and style files, texture frames and packed pictures are bag contents turned into
// text one character a byte. This module alone owns the byte layout (docs/FORMATS.md, section
// "Property bag"): a leading version byte, keys stored in lower case and matched without regard to
// case, a value equal to its default left out on write, every plain value type, arrays, nested
// bags and objects. Font and picture objects of the drawing layer (StdFont, StdPicture) are kept by
// value under tags of their own; a bag holding one anywhere within is version 2, every other bag
// version 1, byte for byte as before. Both versions are read.
//
// Contents come from files and other programs, so setContents trusts nothing: every count and
// length is checked against the bytes that are left before anything is allocated, nesting is
// limited, and objects are re-created only through the object factory (registered classes).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Declare.h"
#include "platform/draw/Image.h"

namespace zrv::stavik {

class PropertyBag;

// An object without DATA that keeps itself in a property bag (as fonts and pictures will): it is
// re-created by its class's programmatic identifier and handed the bag it wrote. Such a class
// registers itself with PropertyBag::registerPersistable; the bag re-creates no other class.
class PersistProperties {
 public:
  virtual ~PersistProperties() = default;
  virtual void writeProperties(PropertyBag& bag) const = 0;
  virtual void readProperties(const PropertyBag& bag) = 0;
};

class PropertyBag : public Object {
  ZRV_OBJECT(PropertyBag)
 public:
  PropertyBag() = default;
  ~PropertyBag() override;

  // The value under the name, or pDefaultValue (Empty when missing) when the bag has none.
  Variant ReadProperty(const std::string& Name, const Variant& DefaultValue = Variant::missing()) const;
  // Keeps the value under the name; a value equal to pDefaultValue removes the name instead, so
  // readers get the default back. Objects must be fonts or pictures, have DATA or persist their
  // properties; nested PropertyBag objects are kept as nested bags. Fonts and pictures are kept by
  // value: reading gives a new object with the same settings (a picture: the same file).
  void WriteProperty(const std::string& Name, const Variant& Value, const Variant& DefaultValue = Variant::missing());
  // The contents as a byte array (late-bound form) and as text of one character a byte.
  Variant Contents() const;
  void letContents(const Variant& pValue);
  std::string contents() const;
  // Replaces everything with the bag the bytes hold; 4000 "PROPERTYBAG" for bytes that are no bag.
  void setContents(std::string_view bytes);

  // Makes a class that implements PersistProperties re-creatable from bag contents by its
  // programmatic identifier ("ZRV_Stavik.cls_Font"), compared without regard to case.
  static void registerPersistable(const std::string& progId, std::function<ObjectRef()> create);

  // Bounds on the pictures reading decodes (process-wide; the decoders' defaults until set).
  static void setPictureLimits(const draw::ImageLimits& limits);

  bool has(std::string_view name) const;
  size_t size() const noexcept { return entries_.size(); }
  // The names in the order they were first written (lower case).
  std::vector<std::string> names() const;
  void clear() noexcept { entries_.clear(); }

 private:
  struct Entry {
    std::string key;  // lower case
    Variant value;
  };
  const Entry* find(std::string_view name) const;

  std::vector<Entry> entries_;
};

}  // namespace zrv::stavik
