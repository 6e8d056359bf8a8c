#include "formatlib/command/aspi_command.h"

#include "formatlib/command/card_driver_command.h"
#include "formatlib/command/format_library_state.h"

#include "platform/win/layouts/address_tokens.h"
#include "platform/win/layouts/aspi_layout.h"
#include "platform/win/layouts/byte_order.h"
#include "platform/win/layouts/card_driver_layout.h"
#include "platform/win/layouts/scsi_commands.h"
#include "platform/win/layouts/scsi_layout.h"
#include "platform/win/modules/modules.h"
#include "platform/win/system/system_clock.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pradvik {
namespace {

namespace node = win::card_driver_layout;

using SendProc = win::DWORD (*)(void* request);
using SupportInfoProc = win::DWORD (*)();

namespace aspi = win::aspi;
namespace inquiry = win::inquiry_data;
namespace sense = win::sense_data;

// The addresses a host adapter's devices can have.
constexpr std::uint8_t kTargets = 15;
constexpr std::uint8_t kLuns = 8;

// A request that never completes is given up after this many yields.
constexpr int kMostWaitRounds = 100000;

// The manager, loaded for one command and freed after it.
class Manager {
 public:
  Manager() : module_(win::LoadLibraryA("WNASPI32.DLL")) {
    if (module_ == nullptr) return;
    send_ = reinterpret_cast<SendProc>(win::GetProcAddress(module_, "SendASPI32Command"));
    supportInfo_ = reinterpret_cast<SupportInfoProc>(win::GetProcAddress(module_, "GetASPI32SupportInfo"));
  }
  ~Manager() {
    if (module_ != nullptr) win::FreeLibrary(module_);
  }
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  bool Loaded() const { return send_ != nullptr && supportInfo_ != nullptr; }
  win::DWORD SupportInfo() const { return supportInfo_(); }
  template <std::size_t Size>
  std::uint8_t Send(std::array<std::uint8_t, Size>& request) const {
    send_(request.data());
    for (int round = 0; round < kMostWaitRounds && request[aspi::kStatus] == aspi::kStatusPending; ++round)
      win::Sleep(0);
    return request[aspi::kStatus];
  }

 private:
  win::HMODULE module_;
  SendProc send_ = nullptr;
  SupportInfoProc supportInfo_ = nullptr;
};

std::array<std::uint8_t, aspi::kExecSize> ExecRequest(const AspiAddress& address, std::span<const std::uint8_t> cdb,
                                                      std::uint32_t token, std::uint32_t length,
                                                      std::uint8_t direction) {
  std::array<std::uint8_t, aspi::kExecSize> request{};
  request[aspi::kCommand] = aspi::kExecuteScsi;
  request[aspi::kHost] = address.host;
  request[aspi::kTarget] = address.target;
  request[aspi::kLun] = address.lun;
  request[aspi::kFlags] = direction == kDataIn ? aspi::kDataIn : direction == kDataOut ? aspi::kDataOut : aspi::kNoData;
  win::WriteLe32(request, aspi::kBufferLength, length);
  win::WriteLe32(request, aspi::kBufferPointer, token);
  request[aspi::kSenseLength] = aspi::kSenseRequested;
  request[aspi::kCdbLength] = static_cast<std::uint8_t>(cdb.size());
  std::copy(cdb.begin(), cdb.end(), request.begin() + aspi::kCdb);
  return request;
}

// Text of a fixed field without its trailing blanks and zeros.
std::string_view Trimmed(const std::uint8_t* bytes, std::size_t length) {
  std::string_view text(reinterpret_cast<const char*>(bytes), length);
  const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// What tells readers apart on the ASPI side: the adapter's name and the device's INQUIRY texts.
// Two readers of one model answer the same texts.
struct ReaderModel {
  std::string adapter, vendor, product, revision;

  bool Matches(const ReaderModel& other) const {
    const bool revisions = revision.empty() || other.revision.empty() || EqualNoCase(revision, other.revision);
    return EqualNoCase(adapter, other.adapter) && EqualNoCase(vendor, other.vendor) &&
           EqualNoCase(product, other.product) && revisions;
  }
};

std::optional<ReaderModel> NodeModel(std::uint32_t nodeAddress) {
  const auto* bytes = static_cast<const std::uint8_t*>(win::ResolveAddressToken(nodeAddress, node::kNodeSize));
  if (bytes == nullptr) return std::nullopt;
  ReaderModel model{std::string(Trimmed(bytes + node::kNodeAdapterName, aspi::kAdapterNameSize)),
                    std::string(Trimmed(bytes + node::kNodeVendor, inquiry::kVendorSize)),
                    std::string(Trimmed(bytes + node::kNodeProduct, inquiry::kProductSize)),
                    std::string(Trimmed(bytes + node::kNodeRevision, inquiry::kRevisionSize))};
  if (model.adapter.empty() || model.vendor.empty() || model.product.empty()) return std::nullopt;
  return model;
}

std::string AdapterName(const Manager& manager, std::uint8_t host) {
  std::array<std::uint8_t, aspi::kInquirySize> request{};
  request[aspi::kCommand] = aspi::kHostAdapterInquiry;
  request[aspi::kHost] = host;
  if (manager.Send(request) != aspi::kStatusDone) return {};
  return std::string(Trimmed(request.data() + aspi::kIdentifier, aspi::kAdapterNameSize));
}

std::optional<ReaderModel> DeviceModel(const Manager& manager, const AspiAddress& address, const std::string& adapter) {
  constexpr std::uint8_t kAnswerLength = 36;
  constexpr std::array<std::uint8_t, 6> kInquiry{win::kScsiInquiry, 0, 0, 0, kAnswerLength, 0};
  std::array<std::uint8_t, kAnswerLength> answer{};
  const win::AddressRegistration buffer(answer.data(), answer.size());
  auto request = ExecRequest(address, kInquiry, buffer.token(), answer.size(), kDataIn);
  if (buffer.token() == 0 || manager.Send(request) != aspi::kStatusDone) return std::nullopt;
  return ReaderModel{adapter, std::string(Trimmed(answer.data() + inquiry::kVendor, inquiry::kVendorSize)),
                     std::string(Trimmed(answer.data() + inquiry::kProduct, inquiry::kProductSize)),
                     std::string(Trimmed(answer.data() + inquiry::kRevision, inquiry::kRevisionSize))};
}

// Every device of the model, in host, target and LUN order.
std::vector<AspiAddress> DevicesOf(const Manager& manager, const ReaderModel& model) {
  std::vector<AspiAddress> found;
  const win::DWORD support = manager.SupportInfo();
  if (aspi::SupportStatus(support) != aspi::kStatusDone) return found;
  const std::uint8_t hosts = aspi::SupportHostCount(support);
  for (std::uint8_t host = 0; host < hosts; ++host) {
    const std::string adapter = AdapterName(manager, host);
    if (!EqualNoCase(adapter, model.adapter)) continue;
    for (std::uint8_t target = 0; target < kTargets; ++target) {
      for (std::uint8_t lun = 0; lun < kLuns; ++lun) {
        const AspiAddress address{host, target, lun};
        const auto device = DeviceModel(manager, address, adapter);
        if (device && device->Matches(model)) found.push_back(address);
      }
    }
  }
  return found;
}

// The device of the node. Neither side names the other, so readers of one model are paired in
// order: the node's place among the driver's nodes of its model is its device's place among the
// manager's, as the program's device list pairs them. When the two counts differ the pairing
// cannot be known, and no device is taken.
std::optional<AspiAddress> FindDevice(const Manager& manager, std::uint32_t nodeAddress) {
  const auto model = NodeModel(nodeAddress);
  if (!model) return std::nullopt;
  const std::vector<AspiAddress> devices = DevicesOf(manager, *model);
  std::size_t place = 0;
  std::size_t nodes = 0;
  bool listed = false;
  for (const std::uint32_t other : CardDriverNodes()) {
    const auto otherModel = NodeModel(other);
    if (!otherModel || !otherModel->Matches(*model)) continue;
    if (other == nodeAddress) {
      place = nodes;
      listed = true;
    }
    ++nodes;
  }
  if (!listed) {
    place = 0;
    nodes = 1;
  }
  if (devices.size() != nodes) return std::nullopt;
  return devices[place];
}

}  // namespace

ScsiExchange SendAspiCommand(std::span<const std::uint8_t> cdb, std::uint8_t* data, std::uint32_t dataLength,
                             std::uint8_t direction, bool& succeeded) {
  ScsiExchange exchange;
  succeeded = false;
  if (cdb.size() > aspi::kCdbCapacity) return exchange;
  const Manager manager;
  if (!manager.Loaded()) return exchange;
  FormatLibraryState& state = LibraryState();
  if (!state.aspiDevice) state.aspiDevice = FindDevice(manager, state.deviceId);
  if (!state.aspiDevice) return exchange;
  const win::AddressRegistration buffer(data, dataLength);
  if (data != nullptr && dataLength != 0 && buffer.token() == 0) return exchange;
  auto request = ExecRequest(*state.aspiDevice, cdb, buffer.token(), dataLength, direction);
  const std::uint8_t status = manager.Send(request);
  exchange.delivered = status == aspi::kStatusDone || request[aspi::kTargetStatus] != 0;
  exchange.senseKey = request[aspi::kSenseArea + sense::kSenseKey] & sense::kSenseKeyMask;
  exchange.additionalSense = request[aspi::kSenseArea + sense::kAdditionalSenseCode];
  succeeded = status == aspi::kStatusDone;
  return exchange;
}

}  // namespace pradvik
