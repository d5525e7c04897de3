// Requests about the handheld as a whole: the session, user block, product, system and
// card information, database lists and searches, features, network settings, clock,
// the handheld's log, the remote module and the reboot.
#include "server_p.h"
#include "wire/commands.h"
#include "wire/frame.h"
#include "wire/messages.h"

namespace handheld {

namespace {

constexpr quint32 kFinsCreator = 0x66696E73;  // 'fins'

}  // namespace

// Answers requests about the device as a whole, with the same contract as dbRequest: known turns
// false for a type that is not handled here. Session fields are changed by taking a copy, editing
// it and setting it back, so the fields a case does not touch keep their values.
Answer SyncServer::Impl::infoRequest(uint8_t type, wire::PayloadReader& r, bool* known) {
  *known = true;
  wire::PayloadWriter w;
  switch (type) {
    case wire::cmd::kInit: {
      r.u8();  // the desktop's protocol version: the desktop decides on ours
      r.u32();
      // The fields read above do not affect the answer, which states this side's version and
      // largest payload.
      w.u8(wire::kProtocolVersion);
      w.u32(wire::kMaxPayload);
      return ok(w);
    }
    case wire::cmd::kEndOfSync: {
      const uint16_t status = r.u16();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      SessionState s = device.session();
      // The status travels unsigned but is kept signed, so 0xFFFF is stored as -1.
      s.lastEndStatus = static_cast<int16_t>(status);
      s.lastEndTime = device.now();
      // The session is set before the save below, so that the saved device already holds this end
      // status and time.
      device.setSession(s);
      endStatus = static_cast<int16_t>(status);
      Answer a;
      // Set whether or not the save succeeds: a failed save changes the code of the answer, not
      // the fact that the desktop ended the sync.
      a.endOfSync = true;
      // The sync counts as done only once the handheld has kept what it was given.
      if (options.saveAtEndOfSync && !device.save(&saveError)) a.code = code::kInsufficientSpace;
      return a;
    }
    case wire::cmd::kYield:
      r.u16();
      return ok();
    case wire::cmd::kReadUserBlock: {
      // A copy, so blanking the password below leaves the device's own in place. The fill
      // overwrites the bytes but keeps their number.
      UserBlock u = device.user();
      // Over the network the stored form stays here: the handshake proved it.
      if (link->sealed()) u.password.fill('\0');
      wire::fields::write<wire::fields::UserBlock>(w, u);
      return ok(w);
    }
    case wire::cmd::kWriteUserBlock: {
      UserBlock u;
      if (!wire::fields::read<wire::fields::UserBlock>(r, &u)) return Answer::error(code::kBadArgument);
      // What came over the network holds no stored form: the handheld keeps its own.
      if (link->sealed()) u.password = device.user().password;
      device.setUser(u);
      return ok();
    }
    case wire::cmd::kReadProdCompInfo:
      wire::fields::write<wire::fields::ProductInfo>(w, device.system());
      return ok(w);
    case wire::cmd::kReadSystemInfo:
      wire::fields::write<wire::fields::SystemInfo>(w, device.system());
      return ok(w);
    case wire::cmd::kGetOsVersion: {
      const SystemInfo s = device.system();
      w.u16(s.osMajor);
      w.u16(s.osMinor);
      return ok(w);
    }
    case wire::cmd::kReadCardInfo: {
      const uint8_t card = r.u8();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      const CardInfo c = device.cardInfo(card);
      // A card number at or past the card count is answered as not found, as is a card whose
      // information carries a negative number.
      if (c.cardNumber < 0 || card >= device.cardCount()) return Answer::error(code::kNotFound);
      wire::fields::write<wire::fields::CardInfo>(w, c);
      return ok(w);
    }
    case wire::cmd::kReadDbList: {
      const uint8_t card = r.u8();
      r.u8();  // flags: none defined
      const uint8_t ram = r.u8();
      const uint16_t start = r.u16();
      const uint16_t max = r.u16();
      // The ram byte must be 0 or 1; 0 makes the second argument of databases() true below.
      if (!r.ok() || ram > 1) return Answer::error(code::kBadArgument);
      if (card >= device.cardCount()) return Answer::error(code::kNotFound);
      const QList<Database*> list = device.databases(card, ram == 0);
      const int total = int(qMin<qsizetype>(list.size(), 0xFFFF));
      // Pages through the list: with 70 databases, start 60 and max 20 give the last 10. A start
      // past the end gives 0 entries, and the total sent first tells the desktop when it has them
      // all.
      const int n = qBound(0, total - start, int(max));
      w.u16(static_cast<uint16_t>(total));
      w.u16(static_cast<uint16_t>(n));
      for (int i = 0; i < n; ++i) putDbInfo(w, *list[start + i]);
      return ok(w);
    }
    case wire::cmd::kFindDbByName: {
      r.u8();
      const QByteArray name = r.text(wire::kDbNameMax);
      if (!r.ok()) return Answer::error(code::kBadArgument);
      Database* db = nullptr;
      // Cards are searched from 0 up and the first match ends the search, so a name present on two
      // cards is found on the lower one.
      for (int card = 0; card < device.cardCount() && !db; ++card) db = device.findDatabase(name, card);
      if (!db) return Answer::error(code::kNotFound);
      putDbInfo(w, *db);
      return ok(w);
    }
    case wire::cmd::kFindDbByTypeCreator: {
      r.u8();
      const uint32_t dbType = r.u32();
      const uint32_t creator = r.u32();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      Database* db = device.findDatabase(dbType, creator);
      if (!db) return Answer::error(code::kNotFound);
      putDbInfo(w, *db);
      return ok(w);
    }
    case wire::cmd::kReadFeature: {
      const uint32_t creator = r.u32();
      const uint16_t number = r.u16();
      if (!r.ok()) return Answer::error(code::kBadArgument);
      quint32 value = 0;
      // A nonzero code is passed on as it is; value is sent only when the code is 0.
      if (const quint32 c = device.readFeature(creator, number, &value)) return Answer::error(c);
      w.u32(value);
      return ok(w);
    }
    case wire::cmd::kReadNetSyncInfo:
      wire::fields::write<wire::fields::NetSync>(w, device.network());
      return ok(w);
    case wire::cmd::kWriteNetSyncInfo: {
      NetworkSettings n;
      // The settings are decoded in full before setNetwork, so a request that cannot be decoded
      // leaves the old ones in place.
      if (!wire::fields::read<wire::fields::NetSync>(r, &n)) return Answer::error(code::kBadArgument);
      device.setNetwork(n);
      return ok();
    }
    case wire::cmd::kReadSysDateTime:
      w.u32(device.now());
      return ok(w);
    case wire::cmd::kWriteHandheldLog: {
      const QByteArray text = r.blob(wire::kLogPieceMax);
      if (!r.ok()) return Answer::error(code::kBadArgument);
      if (const quint32 c = device.appendLog(text)) return Answer::error(c);
      return ok();
    }
    case wire::cmd::kCallRemoteModule: {
      const uint32_t creator = r.u32();
      r.u32();
      const uint16_t action = r.u16();
      // These bytes are not used, but reading them makes a request that is too short fail the
      // check below.
      r.raw(28);
      if (!r.ok()) return Answer::error(code::kBadArgument);
      // One creator is accepted. No module is run: the call is counted, its action is remembered
      // in the session, and the answer is a zero.
      if (creator != kFinsCreator) return Answer::error(code::kNotFound);
      SessionState s = device.session();
      ++s.remoteModuleCalls;
      s.lastRemoteAction = action;
      device.setSession(s);
      w.u32(0);
      return ok(w);
    }
    case wire::cmd::kRebootSystem: {
      SessionState s = device.session();
      // Only notes the wish in the session; nothing restarts here, so the answer can still be
      // sent.
      s.rebootRequested = true;
      device.setSession(s);
      return ok();
    }
    case wire::cmd::kConduitBegin:
      // Counted up before it is written, so each begin gets a number one higher than the last.
      w.u32(++conduitSessions);
      return ok(w);
    case wire::cmd::kConduitEnd:
      r.u32();
      return ok();
    default:
      *known = false;
      return {};
  }
}

}  // namespace handheld
