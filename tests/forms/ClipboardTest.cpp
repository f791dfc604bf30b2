// The Clipboard object and the platform's handle functions on the process's clipboard (headless):
// texts crossing to the host form and back, pictures with their size and pixels, formats, errors,
// and a bitmap put on by handle as the drawing code does it.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/Dispatch.h"
#include "platform/forms/Clipboard.h"
#include "platform/window/Clipboard.h"
#include "platform/window/User.h"

namespace zrv::forms {
namespace {

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

draw::Picture checker(int32_t w, int32_t h) {
  draw::Image img;
  img.width = w;
  img.height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) img.pixels.push_back(((x + y) % 2 ? 0xFFFF0000u : 0xFF0000FFu) + static_cast<uint32_t>(x));
  return draw::Picture::fromBitmap(img);
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { clip->Clear(); }
  void TearDown() override { clip->Clear(); }
  Ref<Clipboard> clip = Clipboard::instance();
};

TEST_F(ClipboardTest, TextsCrossAsUtf8WithHostLineEnds) {
  struct Case {
    std::string set;
    std::string host;  // what other programs see
    std::string back;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n", "a\r\nb\r\n"},
      {"a\nb", "a\nb", "a\r\nb"},                    // a lone line feed comes back as CR LF
      {"a\rb", "a\rb", "a\rb"},                      // a lone carriage return stays
      {"\xe4\xf6\xfc\x80\x81", "\xc3\xa4\xc3\xb6\xc3\xbc\xe2\x82\xac\xc2\x81", "\xe4\xf6\xfc\x80\x81"},  // 1252 and an undefined byte
      {"", "", ""},
  };
  for (const Case& c : cases) {
    clip->SetText(c.set);
    EXPECT_EQ(user::clipboard::contents().texts.at(vbCFText), c.host) << c.set;
    EXPECT_EQ(clip->GetText(), c.back) << c.set;
    EXPECT_TRUE(clip->GetFormat(vbCFText));
  }
  // Text formats are kept apart; the late-bound form defaults to plain text.
  clip->SetText("{\\rtf1 x}", vbCFRTF);
  std::vector<Variant> args{Variant("plain")};
  dispatch::call(clip, "SetText", CallKind::Method, args);
  EXPECT_EQ(dispatch::invoke(clip, "GetText").toString(), "plain");
  EXPECT_EQ(clip->GetText(vbCFRTF), "{\\rtf1 x}");
  EXPECT_FALSE(clip->GetFormat(vbCFLink));
  EXPECT_EQ(clip->GetText(vbCFLink), "");
  clip->Clear();
  EXPECT_FALSE(clip->GetFormat(vbCFText));
  EXPECT_EQ(clip->GetText(), "");
}

TEST_F(ClipboardTest, PicturesKeepSizeAndPixelsBesideTexts) {
  clip->SetText("caption");
  const draw::Picture original = checker(5, 3);
  clip->SetData(make<draw::StdPicture>(original));
  for (int16_t f : {vbCFBitmap, vbCFDIB, vbCFText}) EXPECT_TRUE(clip->GetFormat(f)) << f;
  for (int16_t f : {vbCFMetafile, vbCFEMetafile, vbCFPalette, vbCFFiles, int16_t{77}}) EXPECT_FALSE(clip->GetFormat(f)) << f;

  for (const Variant& format : {Variant::missing(), Variant(vbCFBitmap), Variant(vbCFDIB)}) {
    Ref<draw::StdPicture> back = clip->GetData(format);
    ASSERT_EQ(back->Type(), 1);
    EXPECT_EQ(back->picture().pixelWidth(), 5);
    EXPECT_EQ(back->picture().pixelHeight(), 3);
    EXPECT_EQ(back->picture().image().pixels, original.image().pixels);
  }
  EXPECT_EQ(clip->GetData(Variant(vbCFMetafile))->Type(), 0);  // no metafile: the empty picture
  EXPECT_EQ(clip->GetText(), "caption");

  // An icon goes on as a bitmap of its shown size.
  draw::Image small, large;
  small.width = small.height = 16;
  small.pixels.assign(256, 0xFF00FF00u);
  large.width = large.height = 32;
  large.pixels.assign(1024, 0xFF0000FFu);
  clip->SetData(make<draw::StdPicture>(draw::Picture::fromIcon({small, large})), Variant(vbCFBitmap));
  Ref<draw::StdPicture> icon = clip->GetData();
  EXPECT_EQ(icon->Type(), 1);
  EXPECT_EQ(icon->picture().pixelWidth(), 32);
  EXPECT_EQ(icon->picture().image().pixels, large.pixels);

  clip->Clear();
  EXPECT_FALSE(clip->GetFormat(vbCFBitmap));
  EXPECT_EQ(clip->GetData()->Type(), 0);
}

TEST_F(ClipboardTest, FormatsThatDoNotFitAreRefused) {
  auto picture = make<draw::StdPicture>(checker(2, 2));
  EXPECT_EQ(errorOf([&] { clip->SetText("x", vbCFBitmap); }), 460);
  EXPECT_EQ(errorOf([&] { clip->GetText(vbCFFiles); }), 460);
  EXPECT_EQ(errorOf([&] { clip->SetData(picture, Variant(vbCFMetafile)); }), 461);
  EXPECT_EQ(errorOf([&] { clip->SetData(picture, Variant(vbCFEMetafile)); }), 461);
  EXPECT_EQ(errorOf([&] { clip->SetData(picture, Variant(vbCFText)); }), 460);
  EXPECT_EQ(errorOf([&] { clip->SetData(nullptr); }), 424);
  EXPECT_EQ(errorOf([&] { clip->GetData(Variant(vbCFRTF)); }), 460);
  EXPECT_FALSE(clip->GetFormat(vbCFBitmap));  // nothing refused was stored
}

TEST_F(ClipboardTest, BitmapsPutOnByHandle) {
  using namespace user;
  // As drawing code copies a picture to the clipboard: a bitmap drawn in a memory DC.
  const gdi::HDC dc = gdi::CreateCompatibleDC(0);
  const gdi::HBITMAP bitmap = gdi::CreateBitmap(3, 2, 1, 32, nullptr);
  const gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
  gdi::SetPixel(dc, 2, 1, gdi::RGB(10, 20, 30));
  gdi::SelectObject(dc, old);
  gdi::DeleteDC(dc);

  EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), 0);  // not open
  EXPECT_EQ(EmptyClipboard(), gdi::FALSE);
  ASSERT_EQ(OpenClipboard(0), gdi::TRUE);
  EXPECT_EQ(EmptyClipboard(), gdi::TRUE);
  EXPECT_NE(SetClipboardData(CF_BITMAP, bitmap), 0);
  EXPECT_EQ(SetClipboardData(CF_TEXT, 1234), 0);  // texts need global memory
  const gdi::HBITMAP got = GetClipboardData(CF_BITMAP);
  gdi::BITMAP info{};
  ASSERT_EQ(gdi::GetObjectA(got, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  EXPECT_EQ(CloseClipboard(), gdi::TRUE);
  EXPECT_EQ(CloseClipboard(), gdi::FALSE);

  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  Ref<draw::StdPicture> back = clip->GetData();
  ASSERT_EQ(back->picture().pixelWidth(), 3);
  EXPECT_EQ(back->picture().image().pixel(2, 1) & 0xFFFFFFu, 0x0A141Eu);
  clip->SetText("t");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ClipboardTest, AnotherThreadHoldingItOpenLocksEveryoneElseOut) {
  using namespace user;
  std::promise<void> opened, release;
  std::thread other([&] {
    EXPECT_EQ(OpenClipboard(0), gdi::TRUE);
    opened.set_value();
    release.get_future().wait();
    EXPECT_EQ(CloseClipboard(), gdi::TRUE);
  });
  opened.get_future().wait();
  EXPECT_EQ(OpenClipboard(0), gdi::FALSE);
  EXPECT_EQ(CloseClipboard(), gdi::FALSE);
  EXPECT_EQ(errorOf([&] { clip->SetText("x"); }), 521);
  EXPECT_EQ(errorOf([&] { clip->GetText(); }), 521);
  release.set_value();
  other.join();
  clip->SetText("x");
  EXPECT_EQ(clip->GetText(), "x");
}

}  // namespace
}  // namespace zrv::forms
