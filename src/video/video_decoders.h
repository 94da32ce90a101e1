#pragma once
// Which decoders the media registry offers for the drone's two video formats.

#include <string>
#include <vector>

#include "video/frame_sink.h"

typedef struct _GstCaps GstCaps;
typedef struct _GstElement GstElement;

namespace ornix {

// The caps the live source offers for a stream: H.264 as a byte stream cut in access units, or
// MPEG-4 part 2 as an elementary (not system) stream; with the picture size. New reference.
GstCaps* StreamCaps(const VideoFormat& format);

// Decoder factory names that accept `format`'s caps, highest rank first.
std::vector<std::string> DecodersFor(const VideoFormat& format);

// A new (floating) instance of the highest-ranked decoder whose sink accepts `caps`, or null.
GstElement* MakeDecoder(const VideoFormat& format, GstCaps* caps);

// Loads the code of both formats' decoders, which the first decoder made would otherwise load:
// about 0.1 s on a 2-core machine, too long for the window thread at the first frame. Any thread.
void LoadDecoders();

// Sets a decoder up to hand out each picture as soon as its frame is decoded.
void ConfigureDecoder(GstElement* decoder);

// Empty when both formats can be decoded; otherwise the message that tells the user what is
// missing and which package brings it.
std::string CheckVideoDecoders();

}  // namespace ornix
