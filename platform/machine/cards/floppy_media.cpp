#include "platform/machine/cards/floppy_media.h"

#include <array>

namespace machine {
namespace {

// clang-format off
constexpr std::array kFloppyMedia{
    //           name     sectors cyl heads spt media  spc root fat  NT type (F3_720_512, F5_1Pt2_512,
    //                                                                F3_1Pt44_512, F3_2Pt88_512), DOS type
    FloppyMedium{"720K",  1440,   80, 2,    9,  0xF9,  2,  112, 3,   5, 2},
    FloppyMedium{"1.2M",  2400,   80, 2,    15, 0xF9,  1,  224, 7,   1, 1},
    FloppyMedium{"1.44M", 2880,   80, 2,    18, 0xF0,  1,  224, 9,   2, 7},
    FloppyMedium{"2.88M", 5760,   80, 2,    36, 0xF0,  2,  240, 9,   3, 9},
};
// clang-format on

}  // namespace

std::span<const FloppyMedium> FloppyMedia() { return kFloppyMedia; }

const FloppyMedium* FloppyMediumOf(std::uint64_t sectors) {
  for (const FloppyMedium& medium : kFloppyMedia) {
    if (medium.sectors == sectors) return &medium;
  }
  return nullptr;
}

}  // namespace machine
