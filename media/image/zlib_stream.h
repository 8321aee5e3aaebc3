#pragma once

#include <zlib.h>

#include "platform/exception.h"

namespace tessel {

extern const char* const SZlibError;  // "Zlib Error"

// A zlib decompressor (zlib header, 15-bit window) that is released on every path. Raises
// Exception "Zlib Error" when it cannot start.
class ZlibInflater {
 public:
  ZlibInflater() {
    if (inflateInit(&stream_) != Z_OK) throw Exception(SZlibError);
  }
  ~ZlibInflater() { inflateEnd(&stream_); }
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;
  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

// A zlib compressor at the default level, released on every path. Raises "Zlib Error"
// when it cannot start.
class ZlibDeflater {
 public:
  ZlibDeflater() {
    if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) throw Exception(SZlibError);
  }
  ~ZlibDeflater() { deflateEnd(&stream_); }
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;
  z_stream& Stream() { return stream_; }

 private:
  z_stream stream_{};
};

}  // namespace tessel
