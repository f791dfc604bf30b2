// Fonts and pictures in the property bag: version 2 bags, exact bytes of the font value, round trips
// that keep a picture's type, size and pixels, and the refusals that keep version 1 readers safe.
#include <gtest/gtest.h>

#include "classlib/data/PropertyBag.h"
#include "classlib/data/mdl_package.h"
#include "platform/draw/Bmp.h"
#include "platform/draw/PictureObject.h"
#include "platform/draw/StdFont.h"

namespace zrv::stavik {
namespace {

// The explicit length keeps NUL bytes inside the text. A string built from a plain char pointer
// would end at the first one, and nearly every expected bag here contains several.
std::string bytesOf(const char* s, size_t n) { return std::string(s, n); }
// sizeof counts the terminating NUL the compiler adds, so one is taken off; zero bytes written out
// in the literal stay. It also works on a char array such as kWant, but a pointer would yield the
// pointer's size.
#define BYTES(lit) bytesOf(lit, sizeof(lit) - 1)

// Fills the image row by row with alpha in the top byte, then x * 7, y * 5 and a constant 0x40.
// Pixel (1, 2) of an opaque image is 0xFF070A40, so a flipped or transposed picture differs.
// Widths up to 36 and heights up to 52 keep each product inside its byte; beyond that it would
// spill into the next one.
draw::Image gradient(int32_t w, int32_t h, bool alpha) {
  draw::Image img;
  img.width = w;
  img.height = h;
  img.transparency = alpha ? draw::Transparency::Alpha : draw::Transparency::None;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      img.pixels.push_back((alpha ? static_cast<uint32_t>(x * 255 / w) << 24 : 0xFF000000u) |
                           static_cast<uint32_t>(x * 7) << 16 | static_cast<uint32_t>(y * 5) << 8 | 0x40u);
  return img;
}

// The size is the raw scaled integer of the Currency value, the same number the bag stores, so
// 82500 here appears as 0x14244 in the bytes.
Ref<draw::StdFont> font(const std::string& name, int64_t size, int16_t weight, bool italic, bool underline,
                        bool strike, int16_t charset) {
  auto f = make<draw::StdFont>();
  f->setName(name);
  f->setSize(Currency::fromScaled(size));
  f->setWeight(weight);
  f->setItalic(italic);
  f->setUnderline(underline);
  f->setStrikethrough(strike);
  f->setCharset(charset);
  return f;
}

// Reads through a fresh bag, so nothing can come from the one that was written. The cast gives
// null when the stored object is of another type, which is why callers assert on the result before
// using it.
template <class T>
Ref<T> readBack(const std::string& contents, const std::string& key) {
  PropertyBag back;
  back.setContents(contents);
  return std::dynamic_pointer_cast<T>(back.ReadProperty(key).toObject());
}

// Returns the source of the error raised by setContents, or an empty string when the contents were
// accepted. On a refusal it also checks that the property written beforehand is still there: a
// failed load must not leave the target cleared.
std::string sourceOfRefusal(const std::string& contents) {
  PropertyBag target;
  target.WriteProperty("old", Variant(int32_t{1}));
  try {
    target.setContents(contents);
  } catch (const Error& e) {
    EXPECT_TRUE(target.has("old"));
    return e.source();
  }
  return "";
}

TEST(PropertyBagFonts, FontValueLayoutAndVersion) {
  PropertyBag bag;
  bag.WriteProperty("Font", Variant(ObjectRef(font("Tahoma", 82500, 700, true, false, true, 2))));
  // Version 2, one entry, the name in lower case behind its length, tag 0x30 and the value length
  // 0x13. Those 19 bytes are 1 + 6 for the name, 8 for the size, 2 for the weight (0x02BC is 700),
  // 1 for the charset and 1 for the flags; italic and strikethrough give 1 + 4 = 5. A zero byte
  // closes the bag. "\x04" and "font" are separate literals because the f would otherwise be read
  // as another hex digit.
  static const char kWant[] = "\x02\x01"
                              "\x04" "font" "\x30\x13"
                              "\x06" "Tahoma" "\x44\x42\x01\x00\x00\x00\x00\x00" "\xbc\x02" "\x02" "\x05"
                              "\x00";
  EXPECT_EQ(bag.contents(), BYTES(kWant));
}

TEST(PropertyBagFonts, FontsRoundTripAsNewObjectsWithTheSameSettings) {
  // Besides the defaults and an ordinary font, the list goes to the edges: size 1 with weight 0
  // and charset 255, then the largest size with weight 1000 and a 201-byte name ending in a
  // non-ASCII byte.
  const Ref<draw::StdFont> fonts[] = {
      make<draw::StdFont>(),
      font("Tahoma", 82500, 700, false, false, false, 0),
      font("Courier New", 1, 0, true, true, true, 255),
      font(std::string(200, 'x') + "\xe4", draw::StdFont::kMaxSizeScaled, 1000, false, true, false, 2),
  };
  for (const Ref<draw::StdFont>& f : fonts) {
    PropertyBag bag;
    bag.WriteProperty("TextFont", Variant(ObjectRef(f)));
    // Written as "TextFont" and read as "textfont", so the lookup has to ignore case.
    Ref<draw::StdFont> back = readBack<draw::StdFont>(bag.contents(), "textfont");
    ASSERT_NE(back, nullptr);
    // Compares references, not settings: the bag must build a new font, not hand back the one it
    // was given.
    EXPECT_NE(back, f);
    EXPECT_TRUE(back->sameAs(*f)) << f->Name();
    EXPECT_EQ(back->Name(), f->Name());
  }
}

TEST(PropertyBagPictures, PicturesKeepTheirTypeSizeAndPixels) {
  struct Case {
    const char* what;
    draw::Picture picture;
  };
  // Width and height differ so that swapping them would show.
  const draw::Image photo = gradient(5, 3, false);
  const std::vector<uint8_t> bmpFile = draw::encodeBmp(photo);
  const Case cases[] = {
      {"made bitmap", draw::Picture::fromBitmap(photo)},
      {"loaded bitmap", draw::Picture::load(draw::Bytes(bmpFile.data(), bmpFile.size()))},
      {"icon of two sizes", draw::Picture::fromIcon({gradient(16, 16, true), gradient(32, 32, true)})},
      {"icon of one odd size", draw::Picture::fromIcon({gradient(20, 20, true)})},
      {"empty picture", draw::Picture()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PropertyBag bag;
    bag.WriteProperty("Picture", Variant(ObjectRef(make<draw::StdPicture>(c.picture))));
    const std::string contents = bag.contents();
    // Even the empty picture makes the bag version 2, because the picture value itself is what
    // version 1 lacks.
    EXPECT_EQ(contents[0], '\x02');
    Ref<draw::StdPicture> back = readBack<draw::StdPicture>(contents, "picture");
    ASSERT_NE(back, nullptr);
    const draw::Picture& p = back->picture();
    EXPECT_EQ(p.type(), c.picture.type());
    EXPECT_EQ(p.width(), c.picture.width());
    EXPECT_EQ(p.height(), c.picture.height());
    EXPECT_EQ(p.images().size(), c.picture.images().size());
    // An empty picture has no image to compare. For the icon of two sizes this checks the one
    // image that image() picks; the other is covered only by the count above.
    if (!c.picture.empty()) EXPECT_EQ(p.image().pixels, c.picture.image().pixels);
  }
}

TEST(PropertyBagVersions, OnlyBagsHoldingFontsOrPicturesAreVersion2) {
  // A font deep inside: in an array inside a nested bag. That bag and the outer one become
  // version 2; a plain sibling bag stays version 1.
  auto plain = make<PropertyBag>();
  plain->WriteProperty("n", Variant(int32_t{1}));
  auto rich = make<PropertyBag>();
  // The array starts at index 0, so the font is the element read back with at(1) below.
  rich->WriteProperty("list", Variant(Array::ofValues({Variant(int32_t{3}), Variant(ObjectRef(make<draw::StdFont>()))}, 0)));
  PropertyBag outer;
  outer.WriteProperty("plain", Variant(ObjectRef(plain)));
  outer.WriteProperty("rich", Variant(ObjectRef(rich)));
  const std::string contents = outer.contents();
  EXPECT_EQ(contents[0], '\x02');
  // Asking the sibling for its own contents shows that being stored beside a rich bag does not
  // raise its version.
  EXPECT_EQ(plain->contents()[0], '\x01');
  const size_t plainAt = contents.find("plain") + 5;  // tag, length, then the nested bag
  EXPECT_EQ(contents[plainAt], '\x20');
  // A nested bag is tag 0x20, its length and then a complete bag, so its version byte is two past
  // the tag. This holds while the nested bag is short enough for a one-byte length.
  EXPECT_EQ(contents[plainAt + 2], '\x01');
  const size_t richAt = contents.find("rich") + 4;
  EXPECT_EQ(contents[richAt], '\x20');
  EXPECT_EQ(contents[richAt + 2], '\x02');

  PropertyBag back;
  back.setContents(contents);
  auto richBack = std::dynamic_pointer_cast<PropertyBag>(back.ReadProperty("rich").toObject());
  ASSERT_NE(richBack, nullptr);
  const Variant list = richBack->ReadProperty("list");
  ASSERT_TRUE(list.isArray());
  EXPECT_NE(std::dynamic_pointer_cast<draw::StdFont>(list.array().at(1).toObject()), nullptr);

  // Through PACKANY, as style records keep their fonts.
  auto f = font("Arial", 120000, 400, true, false, false, 0);
  // Here the font is packed as a lone value with no property bag around it.
  const Variant again = mdl_package::unpackAny(mdl_package::packAny(Variant(ObjectRef(f))));
  auto fontBack = std::dynamic_pointer_cast<draw::StdFont>(again.toObject());
  ASSERT_NE(fontBack, nullptr);
  EXPECT_TRUE(fontBack->sameAs(*f));
}

TEST(PropertyBagVersions, RefusalsKeepVersion1ReadersAndSettingsSafe) {
  PropertyBag withFont;
  withFont.WriteProperty("f", Variant(ObjectRef(make<draw::StdFont>())));
  std::string fontBag = withFont.contents();
  std::string v1Font = fontBag;
  // Only the version byte changes, so the refusal can come from nothing but a font under version
  // 1.
  v1Font[0] = '\x01';
  PropertyBag withIcon;
  withIcon.WriteProperty("p", Variant(ObjectRef(make<draw::StdPicture>(draw::Picture::fromIcon({gradient(16, 16, true)})))));
  const std::string iconBag = withIcon.contents();
  // The length field grows with the value: one byte for the 9-byte empty picture below, two for
  // this icon. No byte before the tag is 0x31, so the first match is the right one.
  const size_t typeAt = iconBag.find('\x31') + 3;  // tag, two-byte length, then the type
  ASSERT_EQ(iconBag[typeAt], '\x03');
  std::string iconAsBitmap = iconBag;
  iconAsBitmap[typeAt] = '\x01';
  std::string wrongWidth = iconBag;
  // The width follows the type as four bytes, lowest first, so this declares 17 where the icon
  // file says 16.
  wrongWidth[typeAt + 1] = static_cast<char>(wrongWidth[typeAt + 1] + 1);
  std::string badFlags = fontBag;
  // The last byte closes the bag and the one before it holds the font flags. Italic, underline and
  // strikethrough use 1, 2 and 4, so 8 is a bit with no meaning.
  badFlags[badFlags.size() - 2] = '\x08';

  // The handmade lengths are correct, so each case fails for its stated reason and not for a
  // miscounted value. An empty picture is 1 byte of type plus two 4-byte sizes, 9; with "BM"
  // behind them it is 0x0b; a font without a name is 1 + 8 + 2 + 1 + 1 = 0x0d.
  const std::string cases[] = {
      v1Font,                                                             // a font in a version 1 bag
      BYTES("\x01\x01\x01p\x31\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"),  // an empty picture in version 1
      BYTES("\x01\x01\x01" "b" "\x20\x03\x02\x00\x00" "\x00"),            // a version 2 bag nested in version 1
      BYTES("\x03\x00\x00"),                                              // unknown version
      iconAsBitmap,                                                       // an icon file declared a bitmap
      wrongWidth,                                                         // a size that is not the file's
      badFlags,                                                           // unknown font flags
      BYTES("\x02\x01\x01" "f" "\x30\x0d" "\x00" "\x44\x42\x01\x00\x00\x00\x00\x00" "\x90\x01\x00\x00" "\x00"),  // no name
      BYTES("\x02\x01\x01" "p" "\x31\x0b\x01\x01\x00\x00\x00\x01\x00\x00\x00" "BM" "\x00"),  // no picture file
  };
  for (const std::string& c : cases) EXPECT_EQ(sourceOfRefusal(c), "PROPERTYBAG") << testing::PrintToString(c);
  // The undamaged forms read.
  EXPECT_EQ(sourceOfRefusal(fontBag), "");
  // Together with the font bag, this proves that the damaged copies above were refused for the
  // changed byte alone.
  EXPECT_EQ(sourceOfRefusal(iconBag), "");
}

}  // namespace
}  // namespace zrv::stavik
