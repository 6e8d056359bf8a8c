#include "device/card_reads.h"

#include "device/ata_transport.h"
#include "device/device_state.h"
#include "device/reader_commands.h"
#include "device/scsi_transport.h"

#include <array>

namespace tarnlok {
namespace {

constexpr win::WORD kExtraDataBytes = 4;

bool OnAtaBus() { return CardOnIdeBus != 0 || CardOnPcmciaBus != 0; }

// The older readers take their vendor commands turned round on the NT road; their entries carry
// the card's kind but no reader kind.
bool CommandLastReader(const DeviceEntry& entry) { return OsKindIsNt() && entry.readerKind == 0; }

bool SendVendorRead(win::HANDLE card, const DeviceEntry& entry, const VendorCdb& cdb, std::span<win::BYTE> data) {
  return ExecScsiCommand(card, entry.hostAdapter, entry.target, entry.lun, cdb.data(), cdb.size(), data.data(),
                         static_cast<win::DWORD>(data.size()), kScsiDataIn);
}

// Memory Stick commands name the page within the block in extra8.
bool AtaFlashRead(win::HANDLE card, const DeviceEntry& entry, win::BYTE command, win::DWORD page, win::WORD block,
                  std::span<win::BYTE> data, win::BYTE pageInBlock = 0) {
  return ExecAtaCommand(card, &entry, command, page, data.data(), static_cast<win::DWORD>(data.size()), kAtaDataIn,
                        block, pageInBlock);
}

// Whether the card still answers the readers' status command on its road.
bool CardAnswersStatus(win::HANDLE card, const DeviceEntry& entry) {
  std::array<win::BYTE, kFlashReadBuffer> reply{};
  if (OnAtaBus()) {
    if (!ExecAtaCommand(card, &entry, kVendorStatus, 0, reply.data(), kFlashReadBuffer, kAtaDataIn, 0, 0)) return false;
  } else {
    const VendorCdb cdb = CommandLastReader(entry) ? CommandLastCdb(kVendorStatus) : CommandFirstCdb(kVendorStatus);
    if (!SendVendorRead(card, entry, cdb, std::span(reply).first(4))) return false;
  }
  return !StartsWithNoMediaReply(reply);
}

// A reader without a card answers a raw read with its no-card word on every road, where a card
// answers its data or spare bytes; those may begin with the same two bytes (about one page in
// 65,536 of photographs), so the card's own status decides.
bool Judged(win::HANDLE card, const DeviceEntry& entry, std::span<const win::BYTE> reply, bool read) {
  if (!read) return false;
  return !StartsWithNoMediaReply(reply) || CardAnswersStatus(card, entry);
}

}  // namespace

bool ReadExtraData(win::HANDLE card, const DeviceEntry& entry, win::WORD block, std::span<win::BYTE> buffer) {
  if (buffer.size() < (OnAtaBus() ? kFlashReadBuffer : kExtraDataBytes)) return false;
  if (OnAtaBus()) {
    return Judged(card, entry, buffer,
                  AtaFlashRead(card, entry, kVendorReadExtra, 0, block, buffer.first(kFlashReadBuffer)));
  }
  const VendorCdb cdb = CommandLastReader(entry) ? CommandLastBlockCdb(kVendorReadExtra, block, 0, kExtraDataBytes)
                                                 : CommandFirstBlockCdb(kVendorReadExtra, block, 0, kExtraDataBytes);
  return Judged(card, entry, buffer, SendVendorRead(card, entry, cdb, buffer.first(kExtraDataBytes)));
}

bool ReadMemoryStickBlock(win::HANDLE card, const DeviceEntry& entry, win::WORD block, std::span<win::BYTE> buffer) {
  return ReadMemoryStickPages(card, entry, block, 0, buffer);
}

bool ReadMemoryStickPages(win::HANDLE card, const DeviceEntry& entry, win::WORD block, win::BYTE page,
                          std::span<win::BYTE> buffer) {
  if (OnAtaBus())
    return Judged(card, entry, buffer, AtaFlashRead(card, entry, kVendorReadPages, 0, block, buffer, page));
  const auto length = static_cast<win::WORD>(buffer.size());
  const VendorCdb cdb = CommandLastReader(entry) ? CommandLastBlockCdb(kVendorReadPages, block, page, length)
                                                 : CommandFirstBlockCdb(kVendorReadPages, block, page, length);
  return Judged(card, entry, buffer, SendVendorRead(card, entry, cdb, buffer));
}

bool ReadRedundantData(win::HANDLE card, const DeviceEntry& entry, win::DWORD page, win::WORD length,
                       std::span<win::BYTE> buffer) {
  if (buffer.size() < (OnAtaBus() ? kFlashReadBuffer : length)) return false;
  if (OnAtaBus()) {
    return Judged(card, entry, buffer,
                  AtaFlashRead(card, entry, kVendorReadRedundant, page, 0, buffer.first(kFlashReadBuffer)));
  }
  const VendorCdb cdb = CommandLastReader(entry) ? CommandLastPageCdb(kVendorReadRedundant, page, length)
                                                 : CommandFirstPageCdb(kVendorReadRedundant, page, length);
  return Judged(card, entry, buffer, SendVendorRead(card, entry, cdb, buffer.first(length)));
}

bool ReadSmartMediaPage(win::HANDLE card, const DeviceEntry& entry, win::DWORD page, std::span<win::BYTE> buffer) {
  if (OnAtaBus()) return Judged(card, entry, buffer, AtaFlashRead(card, entry, kVendorReadPages, page, 0, buffer));
  const auto length = static_cast<win::WORD>(buffer.size());
  const VendorCdb cdb = CommandLastReader(entry) ? CommandLastPageCdb(kVendorReadPages, page, length)
                                                 : CommandFirstPageCdb(kVendorReadPages, page, length);
  return Judged(card, entry, buffer, SendVendorRead(card, entry, cdb, buffer));
}

}  // namespace tarnlok
