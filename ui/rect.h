// A place on the screen or in a client area: left, top, width, height in pixels.
#pragma once

namespace grimlode::ui {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

}  // namespace grimlode::ui
