#include "platform/machine/outside_process_machine.h"

#include "platform/machine/machine.h"

#include <exception>
#include <iostream>
#include <mutex>

namespace machine {

bool InstallDescribedMachineWhenNone() {
  static std::mutex lock;
  // Kept to the end of the process and never destroyed: the tables it registers into are
  // statics of their own, which may go first at exit. Its cards are written through as they
  // change, so nothing waits for a destructor.
  static Machine* described = nullptr;
  const std::lock_guard guard(lock);
  if (Machine::AnyInstalled()) return true;
  try {
    if (described == nullptr) described = Machine::Load().release();
    described->Install();
    return true;
  } catch (const std::exception& error) {
    std::cerr << "Tarnlok: no machine to run on: " << error.what() << '\n';
    return false;
  }
}

}  // namespace machine
