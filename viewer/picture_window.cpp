#include "viewer/picture_window.h"

#include "imaging/dib_image.h"
#include "platform/ui/dialogs/dialog.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/windows/messages.h"
#include "platform/ui/windows/window_api.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace ordweft {
namespace {

constexpr int kPictureControl = 100;
// A picture larger than this is shown smaller, its proportions kept.
constexpr int kLargestWidth = 800;
constexpr int kLargestHeight = 600;

struct FormatOfExtension {
  std::string_view extension;
  imaging::ImageFormat format;
};
constexpr std::array kPictureFormats{
    FormatOfExtension{"BMP", imaging::ImageFormat::Bmp},  FormatOfExtension{"GIF", imaging::ImageFormat::Gif},
    FormatOfExtension{"JPG", imaging::ImageFormat::Jpeg}, FormatOfExtension{"PNG", imaging::ImageFormat::Png},
    FormatOfExtension{"ICO", imaging::ImageFormat::Ico},  FormatOfExtension{"CUR", imaging::ImageFormat::Ico},
    FormatOfExtension{"TIF", imaging::ImageFormat::Tiff}, FormatOfExtension{"TGA", imaging::ImageFormat::Tga},
    FormatOfExtension{"PCX", imaging::ImageFormat::Pcx},  FormatOfExtension{"WMF", imaging::ImageFormat::Metafile},
};

std::optional<imaging::ImageFormat> FormatOf(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = file.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& known : kPictureFormats) {
    if (known.extension == extension) return known.format;
  }
  return std::nullopt;
}

std::string BaseName(const std::string& file) {
  const std::size_t slash = file.find_last_of("\\/");
  return slash == std::string::npos ? file : file.substr(slash + 1);
}

// The decoded picture as top-down 0x00RRGGBB pixels, made no larger than the screen's share.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rows;
};

Pixels Shrunk(const imaging::CDibImage& picture) {
  const int width = picture.Width();
  const int height = std::abs(picture.Height());
  const double scale =
      std::min({1.0, static_cast<double>(kLargestWidth) / width, static_cast<double>(kLargestHeight) / height});
  Pixels shown{std::max(1, static_cast<int>(width * scale)), std::max(1, static_cast<int>(height * scale)), {}};
  shown.rows.reserve(static_cast<std::size_t>(shown.width) * static_cast<std::size_t>(shown.height));
  for (int y = 0; y < shown.height; ++y) {
    const int fromTop = y * height / shown.height;
    const int row = picture.Height() > 0 ? height - 1 - fromTop : fromTop;
    for (int x = 0; x < shown.width; ++x) {
      const imaging::RgbQuad colour = picture.PixelColorAt(x * width / shown.width, row);
      shown.rows.push_back(static_cast<std::uint32_t>(colour.red) << 16 |
                           static_cast<std::uint32_t>(colour.green) << 8 | colour.blue);
    }
  }
  return shown;
}

std::optional<Pixels> Decoded(const std::string& file) {
  const auto format = FormatOf(file);
  if (!format) return std::nullopt;
  try {
    imaging::CDibImage picture(*format);
    picture.Load(file.c_str(), *format);
    if (picture.DibBlock() == nullptr || picture.Width() <= 0 || picture.Height() == 0) return std::nullopt;
    return Shrunk(picture);
  } catch (...) {
    // A file that breaks its decoder is no picture to show.
    return std::nullopt;
  }
}

struct Shown {
  const Pixels* pixels;
  ui::HBITMAP bitmap;
};

// Fits the window around the picture: its frame kept, its client area the picture's size.
void FitAround(ui::HWND window, const Pixels& pixels) {
  ui::RECT outer{};
  ui::RECT inner{};
  ui::GetWindowRect(window, &outer);
  ui::GetClientRect(window, &inner);
  const int frameWidth = (outer.right - outer.left) - (inner.right - inner.left);
  const int frameHeight = (outer.bottom - outer.top) - (inner.bottom - inner.top);
  ui::SetWindowPos(window, nullptr, 0, 0, pixels.width + frameWidth, pixels.height + frameHeight,
                   ui::SWP_NOMOVE | ui::SWP_NOZORDER);
  ui::MoveWindow(ui::GetDlgItem(window, kPictureControl), 0, 0, pixels.width, pixels.height, 1);
}

std::intptr_t PictureProc(ui::HWND window, ui::UINT message, ui::WPARAM wParam, ui::LPARAM lParam) {
  if (message == ui::WM_INITDIALOG) {
    const auto* shown = reinterpret_cast<const Shown*>(lParam);
    FitAround(window, *shown->pixels);
    ui::SendDlgItemMessageA(window, kPictureControl, ui::STM_SETIMAGE, ui::IMAGE_BITMAP,
                            reinterpret_cast<ui::LPARAM>(shown->bitmap));
    return 1;
  }
  if (message == ui::WM_COMMAND && (ui::LOWORD(wParam) == ui::IDOK || ui::LOWORD(wParam) == ui::IDCANCEL)) {
    ui::EndDialog(window, ui::LOWORD(wParam));
    return 1;
  }
  return 0;
}

}  // namespace

bool ShowPicture(ui::HWND owner, const std::string& file) {
  const auto pixels = Decoded(file);
  if (!pixels) return false;
  const ui::HBITMAP bitmap = ui::CreateBitmap(pixels->width, pixels->height, 1, 32, pixels->rows.data());
  if (bitmap == nullptr) return false;
  auto dialog = ui::ParseDialogTemplates(
                    "DIALOG 1 0 0 100 100\n"
                    "STYLE POPUP CAPTION SYSMENU MODALFRAME CENTER\n"
                    "CONTROL 100 STATIC \"\" 0 0 100 100 BITMAP\n")
                    .front();
  dialog.caption = BaseName(file);
  Shown shown{&*pixels, bitmap};
  ui::DialogBoxIndirectParamA(nullptr, dialog, owner, PictureProc, reinterpret_cast<ui::LPARAM>(&shown));
  ui::DeleteObject(bitmap);
  return true;
}

}  // namespace ordweft
