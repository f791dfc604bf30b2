// The mouse headless: cursor read and write, movement, the over tests with and without margins,
// the glide's exact steps and the confinement.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "classlib/menus/cls_Mouse.h"
#include "platform/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/window/User.h"

namespace zrv::stavik {
namespace {

class MouseTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::resetFormsForTests(); }
  void TearDown() override {
    user::ClipCursor(nullptr);
    forms::resetFormsForTests();
  }
};

user::POINT cursor() {
  user::POINT p{};
  user::GetCursorPos(&p);
  return p;
}

// The cursor position at every turn of the message loop while the glide runs: the glide lets the
// loop run three times after each step, so step k shows at turn 3 (k - 1).
std::vector<std::pair<int, int>> glide(int x0, int y0, int x1, int y1, int steps) {
  user::SetCursorPos(x0, y0);
  std::vector<std::pair<int, int>> seen;
  bool running = true;
  std::function<void()> sample = [&] {
    const user::POINT p = cursor();
    seen.emplace_back(p.x, p.y);
    if (running) EventLoop::current().post(sample);
  };
  EventLoop::current().post(sample);
  make<cls_Mouse>()->MOVE(x1, y1, steps);
  running = false;
  EventLoop::current().yield();
  return seen;
}

TEST_F(MouseTest, ReadsAndWritesTheCursor) {
  auto m = make<cls_Mouse>();
  m->SETPOS(300, 200);
  m->letx(100);
  EXPECT_EQ(cursor().x, 100);
  EXPECT_EQ(cursor().y, 200);
  m->lety(50);
  EXPECT_EQ(m->x(), 100);
  EXPECT_EQ(m->y(), 50);
  int32_t x = 0;
  int32_t y = 0;
  m->GETPOS(x, y);
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(100, 50));
  auto fresh = make<cls_Mouse>();
  m->SETPOS(130, 40);
  EXPECT_EQ(fresh->dx(), 30);
  EXPECT_EQ(fresh->dx(), 0);
  EXPECT_EQ(fresh->dy(), -10);
  EXPECT_EQ(fresh->dy(), 0);
  EXPECT_EQ(m->RANGE, nullptr);
}

TEST_F(MouseTest, OverCountsTheEdgesAndWidensByTheMargins) {
  auto form = make<forms::Form>("ZRVFORM 1\nBegin Form frmOver\n  BorderStyle = 0\nEnd\n");
  form->loadForm();
  form->Move(1500, Variant(1500.0F), Variant(1500.0F), Variant(1500.0F));  // 100,100 .. 200,200 pixels
  form->show(false);
  user::RECT r{};
  user::GetWindowRect(form->hWnd(), &r);
  auto m = make<cls_Mouse>();
  struct Case {
    int x, y;
    bool over, overRight1, narrowed;
  };
  const std::vector<Case> cases = {
      {r.left, r.top, true, true, false},
      {r.right, r.bottom, true, true, false},
      {r.right + 1, r.top + 5, false, true, false},
      {r.left - 1, r.top + 5, false, false, false},
      {r.left + 50, r.top + 50, true, true, true},
  };
  for (const Case& c : cases) {
    m->SETPOS(c.x, c.y);
    EXPECT_EQ(m->OVER(form), c.over) << c.x << "," << c.y;
    EXPECT_EQ(m->OVERTOLERANCE(form, 0, 0, 1, 0), c.overRight1) << c.x << "," << c.y;
    EXPECT_EQ(m->OVERTOLERANCE(form, -2, -2, -2, -2), c.narrowed) << c.x << "," << c.y;
  }
  // An object that is no window or control has the rectangle (0, 0, -1, -1): never raises.
  m->SETPOS(0, 0);
  EXPECT_FALSE(m->OVER(make<cls_Mouse>()));
  EXPECT_FALSE(m->OVER(nullptr));
  m->SETPOS(4, 4);
  EXPECT_TRUE(m->OVERTOLERANCE(nullptr, 0, 0, 5, 5));
}

TEST_F(MouseTest, TheGlideTakesItsExactSteps) {
  const auto straight = glide(0, 0, 30, 40, -1);
  ASSERT_EQ(straight.size(), 3u * 50 + 1);  // 50 steps, then the target once more
  EXPECT_EQ(straight[3 * 9], std::make_pair(6, 8));
  EXPECT_EQ(straight[3 * 49], std::make_pair(30, 40));
  const auto two = glide(10, 0, 3, 0, 2);
  ASSERT_EQ(two.size(), 7u);
  EXPECT_EQ(two[0], std::make_pair(7, 0));
  EXPECT_EQ(two[3], std::make_pair(3, 0));
  EXPECT_EQ(two[6], std::make_pair(3, 0));
  EXPECT_EQ(glide(10, 10, 500, 300, 0), (std::vector<std::pair<int, int>>{{500, 300}}));
}

TEST_F(MouseTest, RangeConfinesAndFreeLiftsIt) {
  auto range = make<cls_MouseRange>();
  range->BORDER(100, 100, 300, 200);
  user::RECT clip{};
  user::GetClipCursor(&clip);
  EXPECT_EQ(clip.left, 100);
  EXPECT_EQ(clip.bottom, 200);
  user::SetCursorPos(900, 5);
  EXPECT_EQ(cursor().x, 299);
  EXPECT_EQ(cursor().y, 100);
  range->FREE();
  user::SetCursorPos(900, 5);
  EXPECT_EQ(cursor().x, 900);
  EXPECT_EQ(cursor().y, 5);
}

}  // namespace
}  // namespace zrv::stavik
