/*
 * Each Create call counts its socket and returns a fake. Every command sender appends to the
 * shared sent record. The newest telemetry and config receivers are kept with their handlers, so
 * the Receive calls can load bytes and fire SOCK_DATA at once on the caller's thread.
 */
#include "support/fake_link.h"

namespace ornix::testing {

std::unique_ptr<DatagramSender> FakeLinkSockets::CreateCmdSocket() {
  ++cmdSockets;
  return std::make_unique<RecordingDatagramSender>(sent);
}

std::unique_ptr<TelemetryReceiver> FakeLinkSockets::CreateNavSocket(SocketEventHandler handler) {
  ++navSockets;
  navHandler = std::move(handler);
  auto receiver = std::make_unique<FakeTelemetryReceiver>();
  nav = receiver.get();
  return receiver;
}

std::unique_ptr<ConfigReceiver> FakeLinkSockets::CreateConfigSocket(SocketEventHandler handler) {
  ++configSockets;
  configHandler = std::move(handler);
  auto receiver = std::make_unique<FakeConfigReceiver>();
  config = receiver.get();
  return receiver;
}

void FakeLinkSockets::ReceiveDatagram(const std::string& bytes) {
  nav->datagram.assign(bytes.begin(), bytes.end());
  // This needs an earlier CreateNavSocket, since nav and navHandler are set only there. The bytes
  // are stored before the handler fires because the handler reads them back through Stream().
  navHandler(SOCK_DATA);
}

void FakeLinkSockets::ReceiveConfigChunk(const std::string& text) {
  config->chunk = text;
  configHandler(SOCK_DATA);
}

}  // namespace ornix::testing
