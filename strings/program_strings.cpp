#include "strings/program_strings.h"

#include "platform/win/modules/module_resources.h"

#include <array>

namespace tarnlok {

std::string LoadProgramString(win::UINT id) {
  std::array<char, 1024> buffer{};
  const int length = win::LoadStringA(nullptr, id, buffer.data(), static_cast<int>(buffer.size()));
  return std::string(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

}  // namespace tarnlok
