#include "sim/matroska_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace ornix::sim {
namespace {

// Element identifiers as they are written, length marker included.
constexpr uint64_t kEbmlHeader = 0x1A45DFA3, kSegment = 0x18538067, kInfo = 0x1549A966,
                   kTimestampScale = 0x2AD7B1, kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackNumber = 0xD7,
                   kTrackType = 0x83, kCodecId = 0x86, kCodecPrivate = 0x63A2, kVideo = 0xE0,
                   kPixelWidth = 0xB0, kPixelHeight = 0xBA, kCluster = 0x1F43B675, kClusterTimestamp = 0xE7,
                   kSimpleBlock = 0xA3, kBlockGroup = 0xA0, kBlock = 0xA1, kReferenceBlock = 0xFB;
constexpr uint64_t kVideoTrackType = 1;
constexpr uint64_t kDefaultTimestampScaleNs = 1'000'000;
// Bounds on times and scales that keep their product within 128 bits; no real file comes near.
constexpr uint64_t kMaxTicks = uint64_t{1} << 62;
constexpr uint8_t kKeyFrameFlag = 0x80, kLacingFlags = 0x06;

// A variable-length integer at `*at`: its first byte's leading zeros tell its length (1 to 8
// bytes). Identifiers keep their length marker, sizes and track numbers do not; a size of all ones
// is unknown.
bool ReadVint(std::string_view bytes, size_t* at, bool keepMarker, uint64_t* value, bool* allOnes = nullptr) {
  if (*at >= bytes.size()) return false;
  const uint8_t first = static_cast<uint8_t>(bytes[*at]);
  int length = 1;
  while (length <= 8 && (first & (0x80 >> (length - 1))) == 0) ++length;
  if (length > 8 || bytes.size() - *at < static_cast<size_t>(length)) return false;
  const uint8_t mask = static_cast<uint8_t>((0x80 >> (length - 1)) - 1);
  uint64_t v = keepMarker ? first : first & mask;
  bool ones = (first & mask) == mask;
  for (int i = 1; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[*at + static_cast<size_t>(i)]);
    v = v << 8 | b;
    ones = ones && b == 0xFF;
  }
  *at += static_cast<size_t>(length);
  *value = v;
  if (allOnes) *allOnes = ones;
  return true;
}

struct Element {
  uint64_t id = 0;
  std::string_view payload;  // as much of it as the bytes hold
  bool unknownSize = false;
  bool cut = false;  // the bytes end inside it
};

// Reads elements one after the other from a span of bytes.
class ElementReader {
 public:
  explicit ElementReader(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }

  // The next element's header, its payload taken as far as it goes; nothing when even the header
  // is damaged or cut.
  std::optional<Element> Next() {
    Element e;
    uint64_t size = 0;
    if (!ReadVint(bytes_, &at_, true, &e.id) || !ReadVint(bytes_, &at_, false, &size, &e.unknownSize))
      return std::nullopt;
    const size_t left = bytes_.size() - at_;
    const size_t length = e.unknownSize ? left : static_cast<size_t>(std::min<uint64_t>(size, left));
    e.cut = !e.unknownSize && size > left;
    e.payload = bytes_.substr(at_, length);
    return e;
  }
  // Past the payload of the element Next() gave (not into it).
  void Skip(const Element& e) { at_ += e.payload.size(); }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

uint64_t UnsignedOf(std::string_view payload) {
  uint64_t v = 0;
  for (size_t i = 0; i < payload.size() && i < 8; ++i) v = v << 8 | static_cast<uint8_t>(payload[i]);
  return v;
}

// Calls `each` for every whole child element of a payload, in order.
template <typename Each>
void ForEachChild(std::string_view payload, Each each) {
  ElementReader children(payload);
  while (!children.AtEnd()) {
    const std::optional<Element> child = children.Next();
    if (!child || child->cut || child->unknownSize) return;
    each(*child);
    children.Skip(*child);
  }
}

struct TrackEntry {
  uint64_t number = 0, type = 0;
  MatroskaVideo video;
};

TrackEntry ReadTrackEntry(std::string_view payload) {
  TrackEntry t;
  ForEachChild(payload, [&](const Element& e) {
    switch (e.id) {
      case kTrackNumber:
        t.number = UnsignedOf(e.payload);
        break;
      case kTrackType:
        t.type = UnsignedOf(e.payload);
        break;
      case kCodecId:
        t.video.codecId = std::string(e.payload.substr(0, e.payload.find('\0')));
        break;
      case kCodecPrivate:
        t.video.codecPrivate = std::string(e.payload);
        break;
      case kVideo:
        ForEachChild(e.payload, [&](const Element& v) {
          if (v.id == kPixelWidth) t.video.width = static_cast<int>(UnsignedOf(v.payload));
          if (v.id == kPixelHeight) t.video.height = static_cast<int>(UnsignedOf(v.payload));
        });
        break;
    }
  });
  return t;
}

class Walk {
 public:
  explicit Walk(MatroskaVideo* video) : video_(video) {}
  bool FoundTrack() const { return track_ != 0; }

  // Segment and clusters may have no size (a file written as a stream): their children are read
  // as if they followed them, which the distinct identifiers of the levels allow, so a file of any
  // length is read in one flat pass.
  void Elements(std::string_view bytes) {
    ElementReader reader(bytes);
    while (!reader.AtEnd()) {
      const std::optional<Element> e = reader.Next();
      if (!e) return;
      if (e->id == kSegment || e->id == kCluster) {
        if (e->id == kCluster) clusterTime_ = 0;
        continue;  // into it
      }
      if (e->unknownSize) return;  // nothing else may have an unknown size: the file is damaged
      Leaf(*e);
      if (e->cut) return;
      reader.Skip(*e);
    }
  }

 private:
  void Leaf(const Element& e) {
    switch (e.id) {
      case kInfo:
        ForEachChild(e.payload, [&](const Element& c) {
          if (c.id == kTimestampScale && UnsignedOf(c.payload) != 0)
            scaleNs_ = std::min(UnsignedOf(c.payload), kMaxTicks);
        });
        break;
      case kTracks:
        ForEachChild(e.payload, [&](const Element& c) {
          if (c.id != kTrackEntry || FoundTrack()) return;
          TrackEntry entry = ReadTrackEntry(c.payload);
          if (entry.type != kVideoTrackType || entry.number == 0) return;
          track_ = entry.number;
          entry.video.frames = std::move(video_->frames);
          *video_ = std::move(entry.video);
        });
        break;
      case kClusterTimestamp:
        clusterTime_ = std::min(UnsignedOf(e.payload), kMaxTicks);
        break;
      case kSimpleBlock:
        if (!e.cut) Block(e.payload, std::nullopt);
        break;
      case kBlockGroup: {
        std::string_view block;
        bool referencesOthers = false;
        ForEachChild(e.payload, [&](const Element& c) {
          if (c.id == kBlock) block = c.payload;
          if (c.id == kReferenceBlock) referencesOthers = true;
        });
        if (!e.cut && !block.empty()) Block(block, !referencesOthers);
        break;
      }
    }
  }

  // A block: its track, its time relative to the cluster's, flags, then the frame. A simple
  // block's flags say whether it is a key frame; a group's references say it otherwise.
  void Block(std::string_view block, std::optional<bool> keyFrame) {
    size_t at = 0;
    uint64_t track = 0;
    if (!ReadVint(block, &at, false, &track) || block.size() - at < 3 || track != track_) return;
    const int16_t relative =
        static_cast<int16_t>(static_cast<uint8_t>(block[at]) << 8 | static_cast<uint8_t>(block[at + 1]));
    const uint8_t flags = static_cast<uint8_t>(block[at + 2]);
    if ((flags & kLacingFlags) != 0) return;  // never in a video recording
    MatroskaFrame frame;
    const __int128 ns = (static_cast<__int128>(clusterTime_) + relative) * scaleNs_;
    frame.timeMs = static_cast<int64_t>(std::clamp<__int128>(ns / 1'000'000, 0, INT64_MAX));
    frame.keyFrame = keyFrame.value_or((flags & kKeyFrameFlag) != 0);
    frame.bytes = std::string(block.substr(at + 3));
    video_->frames.push_back(std::move(frame));
  }

  MatroskaVideo* video_;
  uint64_t track_ = 0;
  uint64_t scaleNs_ = kDefaultTimestampScaleNs;
  uint64_t clusterTime_ = 0;
};

}  // namespace

bool ParseMatroskaVideo(std::string_view bytes, MatroskaVideo* video, std::string* error) {
  *video = MatroskaVideo();
  ElementReader reader(bytes);
  const std::optional<Element> header = reader.Next();
  if (!header || header->id != kEbmlHeader || header->cut) {
    *error = "not a Matroska file";
    return false;
  }
  Walk walk(video);
  walk.Elements(bytes);
  if (!walk.FoundTrack()) {
    *error = "no video track";
    return false;
  }
  return true;
}

}  // namespace ornix::sim
