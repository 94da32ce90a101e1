#pragma once
// The link's sockets without a network: what the core sends is recorded, what it receives is set
// by the test, and receiver events are fired by hand on the test's thread.

#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "link/link_sockets.h"

namespace ornix::testing {

// Every datagram sent through any command socket this recorder made, in order, and with a clock
// the tick at which each went out.
struct SentDatagrams {
  std::vector<std::string> texts;
  std::vector<uint32_t> ticks;
  const Clock* clock = nullptr;
};

class RecordingDatagramSender final : public DatagramSender {
 public:
  explicit RecordingDatagramSender(SentDatagrams& sent) : sent_(sent) {}
  void SendText(std::string_view text) override {
    sent_.texts.emplace_back(text);
    sent_.ticks.push_back(sent_.clock ? sent_.clock->TickCount() : 0);
  }

 private:
  SentDatagrams& sent_;
};

class FakeTelemetryReceiver final : public TelemetryReceiver {
 public:
  const std::vector<uint8_t>& Stream() const override { return datagram; }
  std::vector<uint8_t> datagram;
};

class FakeConfigReceiver final : public ConfigReceiver {
 public:
  const std::string& Text() const override { return chunk; }
  bool Connected() const override { return connected; }
  std::string chunk;
  bool connected = false;
};

// Makes fake sockets and keeps the newest receiver of each kind with its handler, so a test can
// put bytes in it and fire its events.
class FakeLinkSockets final : public LinkSockets {
 public:
  std::unique_ptr<DatagramSender> CreateCmdSocket() override;
  std::unique_ptr<TelemetryReceiver> CreateNavSocket(SocketEventHandler handler) override;
  std::unique_ptr<ConfigReceiver> CreateConfigSocket(SocketEventHandler handler) override;

  // Hands `bytes` to the newest telemetry receiver's handler as one datagram.
  void ReceiveDatagram(const std::string& bytes);
  // Hands `text` to the newest configuration receiver's handler as one chunk.
  void ReceiveConfigChunk(const std::string& text);

  SentDatagrams sent;
  int cmdSockets = 0;
  int navSockets = 0;
  int configSockets = 0;
  FakeTelemetryReceiver* nav = nullptr;  // the newest, owned by the core
  FakeConfigReceiver* config = nullptr;  // the newest, owned by the core
  SocketEventHandler navHandler;
  SocketEventHandler configHandler;
};

}  // namespace ornix::testing
