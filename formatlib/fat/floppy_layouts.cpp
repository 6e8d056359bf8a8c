#include "formatlib/fat/floppy_layouts.h"

#include <array>

namespace pradvik {
namespace {

// clang-format off
constexpr std::array kFloppyLayouts{
    //          sectors cluster root  FAT  media  heads, sectors per track
    FloppyLayout{1440,  2,      112,  3,   0xF9,  {2, 9}},   // 720 KB
    FloppyLayout{2400,  1,      224,  7,   0xF9,  {2, 15}},  // 1.2 MB
    FloppyLayout{2880,  1,      224,  9,   0xF0,  {2, 18}},  // 1.44 MB
    FloppyLayout{5760,  2,      240,  9,   0xF0,  {2, 36}},  // 2.88 MB
};
// clang-format on

}  // namespace

const FloppyLayout* StandardFloppyLayout(std::uint32_t sectors) {
  for (const FloppyLayout& layout : kFloppyLayouts) {
    if (layout.sectors == sectors) return &layout;
  }
  return nullptr;
}

}  // namespace pradvik
