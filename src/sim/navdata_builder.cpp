#include "sim/navdata_builder.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace ornix::sim {
namespace {

// Field strength of the simulated earth field after calibration, in the sensor's units.
constexpr float kFieldRadius = 169.2f;
// Hard-iron offset the drone subtracts from its raw readings.
constexpr float kMagnetoOffset[3] = {145.08f, -84.94f, -732.16f};

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8((v >> (8 * i)) & 0xFF);
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F32(float v) { U32(std::bit_cast<uint32_t>(v)); }
  void Zeros(size_t n) { out_.append(n, '\0'); }

 private:
  std::string& out_;
};

void WriteHead(Writer& w, uint32_t stateWord, uint32_t sequence) {
  w.U32(kNavdataHeader);
  w.U32(stateWord);
  w.U32(sequence);
  w.U32(1);  // vision defined
}

void WriteIdentity(Writer& w) {
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) w.F32(row == col ? 1.0f : 0.0f);
}

void WriteDemo(Writer& w, const DemoFields& d) {
  w.U16(kOptionDemo);
  w.U16(kDemoOptionSize);
  w.U32(static_cast<uint32_t>(d.controlState) << 16);
  w.U32(d.battery);
  w.F32(d.pitch);
  w.F32(d.roll);
  w.F32(d.yaw);
  w.I32(d.altitude);
  w.F32(d.vx);
  w.F32(d.vy);
  w.F32(d.vz);
  w.U32(0);                    // frame index of the vision detections
  w.Zeros(9 * 4 + 3 * 4 + 4);  // no detection: rotation, translation, tag index
  w.U32(3);                    // detection camera: vertical
  WriteIdentity(w);            // drone to camera rotation
  w.Zeros(3 * 4);              // drone to camera translation
}

void WriteMagneto(Writer& w, float headingDegrees) {
  const float h = headingDegrees * std::numbers::pi_v<float> / 180.0f;
  // The ground station's compass reads the heading as the angle of (x, y) measured from x.
  const float rectified[3] = {kFieldRadius * std::cos(h), kFieldRadius * std::sin(h), -95.0f};
  w.U16(kOptionMagneto);
  w.U16(kMagnetoOptionSize);
  for (int i = 0; i < 3; ++i) w.I16(static_cast<int16_t>(std::lround(rectified[i] + kMagnetoOffset[i])));
  for (int i = 0; i < 3; ++i) w.F32(rectified[i] + kMagnetoOffset[i]);  // raw
  for (float v : rectified) w.F32(v);
  for (float v : kMagnetoOffset) w.F32(v);
  w.F32(headingDegrees);  // heading, unwrapped
  w.F32(headingDegrees);  // heading from the gyroscopes
  w.F32(headingDegrees);  // fused heading
  w.U8(1);                // calibration done
  w.U32(2);               // magnetometer state: running
  w.F32(kFieldRadius);
  w.F32(0.0f);  // calibration error, mean
  w.F32(0.0f);  // calibration error, variance
}

void WriteChecksum(std::string& out) {
  const uint32_t sum = NavdataChecksum(out);
  Writer w(out);
  w.U16(kOptionChecksum);
  w.U16(kChecksumOptionSize);
  w.U32(sum);
}

}  // namespace

uint32_t NavdataChecksum(const std::string& bytes) {
  uint32_t sum = 0;
  for (char c : bytes) sum += static_cast<uint8_t>(c);
  return sum;
}

std::string BuildBootstrapNavdata(uint32_t stateWord, uint32_t sequence) {
  std::string out;
  Writer w(out);
  WriteHead(w, stateWord, sequence);
  WriteChecksum(out);
  return out;
}

std::string BuildDemoNavdata(uint32_t stateWord, uint32_t sequence, const DemoFields& demo, bool withMagneto,
                             float headingDegrees) {
  std::string out;
  out.reserve(16 + kDemoOptionSize + kMagnetoOptionSize + kChecksumOptionSize);
  Writer w(out);
  WriteHead(w, stateWord, sequence);
  WriteDemo(w, demo);
  if (withMagneto) WriteMagneto(w, headingDegrees);
  WriteChecksum(out);
  return out;
}

}  // namespace ornix::sim
