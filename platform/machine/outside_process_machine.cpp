#include "platform/machine/outside_process_machine.h"

#include "platform/machine/machine.h"

#include <exception>
#include <iostream>
#include <memory>
#include <mutex>

namespace machine {

bool InstallDescribedMachineWhenNone() {
  static std::mutex lock;
  static std::unique_ptr<Machine> described;
  const std::lock_guard guard(lock);
  if (Machine::AnyInstalled()) return true;
  try {
    described = Machine::Load();
    described->Install();
    return true;
  } catch (const std::exception& error) {
    std::cerr << "Tarnlok: no machine to run on: " << error.what() << '\n';
    return false;
  }
}

}  // namespace machine
