#include "platform/win/system/shell_launch.h"

#include "platform/win/system/guarded_slot.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace win {
namespace {

// The first executable of that name on PATH.
std::optional<std::filesystem::path> FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const auto candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// How long a start is watched for its verdict: xdg-open that finds no program for a file ends
// at once with a failure, while one that found a program often runs as long as that program.
enum class Watch { None, Verdict, End };
constexpr auto kVerdictTime = std::chrono::seconds(3);

// The child's exit status once it has ended; none while it still runs.
std::optional<int> Reaped(pid_t child, bool block) {
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(child, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {}
  if (reaped != child) return std::nullopt;
  return status;
}

bool Succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Starts argv[0] in its own session, without a shell. A child left running is reaped by a thread
// of its own so that it leaves no zombie. Watch::End waits for the end; Watch::Verdict waits a
// little and counts a child still running as started.
bool Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder, Watch watch) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t child = 0;
  const int result = posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) return false;

  if (watch == Watch::End) return Succeeded(*Reaped(child, true));
  if (watch == Watch::Verdict) {
    for (const auto end = std::chrono::steady_clock::now() + kVerdictTime; std::chrono::steady_clock::now() < end;) {
      if (const auto status = Reaped(child, false)) return Succeeded(*status);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  std::thread([child] { Reaped(child, true); }).detach();
  return true;
}

bool SoundDevicePresent() { return std::filesystem::exists("/dev/snd"); }

bool DesktopLaunch(const ShellLaunch& launch) {
  switch (launch.kind) {
    case ShellLaunch::Kind::Program: {
      std::vector<std::string> arguments{launch.target};
      arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
      return Spawn(arguments, launch.workingFolder, Watch::None);
    }
    case ShellLaunch::Kind::Document: {
      const auto opener = FindOnPath("xdg-open");
      return opener && Spawn({opener->string(), launch.target}, {}, Watch::Verdict);
    }
    case ShellLaunch::Kind::Sound: {
      const auto player = FindOnPath("aplay");
      return SoundDevicePresent() && player &&
             Spawn({player->string(), "-q", launch.target}, {}, launch.wait ? Watch::End : Watch::None);
    }
  }
  return false;
}

GuardedSlot<ShellLauncher>& Launcher() {
  static GuardedSlot<ShellLauncher> launcher;
  return launcher;
}

}  // namespace

void SetShellLauncher(ShellLauncher launcher) { Launcher().Set(std::move(launcher)); }

bool LaunchOnDesktop(const ShellLaunch& launch) {
  const ShellLauncher launcher = Launcher().Get();
  return launcher ? launcher(launch) : DesktopLaunch(launch);
}

}  // namespace win
